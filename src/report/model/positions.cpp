/*
 * Turns one match into rows of five tables and, unless it is in the Same group, into a Part of the
 * report. add_position writes the Parts row first, then change_rows and issue_row fill both their
 * tables and the lists of a local Part, and decisions and estimates follow. The Part joins the
 * report only at the very end, so a failed text leaves no half-filled Part, though rows already
 * written stay. estimate_rows sets builder.any_estimate, which the closing rows read after all
 * positions are done.
 */
#include <cmath>
#include <optional>

#include "builder.hpp"

namespace kavrin_report::model {

namespace {

using Row = std::vector<Cell>;
using kavrin_model::Ok;

// A change's value as a table cell: numbers stay numbers.
TextResult<Cell> value_cell(const Builder& builder, const contract::Value& value, bool commercial) {
  if (std::holds_alternative<contract::Value::Unknown>(value.variant)) {
    KAVRIN_TRY_ASSIGN(text, builder.message("ui.value.unknown"));
    return Cell::from(text);
  }
  if (std::holds_alternative<contract::Value::Empty>(value.variant)) {
    // An empty geometry or process value leaves the cell blank; for commercial values the
    // emptiness is put into words.
    if (!commercial) return Cell();
    KAVRIN_TRY_ASSIGN(text, builder.message("ui.value.empty"));
    return Cell::from(text);
  }
  // Unknown and Empty have returned by now, so the value must be Known; std::get would throw on
  // anything else.
  const auto& scalar = std::get<contract::Value::Known>(value.variant).value.variant;
  if (const bool* flag = std::get_if<bool>(&scalar)) return Cell::from(*flag ? "true" : "false");
  if (const double* number = std::get_if<double>(&scalar)) return Cell::of_number(*number);
  return Cell::from(std::get<std::string>(scalar));
}

// B − A rounded to nine places, halves away from zero, so that the remainder of binary
// fractions goes; a difference that rounds to zero stays unrounded. None when a side is no
// number or the difference is not finite.
std::optional<double> difference(const contract::Change& change) {
  const double* before = change.before_value.number();
  const double* after = change.after_value.number();
  if (!before || !after) return std::nullopt;
  // For 0.3 and 0.1 as the two sides this gives 0.19999999999999998, which the rounding below
  // turns into 0.2.
  const double d = *after - *before;
  if (!std::isfinite(d)) return std::nullopt;
  const double scaled = d * 1e9;
  // A difference above about 1.8e299 overflows when scaled and is returned as it is.
  if (!std::isfinite(scaled)) return d;
  const double rounded = std::round(scaled) / 1e9;
  // A difference of 4e-10 scales to 0.4 and rounds to zero, so 4e-10 itself is returned and a real
  // change does not read as none. 6e-10 becomes 1e-9.
  return rounded == 0 ? d : rounded;
}

// The last decision on this change, or null.
const contract::Decision* change_decision(const contract::Match& match, const contract::Change& change) {
  // Searches from the back, so a later decision overrides an earlier one. Decisions on the whole
  // position have no change id and are passed over.
  for (auto it = match.decisions.rbegin(); it != match.decisions.rend(); ++it) {
    if (it->change_id && *it->change_id == change.id) return &*it;
  }
  return nullptr;
}

// Looks through all three lists and returns a copy of the change, or nothing when the id is in
// none of them.
std::optional<contract::Change> change_named(const contract::Match& match, const contract::ChangeId& id) {
  for (const auto* list : {&match.geometry, &match.process, &match.commercial}) {
    for (const contract::Change& change : *list) {
      if (change.id == id) return change;
    }
  }
  return std::nullopt;
}

// The member pointer lets one function serve every field of type double. Missing metrics give an
// empty cell, not a zero, so they stay distinct from a measured zero.
Cell metric(const std::optional<contract::Metrics>& metrics, double contract::Metrics::*field) {
  return metrics ? Cell::of_number((*metrics).*field) : Cell();
}

Cell pierces(const std::optional<contract::Metrics>& metrics) {
  return metrics ? Cell::of_number(static_cast<double>(metrics->pierces)) : Cell();
}

Cell optional_text(const std::optional<std::string>& text) {
  return text ? Cell::from(*text) : Cell();
}

TextResult<Ok> change_rows(Builder& builder, const contract::Match& match, const std::string& key,
                           std::vector<FindingLine>& lines) {
  static constexpr std::pair<std::string_view, std::string_view> categories[] = {
      {"ui.detail.geometry", "geometry"},
      {"ui.detail.process", "process"},
      {"ui.detail.commercial", "commercial"},
  };
  // Must keep the order of the categories above, since one index is used for both and index 2 is
  // taken to mean commercial.
  const contract::ChangeList* lists[] = {&match.geometry, &match.process, &match.commercial};
  for (std::size_t c = 0; c < 3; ++c) {
    KAVRIN_TRY_ASSIGN(category, builder.message(categories[c].first));
    for (const contract::Change& change : *lists[c]) {
      const bool commercial = c == 2;
      KAVRIN_TRY_ASSIGN(finding, builder.words.code(change.kind.text()));
      KAVRIN_TRY_ASSIGN(before, value_cell(builder, change.before_value, commercial));
      KAVRIN_TRY_ASSIGN(after, value_cell(builder, change.after_value, commercial));
      const std::string unit(unit_text(change.unit));
      const std::optional<double> delta = difference(change);
      KAVRIN_TRY_ASSIGN(basis, builder.words.code(change.confidence_reason.text()));
      KAVRIN_TRY_ASSIGN(weight, builder.message("report.severity." + name(change.severity)));
      const contract::Decision* decision = change_decision(match, change);
      Cell decided, note;
      if (decision) {
        KAVRIN_TRY_ASSIGN(action, builder.words.action(decision->action));
        decided = Cell::from(action);
        note = Cell::from(decision->note);
      }
      // These 14 cells follow the order of the Changes titles in add_headers. A delta of zero is
      // still written as a number; only a missing delta leaves the cell blank.
      builder.sheet(Changes).rows.push_back(
          {Cell::from(key), Cell::from(category), Cell::from(finding), std::move(before),
           std::move(after), Cell::from(unit), delta ? Cell::of_number(*delta) : Cell(),
           Cell::from(source(change.source_refs, contract::Side::A)),
           Cell::from(source(change.source_refs, contract::Side::B)), Cell::from(basis),
           Cell::from(weight), std::move(decided), std::move(note), Cell::from(change.id.text())});
      KAVRIN_TRY_ASSIGN(line, change_line(builder.words, change));
      // The same change also goes to the Part. Here the category is the fixed name, such as
      // "geometry", whereas the table row has the looked-up text.
      lines.push_back({delta, change.bbox_a, change.bbox_b, std::move(line),
                       both_sources(change.source_refs), decision ? decision->note : std::string(),
                       std::string(change.id.text()), std::string(categories[c].second), unit});
    }
  }
  return Ok{};
}

TextResult<Ok> estimate_rows(Builder& builder, const contract::Match& match, const std::string& key) {
  if (!match.cost) return Ok{};
  // Holds pointers to the optional estimates, so none is copied. Each one that is present gives a
  // row, which makes zero to three rows for a match.
  const std::pair<const std::optional<contract::Estimate>*, std::string_view> sides[] = {
      {&match.cost->a, "ui.side.a"}, {&match.cost->b, "ui.side.b"}, {&match.cost->delta, "report.side_delta"}};
  for (const auto& [estimate, side_key] : sides) {
    if (!*estimate) continue;
    const contract::Estimate& e = **estimate;
    KAVRIN_TRY_ASSIGN(side, builder.message(side_key));
    Row row{Cell::from(key), Cell::from(side), Cell::from(e.currency.text())};
    // The order of the figures must match the last six Estimates titles.
    for (const contract::Figure* figure_of :
         {&e.mass_kg, &e.cut_time_min, &e.material_cost, &e.machine_cost, &e.piece_cost, &e.order_cost}) {
      KAVRIN_TRY_ASSIGN(cell, figure(builder.words, *figure_of));
      row.push_back(std::move(cell));
    }
    builder.sheet(Estimates).rows.push_back(std::move(row));
    // Set once a row really exists; a match whose cost has no estimate at all leaves the flag
    // alone.
    builder.any_estimate = true;
  }
  return Ok{};
}

}  // namespace

// Serves findings of a position as well as unresolved ones, which come with an empty position cell
// and a null list.
TextResult<Ok> issue_row(Builder& builder, Cell position, const contract::Diagnostic& finding,
                         std::vector<std::string>* issues) {
  KAVRIN_TRY_ASSIGN(text, builder.words.code(finding.code.text(), finding.params.get()));
  KAVRIN_TRY_ASSIGN(weight, builder.message("report.severity." + name(finding.severity)));
  builder.sheet(Issues).rows.push_back({std::move(position), Cell::from(text), Cell::from(weight),
                                        Cell::from(both_sources(finding.source_refs)),
                                        Cell::from(finding.code.text())});
  // Cell::from has already copied the text into the row, so it can be moved away here.
  if (issues) issues->push_back(std::move(text));
  return Ok{};
}

TextResult<Ok> add_position(Builder& builder, const contract::Match& match) {
  const std::string key = key_of(match);
  KAVRIN_TRY_ASSIGN(status, builder.message("status." + name(match.status)));
  KAVRIN_TRY_ASSIGN(state, builder.words.state(match));
  std::string evidence;
  for (const contract::Code& code : match.evidence) {
    KAVRIN_TRY_ASSIGN(text, builder.words.code(code.text()));
    if (!evidence.empty()) evidence += " \u00B7 ";
    evidence += text;
  }
  // Counts the changes of all three lists: two in geometry and one in process give 3. These are
  // the same changes that change_rows lists.
  const std::size_t changes = match.geometry.size() + match.process.size() + match.commercial.size();
  const auto& a = match.metrics.a;
  const auto& b = match.metrics.b;
  builder.sheet(Parts).rows.push_back(
      {Cell::from(key), Cell::from(status), Cell::from(state), optional_text(match.before),
       optional_text(match.after), Cell::from(evidence), Cell::of_number(static_cast<double>(changes)),
       Cell::of_number(static_cast<double>(match.quality.size())),
       metric(a, &contract::Metrics::cut_length_mm), metric(b, &contract::Metrics::cut_length_mm),
       metric(a, &contract::Metrics::net_area_mm2), metric(b, &contract::Metrics::net_area_mm2),
       pierces(a), pierces(b)});

  Part part;
  KAVRIN_TRY(change_rows(builder, match, key, part.findings));
  for (const contract::Diagnostic& finding : match.quality) {
    KAVRIN_TRY(issue_row(builder, Cell::from(key), finding, &part.issues));
  }
  // Every decision gets a row, in stored order, including those that a later one overrides.
  for (const contract::Decision& decision : match.decisions) {
    Cell finding;
    if (decision.change_id) {
      // If the id names no change of this match, the finding cell stays empty, as it does for a
      // decision on the whole position.
      if (const auto change = change_named(match, *decision.change_id)) {
        KAVRIN_TRY_ASSIGN(line, change_line(builder.words, *change));
        finding = Cell::from(line);
      }
    }
    KAVRIN_TRY_ASSIGN(action, builder.words.action(decision.action));
    builder.sheet(Decisions).rows.push_back(
        {Cell::from(key), std::move(finding), Cell::from(action), Cell::from(decision.note),
         Cell::of_number(static_cast<double>(decision.report_version))});
  }
  KAVRIN_TRY(estimate_rows(builder, match, key));

  const Group group = group_of(match.status);
  // Matches of this group have their table rows by now but get no Part.
  if (group == Group::Same) return Ok{};
  // A note on the whole position belongs to no change, so it becomes an extra line after the
  // changes, with the state as its text and "note" as its category.
  if (const contract::Decision* decision = position_decision(match); decision && !decision->note.empty()) {
    FindingLine note;
    note.text = state;
    note.note = decision->note;
    note.category = "note";
    part.findings.push_back(std::move(note));
  }
  part.id = match.id.text();
  part.key = key;
  // The status and state texts are moved only here, after the table rows and the note line have
  // used them.
  part.status_text = std::move(status);
  part.state_text = std::move(state);
  part.before = match.before;
  part.after = match.after;
  part.transform = match.transform;
  part.group = group;
  // Parts are in the order of the calls, so the caller's order of positions decides the order in
  // the report.
  builder.report.parts.push_back(std::move(part));
  return Ok{};
}

}  // namespace kavrin_report::model
