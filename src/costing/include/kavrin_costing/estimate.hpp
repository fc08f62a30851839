#pragma once
// The cost of one laser-cut flat part, from its measured and ordered facts and the chosen rates,
// and the difference between the estimates of two sides. Nothing here fails: an input that is
// absent or unusable becomes a reason on every figure that needs it.

#include <cstdint>
#include <optional>
#include <string>

#include "kavrin_costing/figure.hpp"

namespace kavrin_costing {

// The part: measured facts in mm and mm², order facts.
struct Inputs {
  std::optional<double> net_area_mm2;
  std::optional<double> cut_length_mm;
  std::optional<double> thickness_mm;
  std::optional<double> quantity;
  std::optional<std::uint32_t> pierces;
};

// The chosen material and cutting rates and the profile's own rates.
struct Rates {
  std::optional<double> density_kg_m3;
  std::optional<double> price_per_kg;
  std::optional<double> feed_mm_min;
  std::optional<double> pierce_s;
  std::optional<double> machine_per_hour;
  std::optional<double> surcharge_per_piece;
  std::optional<double> setup;
  std::string currency;
};

// Mass and time of one part; the money figures in `currency`.
struct Estimate {
  std::string currency;
  Figure mass_kg;
  Figure cut_time_min;
  Figure material_cost;
  Figure machine_cost;
  Figure piece_cost;
  Figure order_cost;  // the whole order

  bool operator==(const Estimate&) const = default;
};

Estimate estimate(const Inputs& inputs, const Rates& rates);

// b minus a, figure by figure, in b's currency; money figures of different currencies are not
// subtracted (common_currency).
Estimate delta(const Estimate& a, const Estimate& b);

}  // namespace kavrin_costing
