/*
 * Checks that a figure without a value says why: its list of missing inputs must be non-empty and
 * free of repeats. check_figures applies this to the estimates that are present and stops at the
 * first failure.
 */
#include "kavrin_model/contract/cost_estimate.hpp"

#include <algorithm>

namespace kavrin_model::contract {

bool Figure::names_each_missing_input_once() const {
  const auto* missing = std::get_if<NotCalculated>(&variant);
  if (missing == nullptr) return true;
  std::vector<MissingInput> inputs = missing->not_calculated;
  // Sorting brings repeats side by side for adjacent_find: Density, Feed, Density has no equal
  // neighbours until then. The copy keeps the figure's own order.
  std::sort(inputs.begin(), inputs.end());
  return !inputs.empty() && std::adjacent_find(inputs.begin(), inputs.end()) == inputs.end();
}

kavrin_model::Status<std::string> check_figures(const Costs& costs) {
  for (const auto* estimate : {&costs.a, &costs.b, &costs.delta}) {
    if (!*estimate) continue;
    const Estimate& e = **estimate;
    for (const Figure* figure : {&e.mass_kg, &e.cut_time_min, &e.material_cost, &e.machine_cost,
                                 &e.piece_cost, &e.order_cost}) {
      if (!figure->names_each_missing_input_once()) {
        return fail(std::string("a figure without a value names each missing input once"));
      }
    }
  }
  return Ok{};
}

}  // namespace kavrin_model::contract
