/*
 * Prices a part from its metrics, its table row and a cost profile, and puts the estimates of both
 * sides of a match together. The material rate is chosen first, by name, and the cutting rate then
 * by thickness and that material; the arithmetic is left to kavrin_costing. An input or rate that
 * cannot be found stays unset, so the figures that need it list it as missing instead of the whole
 * estimate failing. The results are converted to contract types last, after the delta has been
 * taken.
 */
#include "kavrin_engine/costs/costs.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::costs {
namespace {

using kavrin_model::contract::CuttingRate;
using kavrin_model::contract::MaterialRate;

// Only white space at the ends is removed. Inner spaces and hyphens count, so "Steel S235" equals
// " steel s235 " but not "Steel-S235".
std::string folded(std::string_view name) {
  std::string lower;
  kavrin_text::append_lower_full(lower, kavrin_text::trim_white_space(name));
  return lower;
}

// The kind decides and not the value: an ambiguous cell that carries a 3 is still unknown.
std::optional<double> known(const bom::Number& number) {
  if (number.kind != bom::Number::Kind::Number) return std::nullopt;
  return number.value;
}

// A thickness that is not a finite number matches no rate.
bool same_thickness(double rate, double part) {
  // Without this check an infinite part would make both the difference and the tolerance infinite,
  // and every finite rate would match.
  if (!std::isfinite(part)) return false;
  // The tolerance is relative to the part's thickness but at least 1e-9: 3e-9 at 3 mm, and 1e-9 at
  // 0.5 mm.
  return std::fabs(rate - part) <= std::max(std::fabs(part), 1.0) * 1e-9;
}

kavrin_model::contract::Figure figure(const kavrin_costing::Figure& f) {
  if (f.has_value()) return {kavrin_model::contract::Figure::Value{f.value()}};
  return {kavrin_model::contract::Figure::NotCalculated{f.missing()}};
}

}  // namespace

bool same_material(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

kavrin_costing::Estimate estimate(const CostProfile& profile, const std::optional<Metrics>& metrics,
                                  const bom::Row* row) {
  kavrin_costing::Inputs inputs;
  if (metrics) {
    inputs.net_area_mm2 = metrics->net_area_mm2;
    inputs.cut_length_mm = metrics->cut_length_mm;
    inputs.pierces = metrics->pierces;
  }
  if (row) {
    inputs.thickness_mm = known(row->thickness);
    inputs.quantity = known(row->quantity);
  }

  kavrin_costing::Rates rates;
  rates.machine_per_hour = profile.machine_per_hour;
  rates.setup = profile.setup;
  rates.surcharge_per_piece = profile.surcharge_per_piece;
  rates.currency = profile.currency.text();

  if (row && row->material.kind == bom::Text::Kind::Text) {
    const std::string material = folded(row->material.value);
    // The first entry with an equal folded name wins, so the order of the profile's materials
    // matters when two spellings fold to the same name.
    const auto rate =
        std::find_if(profile.materials.begin(), profile.materials.end(),
                     [&](const MaterialRate& m) { return folded(m.name) == material; });
    if (rate != profile.materials.end()) {
      rates.density_kg_m3 = rate->density_kg_m3;
      rates.price_per_kg = rate->price_per_kg;
      // A cutting rate needs a known thickness as well as a material rate; without either, feed
      // and pierce time stay unset.
      if (inputs.thickness_mm) {
        const double t = *inputs.thickness_mm;
        // Again the first match wins and not the nearest thickness, so an entry within tolerance
        // hides an exact one listed after it.
        const auto cutting =
            std::find_if(profile.cutting.begin(), profile.cutting.end(), [&](const CuttingRate& c) {
              return same_thickness(c.thickness_mm, t) && same_material(c.material, rate->name);
            });
        if (cutting != profile.cutting.end()) {
          rates.feed_mm_min = cutting->feed_mm_min;
          rates.pierce_s = cutting->pierce_s;
        }
      }
    }
  }
  return kavrin_costing::estimate(inputs, rates);
}

kavrin_model::contract::Estimate contract(const kavrin_costing::Estimate& estimate) {
  auto currency = kavrin_model::contract::Currency::from_text(estimate.currency);
  // The text was copied from a profile's Currency in estimate, so a failure here means a broken
  // invariant and not bad input.
  if (!currency) kavrin_model::fatal("currency of a checked profile");
  return {std::move(currency).value(),   figure(estimate.mass_kg),
          figure(estimate.cut_time_min), figure(estimate.material_cost),
          figure(estimate.machine_cost), figure(estimate.piece_cost),
          figure(estimate.order_cost)};
}

std::optional<kavrin_model::contract::Costs> of_match(const kavrin_model::contract::RunSpec& spec,
                                                      const std::optional<Part>& a,
                                                      const std::optional<Part>& b) {
  // A baseline profile alone is not enough: without the main profile there are no costs for either
  // side.
  if (!spec.cost_profile) return std::nullopt;
  // Side A falls back to the main profile, so both sides are then priced at the same rates.
  const CostProfile& baseline =
      spec.baseline_cost_profile ? *spec.baseline_cost_profile : *spec.cost_profile;
  std::optional<kavrin_costing::Estimate> estimate_a, estimate_b;
  if (a) estimate_a = estimate(baseline, a->metrics, a->row);
  if (b) estimate_b = estimate(*spec.cost_profile, b->metrics, b->row);

  kavrin_model::contract::Costs costs;
  if (estimate_a) costs.a = contract(*estimate_a);
  if (estimate_b) costs.b = contract(*estimate_b);
  // The delta is taken from the costing estimates, not from the converted ones, and needs both
  // sides. With neither side present the result is still set, but holds no estimate.
  if (estimate_a && estimate_b)
    costs.delta = contract(kavrin_costing::delta(*estimate_a, *estimate_b));
  return costs;
}

}  // namespace kavrin_engine::costs
