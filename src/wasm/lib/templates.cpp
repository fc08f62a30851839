/*
 * Turns a run specification into a reusable template and puts a template back onto a later
 * specification. make stores the headings that fields were read from, not column letters; apply
 * looks these headings up in new readings and writes the columns it finds into fresh table
 * settings, listing the headings it could not find. Rules are matched to tables by position within
 * a side, so the order of the readings matters to both.
 */
#include <algorithm>
#include <map>

#include "kavrin_text/unicode.hpp"
#include "kavrin_wasm/template.hpp"

namespace kavrin_wasm::templates {
namespace {

bool white(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && white(text.front())) text.remove_prefix(1);
  while (!text.empty() && white(text.back())) text.remove_suffix(1);
  return text;
}

// The first table setting of the specification for the reading's side and file.
const contract::TableSetting* setting_of(const contract::RunSpec& spec,
                                         const contract::TableReading& reading) {
  const auto found = std::find_if(spec.tables.begin(), spec.tables.end(), [&](const auto& s) {
    return s.side == reading.side && s.file == reading.file;
  });
  return found == spec.tables.end() ? nullptr : &*found;
}

}  // namespace

std::string comparison_text(std::string_view heading) {
  std::string spaced;
  for (char c : trimmed(heading)) {
    // Trimming leaves a non-white first character, so spaced already holds something whenever
    // back() is reached. A run of white characters adds a single space: "Part \t No" ends as "part
    // no".
    if (!white(c)) {
      spaced += c;
    } else if (spaced.back() != ' ') {
      spaced += ' ';
    }
  }
  std::string out;
  kavrin_text::append_lower_full(out, spaced);
  return out;
}

Template make(std::string name, const contract::RunSpec& spec,
              const std::vector<contract::TableReading>& readings) {
  Template made;
  made.name = std::move(name);
  made.tolerance_profile = spec.tolerance_profile;
  made.transforms = spec.transforms;
  // Overrides the policy just copied, so apply later writes Forbid into a specification whatever
  // the source specification allowed.
  made.transforms.scale = contract::ScalePolicy::Forbid;
  made.cost_profile = spec.cost_profile;
  made.baseline_cost_profile = spec.baseline_cost_profile;
  for (const auto& reading : readings) {
    if (!reading.used) continue;
    TableRule rule;
    rule.side = reading.side;
    if (const auto* setting = setting_of(spec, reading)) {
      rule.decimal = setting->decimal;
      rule.sum_duplicates = setting->sum_duplicates;
    }
    for (const auto& column : reading.columns) {
      const std::string_view heading = trimmed(column.header);
      // A blank heading is left out because in apply it would match the first column with a blank
      // header. The stored text keeps its case; only the comparison lowers it.
      if (column.field && !heading.empty()) rule.headings.push_back({*column.field, std::string(heading)});
    }
    made.tables.push_back(std::move(rule));
  }
  return made;
}

Applied apply(const Template& kept, contract::RunSpec spec,
              const std::vector<contract::TableReading>& readings) {
  spec.tolerance_profile = kept.tolerance_profile;
  spec.transforms = kept.transforms;
  spec.cost_profile = kept.cost_profile;
  spec.baseline_cost_profile = kept.baseline_cost_profile;

  std::map<contract::Side, std::vector<const TableRule*>> rules;
  for (const auto& rule : kept.tables) rules[rule.side].push_back(&rule);
  std::map<contract::Side, std::size_t> used;

  Applied applied;
  for (const auto& reading : readings) {
    if (!reading.used) continue;
    const auto& of_side = rules[reading.side];
    // Counted per side and only for used tables, so a skipped table does not use up a rule.
    const std::size_t index = used[reading.side]++;
    if (of_side.empty()) continue;
    // With two rules and four tables on a side, the tables take rules 0, 1, 0 and 0: past the end
    // it is the first rule again, not a cycle.
    const TableRule& rule = *of_side[index < of_side.size() ? index : 0];

    contract::TableSetting setting;
    setting.side = reading.side;
    setting.file = reading.file;
    setting.sheet = reading.sheet;
    setting.header_row = reading.header_row;
    setting.decimal = rule.decimal;
    setting.sum_duplicates = rule.sum_duplicates;
    for (const Heading& heading : rule.headings) {
      const std::string wanted = comparison_text(heading.heading);
      // When several columns share the wanted heading, the leftmost in the reading wins.
      const auto column = std::find_if(reading.columns.begin(), reading.columns.end(),
                                       [&](const auto& c) { return comparison_text(c.header) == wanted; });
      if (column != reading.columns.end()) {
        setting.columns.push_back({heading.field, column->column});
      } else {
        applied.unmatched.push_back({reading.side, reading.file, heading.field, heading.heading});
      }
    }
    // The old setting goes before the new one is appended, so replaced tables move behind the
    // untouched ones, in reading order.
    std::erase_if(spec.tables, [&](const contract::TableSetting& s) {
      return s.side == reading.side && s.file == reading.file;
    });
    spec.tables.push_back(std::move(setting));
  }
  applied.spec = std::move(spec);
  return applied;
}

}  // namespace kavrin_wasm::templates
