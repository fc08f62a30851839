/*
 * Reads a run specification from JSON and refuses values that parse but make no sense together.
 * The stages are the schema version, the record, then the value rules, which look at tolerances,
 * manual matches, tables and cost profiles in that order. The first broken rule ends the check,
 * and its text names the table or cost profile it belongs to.
 */
#include "kavrin_model/contract/run_spec.hpp"

#include <cmath>

#include "kavrin_model/contract/cell_ref.hpp"

namespace kavrin_model::contract {
namespace {

// The finite test refuses NaN and infinity, which a comparison alone would not do for infinity.
bool above_zero(double v) { return std::isfinite(v) && v > 0; }
// Negative zero passes.
bool not_negative(double v) { return std::isfinite(v) && v >= 0; }
// An absent amount passes, since it means no amount was given.
bool optional_not_negative(const std::optional<double>& v) { return !v || not_negative(*v); }

std::optional<std::string> broken_table_rule(const std::vector<TableSetting>& tables,
                                             std::size_t i) {
  const TableSetting& t = tables[i];
  const std::string prefix = "table " + t.file + ": ";
  // Looks only at earlier tables, so a pair is compared once, when the later one is checked. The
  // sheet is not part of the key: two settings for different sheets of one file on one side still
  // clash.
  for (std::size_t k = 0; k < i; ++k) {
    if (tables[k].side == t.side && tables[k].file == t.file) {
      return prefix + "two settings for one table";
    }
  }
  if (t.header_row && *t.header_row == 0) return prefix + "rows are counted from 1";
  if (t.decimal && *t.decimal == DecimalSign::Undecided) {
    return prefix + "a decision cannot be undecided";
  }
  for (std::size_t j = 0; j < t.columns.size(); ++j) {
    if (!CellRef::is_column_name(t.columns[j].column)) return prefix + "a column is named by its letters";
    for (std::size_t k = 0; k < j; ++k) {
      // Either repeat is enough: one field read from B and C, or two fields both read from B.
      if (t.columns[k].field == t.columns[j].field || t.columns[k].column == t.columns[j].column) {
        return prefix + "a field or a column is assigned twice";
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> broken_cost_rule(const CostProfile& p) {
  const std::string prefix = "cost profile " + p.id + ": ";
  if (!optional_not_negative(p.machine_per_hour) || !optional_not_negative(p.setup) ||
      !optional_not_negative(p.surcharge_per_piece)) {
    return prefix + "amounts must not be negative";
  }
  for (const MaterialRate& m : p.materials) {
    // A density must lie above zero, while a price may be zero.
    if (!has_non_white_space(m.name) || (m.density_kg_m3 && !above_zero(*m.density_kg_m3)) ||
        !optional_not_negative(m.price_per_kg)) {
      return prefix + "a material needs a name, a density above zero and a price that is not negative";
    }
  }
  for (const CuttingRate& c : p.cutting) {
    // A pierce time of zero passes, but thickness and feed may not be zero.
    if (!has_non_white_space(c.material) || !above_zero(c.thickness_mm) ||
        !above_zero(c.feed_mm_min) || !not_negative(c.pierce_s)) {
      return prefix +
             "a cutting row needs a material, thickness and feed above zero and a pierce time "
             "that is not negative";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> broken_value_rule(const RunSpec& spec) {
  if (!above_zero(spec.tolerance_profile.compare_abs_mm) ||
      !above_zero(spec.tolerance_profile.notice_abs_mm)) {
    return "tolerances must be greater than zero";
  }
  for (const ManualMatch& m : spec.manual_matches) {
    // Only presence counts, so an empty file name is accepted here.
    if (!m.a && !m.b) return "a manual match names no file";
  }
  for (std::size_t i = 0; i < spec.tables.size(); ++i) {
    if (auto broken = broken_table_rule(spec.tables, i)) return broken;
  }
  // Both profiles are checked before the pairing rule below, so a baseline profile with a negative
  // amount reports that amount even when cost_profile is missing.
  for (const auto* profile : {&spec.cost_profile, &spec.baseline_cost_profile}) {
    if (*profile) {
      if (auto broken = broken_cost_rule(**profile)) return broken;
    }
  }
  if (spec.baseline_cost_profile && !spec.cost_profile) {
    return "baseline_cost_profile without cost_profile";
  }
  return std::nullopt;
}

Result<RunSpec, ContractError> RunSpec::from_json(std::string_view text) {
  KAVRIN_TRY(schema_version_of(text));
  auto spec = json::from_text<RunSpec>(text);
  if (!spec.ok()) return fail(ContractError::invalid_document(spec.error().display()));
  if (auto broken = broken_value_rule(*spec)) {
    return fail(ContractError::invalid_document(std::move(*broken)));
  }
  return std::move(spec).value();
}

}  // namespace kavrin_model::contract
