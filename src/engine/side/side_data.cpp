/*
 * Sorts the files of one side's package into roles, reads the tables among them and picks the main
 * bill of materials and those related to it. The constructor works in a fixed order: roles from
 * names, then from the specification, then table reading, the choice of bills, and last the stem
 * and name indexes, which depend on the final roles. The query methods report from this state, and
 * several hand out views or pointers into the object, so their results must not outlive it.
 */
#include "kavrin_engine/side/side_data.hpp"

#include <algorithm>
#include <unordered_set>

#include "kavrin_text/unicode.hpp"
#include "ascii_fold.hpp"

namespace kavrin_engine {
namespace {

using kavrin_model::contract::FileRoleEntry;
using kavrin_model::contract::TableSetting;

table::TableFormat format_of(table::Kind kind) {
  switch (kind) {
    case table::Kind::Delimited: return table::TableFormat::Csv;
    case table::Kind::TabSeparated: return table::TableFormat::Tsv;
    case table::Kind::Workbook: return table::TableFormat::Xlsx;
  }
  kavrin_model::fatal("table kinds are three");
}

// The column index (from 0) of one to three letters A to Z, bijective base 26.
std::optional<std::uint32_t> column_index(std::string_view letters) {
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : letters) {
    if (c < 'A' || c > 'Z') return std::nullopt;
    // Letters count from 1, so AA is 1 * 26 + 1 = 27, which the final subtraction makes index 26.
    // Three letters reach at most 18278, so the number cannot overflow.
    number = number * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
  }
  return number - 1;
}

bom::Settings settings_of(const TableSetting& setting) {
  bom::Settings settings;
  settings.sheet = setting.sheet;
  settings.header_row = setting.header_row;
  settings.decimal = setting.decimal;
  settings.sum_duplicates = setting.sum_duplicates;
  for (const kavrin_model::contract::TableColumn& column : setting.columns) {
    // A column whose letters cannot be read is dropped; the others still apply.
    if (auto index = column_index(column.column))
      settings.columns.emplace_back(column.field, *index);
  }
  return settings;
}

// Reads one file as a table of `kind` and interprets it under its setting, if any; `found`
// receives the bill of materials the table holds.
TableFile read_table(std::string_view name, std::string_view bytes, table::Kind kind, bool forced,
                     const TableSetting* setting, std::optional<bom::Bom>& found) {
  TableFile file;
  file.name = name;
  // Stands only for a table that fails to read; a decoded one reports its own format below.
  file.format = format_of(kind);
  file.requested = forced || setting != nullptr;
  auto content = table::read(kind, bytes);
  if (!content) {
    file.error = content.error();
    return file;
  }
  std::optional<bom::Settings> settings;
  if (setting) settings = settings_of(*setting);
  bom::Interpretation interpretation = bom::interpret(*content, settings);
  file.interpretation = std::move(interpretation.reading);
  file.encoding = content->encoding;
  file.delimiter = content->delimiter;
  file.macros = content->macros;
  file.format = content->format;
  found = std::move(interpretation.bom);
  return file;
}

}  // namespace

// Keeps a pointer to the package, which must outlive this object.
SideData::SideData(Side side, const package::Package& package, const RunSpec& spec)
    : side_(side), package_(&package) {
  for (const auto& [name, bytes] : package.files()) roles_.emplace(name, role_by_name(name));
  for (const std::string& name : package.set_aside()) roles_.emplace(name, role_by_name(name));

  // The role map takes the last entry of a file, the table decision its first one.
  std::map<std::string_view, FileRole, std::less<>> first_entry;
  for (const FileRoleEntry& entry : spec.file_roles) {
    if (entry.side != side) continue;
    first_entry.emplace(entry.file, entry.role);
    // Later entries overwrite earlier ones; a name the side does not have is ignored, not added.
    if (auto it = roles_.find(entry.file); it != roles_.end()) it->second = entry.role;
  }
  std::map<std::string_view, const TableSetting*, std::less<>> first_setting;
  for (const TableSetting& setting : spec.tables) {
    if (setting.side == side) first_setting.emplace(setting.file, &setting);
  }

  std::vector<std::pair<std::size_t, bom::Bom>> candidates;  // index into tables_
  std::optional<std::size_t> forced_candidate;
  for (const auto& [name, bytes] : package.files()) {
    const auto entry = first_entry.find(name);
    const bool forced = entry != first_entry.end() && entry->second == FileRole::Bom;
    // A first entry with any role but Bom keeps the file from being read, even if its extension is
    // that of a table.
    if (entry != first_entry.end() && !forced) continue;
    std::optional<table::Kind> kind = table::kind(name);
    if (!kind && !forced) continue;
    if (!kind) kind = table::Kind::Delimited;

    const auto setting = first_setting.find(name);
    const TableSetting* table_setting = setting == first_setting.end() ? nullptr : setting->second;
    std::optional<bom::Bom> found;
    tables_.push_back(read_table(name, bytes, *kind, forced, table_setting, found));
    if (found) {
      // This is a position in candidates, not in tables_, so it is taken before the append below.
      // Only the first forced table that holds a bill counts.
      if (forced && !forced_candidate) forced_candidate = candidates.size();
      candidates.emplace_back(tables_.size() - 1, std::move(*found));
    }
  }
  // Must run before the erase: candidates hold positions in tables_, and the erase looks at the
  // used flag set here.
  choose_boms(std::move(candidates), forced_candidate);

  // Drops .txt files that were read without error but gave no chosen bill, unless the
  // specification asked for them.
  std::erase_if(tables_, [](const TableFile& file) {
    std::string lower;
    kavrin_text::append_lower_full(lower, file.name);
    return !file.used && !file.requested && !file.error && lower.ends_with(".txt");
  });
  // Runs after choose_boms, which may turn a role into Bom; such a file must not be indexed as a
  // drawing.
  for (const auto& [name, role] : roles_) {
    if (role == FileRole::PartDrawing) stems_[name_stem(name)].push_back(name);
  }
  index_names();
}

void SideData::choose_boms(std::vector<std::pair<std::size_t, bom::Bom>> candidates,
                           std::optional<std::size_t> forced) {
  if (candidates.empty()) return;
  const std::size_t main = forced.value_or(0);
  auto take = [&](std::pair<std::size_t, bom::Bom>& candidate) {
    TableFile& file = tables_[candidate.first];
    file.used = true;
    // The entry exists, since tables come from package.files(), whose names were all put into
    // roles_.
    roles_.find(file.name)->second = FileRole::Bom;
    return NamedBom{file.name, std::move(candidate.second)};
  };
  main_bom_ = take(candidates[main]);

  // The views point into the rows of main_bom_, so they are taken after the move above. One shared
  // key makes a table related: keys 1, 2 and 2, 3 meet at 2.
  std::unordered_set<std::string_view> keys;
  for (const bom::Row& row : main_bom_->bom.rows) keys.insert(row.key);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i == main) continue;
    const std::vector<bom::Row>& rows = candidates[i].second.rows;
    if (std::any_of(rows.begin(), rows.end(),
                    [&](const bom::Row& row) { return keys.contains(row.key); })) {
      other_boms_.push_back(take(candidates[i]));
    }
  }
}

void SideData::index_names() {
  for (const auto& [name, role] : roles_) {
    Folded& folded = folded_[ascii_folded(name)];
    if (folded.count++ == 0) folded.name = name;
    if (role == FileRole::DrawingPdf || role == FileRole::ModelStep) {
      // Counted per role, so s1.pdf and S1.step do not make each other ambiguous.
      ++sheet_stems_[{role, name_stem(name)}];
    }
  }
}

std::optional<FileRole> SideData::role(std::string_view name) const {
  const auto it = roles_.find(name);
  if (it == roles_.end()) return std::nullopt;
  return it->second;
}

std::optional<BomTable> SideData::main_table() const {
  if (!main_bom_) return std::nullopt;
  return BomTable{main_bom_->file, &main_bom_->bom};
}

std::vector<BomTable> SideData::other_tables() const {
  std::vector<BomTable> out;
  for (const NamedBom& other : other_boms_) out.push_back({other.file, &other.bom});
  return out;
}

std::vector<std::string_view> SideData::drawings() const {
  std::vector<std::string_view> out;
  for (const auto& [name, role] : roles_) {
    if (role == FileRole::PartDrawing) out.push_back(name);
  }
  return out;
}

kavrin_model::contract::SideInventory SideData::inventory() const {
  std::vector<inventory::DrawingLoad> loads;
  for (const auto& [name, loaded] : loaded_) loads.push_back({name, loaded.loading()});
  return inventory::side_inventory(roles_, package_->set_aside(), loads, tables_);
}

std::vector<kavrin_model::contract::TableReading> SideData::readings() const {
  return inventory::readings(side_, tables_);
}

}  // namespace kavrin_engine
