#pragma once
// The laser-cutting cost estimates of a run: which rates of a cost profile apply to a part, the
// part's measured and listed inputs, and the estimates in the form of the run result.

#include <optional>
#include <string_view>

#include "kavrin_costing/estimate.hpp"
#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_model/contract/cost_estimate.hpp"
#include "kavrin_model/contract/cost_profile.hpp"
#include "kavrin_model/contract/match.hpp"
#include "kavrin_model/contract/run_spec.hpp"

namespace kavrin_engine::costs {

using kavrin_model::contract::CostProfile;
using kavrin_model::contract::Metrics;

// Equal after trimming Unicode white space at both ends and full lower-casing.
bool same_material(std::string_view a, std::string_view b);

// The estimate of one part under the profile: the first material rate of the row's material,
// the first cutting rate of that material at the row's thickness (within one part in 10^9 of
// the thickness, at least 1 mm as reference), the metrics' area, cut length and pierces, the
// row's quantity. What is missing shows in the figures.
kavrin_costing::Estimate estimate(const CostProfile& profile, const std::optional<Metrics>& metrics,
                                  const bom::Row* row);

// The estimate as the run result holds it. The currency comes from a checked profile; were it
// not three letters A to Z, the program stops.
kavrin_model::contract::Estimate contract(const kavrin_costing::Estimate& estimate);

// One side of a match as it is priced.
struct Part {
  std::optional<Metrics> metrics;
  const bom::Row* row = nullptr;
};

// The costs of a match: none without a cost profile; side A (given only in a run with a
// baseline) under the baseline cost profile when there is one, side B under the cost profile,
// and their difference when both are priced.
std::optional<kavrin_model::contract::Costs> of_match(const kavrin_model::contract::RunSpec& spec,
                                                      const std::optional<Part>& a,
                                                      const std::optional<Part>& b);

}  // namespace kavrin_engine::costs
