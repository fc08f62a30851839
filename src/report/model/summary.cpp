/*
 * Builds the label and value rows of the summary table. summary_rows() appends to one vector in a
 * fixed order: the run and its scope, counts, file inventory, tolerances, run details, cost
 * profiles and a closing reminder. Labels come from the builder's messages, and the first message
 * that fails ends the whole build with its error. The helpers cost_rows() and side_rows() append
 * to the same vector, so the order of the calls is the order of the rows.
 */
#include "builder.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_report::model {

namespace {

using Row = std::vector<Cell>;

// A label made of a message, its value given.
TextResult<Row> labelled(const Builder& builder, std::string_view key, Cell value,
                         const text::Params& params = {}) {
  KAVRIN_TRY_ASSIGN(label, builder.message(key, params));
  return Row{Cell::from(label), std::move(value)};
}

// An unset rate becomes the "not set" text, while a rate of 0 stays a number, so the reader can
// tell the two apart.
Cell optional_number(const std::optional<double>& value, const std::string& not_set) {
  return value ? Cell::of_number(*value) : Cell::from(not_set);
}

// The rows of one cost profile; the baseline's labels are wrapped as belonging to revision A.
TextResult<kavrin_model::Ok> cost_rows(Builder& builder, const contract::CostProfile& profile,
                                       bool baseline, std::vector<Row>& rows) {
  // Looked up once and shared by the optional rates below. The lookup comes before the first row
  // is added, so a failure here leaves `rows` untouched.
  KAVRIN_TRY_ASSIGN(not_set, builder.message("report.cost.not_set"));
  // Appends one row to `rows`. The label is completed first, with its parameters and, for the
  // baseline, its wrapping; a message that fails therefore adds no row.
  const auto add = [&](std::string_view key, Cell value,
                       const text::Params& params = {}) -> TextResult<kavrin_model::Ok> {
    KAVRIN_TRY_ASSIGN(label, builder.message(key, params));
    if (baseline) {
      // The finished label becomes a parameter of a second message, which leaves the word order to
      // the translation: "Cost profile" turns into "Cost profile (revision A)".
      KAVRIN_TRY_ASSIGN(wrapped, builder.message("report.cost.baseline", {{"label", label}}));
      label = std::move(wrapped);
    }
    rows.push_back({Cell::from(label), std::move(value)});
    return kavrin_model::Ok{};
  };
  KAVRIN_TRY(add("report.cost.profile", Cell::from(profile.id)));
  KAVRIN_TRY(add("report.cost.currency", Cell::from(profile.currency.text())));
  KAVRIN_TRY(add("report.cost.machine_per_hour", optional_number(profile.machine_per_hour, not_set)));
  KAVRIN_TRY(add("report.cost.setup", optional_number(profile.setup, not_set)));
  KAVRIN_TRY(add("report.cost.surcharge", optional_number(profile.surcharge_per_piece, not_set)));
  for (const contract::MaterialRate& rate : profile.materials) {
    // The name goes through the builder's anonymiser before it enters a label, because these
    // labels would otherwise show it in an anonymous report. The same anonymiser serves the whole
    // report, so a material has the same number here as in the other tables.
    const std::string material = builder.anonymiser.replace(Anonymiser::Kind::Text, rate.name);
    KAVRIN_TRY(add("report.cost.density", optional_number(rate.density_kg_m3, not_set),
                   {{"material", material}}));
    KAVRIN_TRY(add("report.cost.price_per_kg", optional_number(rate.price_per_kg, not_set),
                   {{"material", material}}));
  }
  for (const contract::CuttingRate& rate : profile.cutting) {
    const std::string material = builder.anonymiser.replace(Anonymiser::Kind::Text, rate.material);
    // Feed and pierce time depend on material and thickness together, so both labels carry the
    // pair, as in "S235, 2 mm: feed (mm/min)".
    const text::Params params{{"material", material}, {"thickness", rate.thickness_mm}};
    KAVRIN_TRY(add("report.cost.feed", Cell::of_number(rate.feed_mm_min), params));
    KAVRIN_TRY(add("report.cost.pierce", Cell::of_number(rate.pierce_s), params));
  }
  return kavrin_model::Ok{};
}

// Appends two rows for one revision: its number of files and how many of them could not be read.
// The three messages are resolved before the first push, so a failure adds neither row.
TextResult<kavrin_model::Ok> side_rows(const Builder& builder, std::string_view side_key,
                                       const contract::SideInventory& inventory,
                                       std::vector<Row>& rows) {
  KAVRIN_TRY_ASSIGN(side, builder.message(side_key));
  KAVRIN_TRY_ASSIGN(files, builder.message("report.sum.files"));
  KAVRIN_TRY_ASSIGN(unreadable, builder.message("report.sum.unreadable"));
  rows.push_back({Cell::from(side + " \u00B7 " + files),
                  Cell::of_number(static_cast<double>(inventory.files))});
  rows.push_back({Cell::from(side + " \u00B7 " + unreadable),
                  Cell::of_number(static_cast<double>(inventory.unreadable.size()))});
  return kavrin_model::Ok{};
}

}  // namespace

// Returns the rows in display order, or the first error, in which case the rows gathered so far
// are dropped. The tests address rows by index, so a row added or moved here shifts their
// expectations.
TextResult<std::vector<Row>> summary_rows(Builder& builder) {
  const Input& input = builder.input;
  const Report& report = builder.report;
  const contract::RunResult& result = report.result;
  std::vector<Row> rows;
  // Takes the outcome of labelled() as it is and either stores the row or passes the error on,
  // which lets each row below be written as one KAVRIN_TRY.
  const auto push = [&rows](TextResult<Row> row) -> TextResult<kavrin_model::Ok> {
    if (!row.ok()) return kavrin_model::fail(std::move(row).error());
    rows.push_back(std::move(row).value());
    return kavrin_model::Ok{};
  };

  // The reference is free text from the input, so an anonymous report leaves the row out
  // altogether instead of replacing the value.
  if (input.reference && !input.anonymous) {
    KAVRIN_TRY(push(labelled(builder, "report.sum.reference", Cell::from(*input.reference))));
  }
  // The key is put together from the value's name, so each completeness value needs a message
  // under "completeness.".
  KAVRIN_TRY_ASSIGN(completeness, builder.message("completeness." + name(result.completeness)));
  KAVRIN_TRY(push(labelled(builder, "report.sum.completeness", Cell::from(completeness))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.scope", Cell::from(report.scope))));
  if (input.anonymous) {
    KAVRIN_TRY_ASSIGN(note, builder.message("report.anonymous"));
    // French puts a no-break space before the colon: the label does not keep it.
    const std::string label(kavrin_text::trim_white_space(std::string_view(note).substr(0, note.find(':'))));
    rows.push_back({Cell::from(label), Cell::from(note)});
  }
  KAVRIN_TRY(push(labelled(builder, "report.sum.positions",
                           Cell::of_number(static_cast<double>(report.total)))));
  const contract::IssueCounts& counts = result.issue_counts;
  // This array sets the order of the status rows. A status with a count of zero still gets its
  // row, so the number of rows does not depend on the result.
  const std::pair<std::string_view, std::uint64_t> statuses[] = {
      {"status.modified", counts.modified}, {"status.added", counts.added},
      {"status.removed", counts.removed},   {"status.review", counts.review},
      {"status.equivalent", counts.equivalent}, {"status.same", counts.same},
  };
  for (const auto& [key, count] : statuses) {
    KAVRIN_TRY(push(labelled(builder, key, Cell::of_number(static_cast<double>(count)))));
  }
  KAVRIN_TRY(push(labelled(builder, "report.sum.open",
                           Cell::of_number(static_cast<double>(builder.counts.open)))));
  // Uses the same total as the positions row above, so "1 of 1 positions checked" agrees with it.
  KAVRIN_TRY_ASSIGN(coverage, builder.message("report.sum.coverage_value",
                                              {{"checked", builder.counts.checked},
                                               {"total", report.total}}));
  KAVRIN_TRY(push(labelled(builder, "report.sum.coverage", Cell::from(coverage))));
  // Revision A is optional, and a run without it has two rows fewer. Revision B is reported in
  // every run.
  if (result.inventory.a) KAVRIN_TRY(side_rows(builder, "ui.side.a", *result.inventory.a, rows));
  KAVRIN_TRY(side_rows(builder, "ui.side.b", result.inventory.b, rows));
  const contract::ToleranceProfile& tolerance = input.spec.tolerance_profile;
  KAVRIN_TRY(push(labelled(builder, "report.sum.profile", Cell::from(tolerance.id))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.threshold", Cell::of_number(tolerance.compare_abs_mm))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.notice", Cell::of_number(tolerance.notice_abs_mm))));
  KAVRIN_TRY_ASSIGN(units, builder.message("report.sum.units_value"));
  KAVRIN_TRY(push(labelled(builder, "report.sum.units", Cell::from(units))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.started", Cell::from(name(result.timings.started_utc)))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.engine", Cell::from(result.engine_version.text()))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.run", Cell::from(result.run_id.text()))));
  KAVRIN_TRY(push(labelled(builder, "report.sum.report_version",
                           Cell::of_number(static_cast<double>(result.report_version)))));
  if (input.spec.cost_profile) KAVRIN_TRY(cost_rows(builder, *input.spec.cost_profile, false, rows));
  if (input.spec.baseline_cost_profile) {
    KAVRIN_TRY(cost_rows(builder, *input.spec.baseline_cost_profile, true, rows));
  }
  // A reminder with no value: the label carries the sentence and the second cell stays empty. It
  // is added after the cost rows so that it closes the table.
  KAVRIN_TRY(push(labelled(builder, "report.review_before_release", Cell())));
  return rows;
}

}  // namespace kavrin_report::model
