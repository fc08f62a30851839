#pragma once
// One cost figure: a finite number, or the inputs that kept it from being calculated.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "kavrin_model/contract/cost_estimate.hpp"

namespace kavrin_costing {

// Why a figure has no value; the declaration order is the order of every reason list.
using Missing = kavrin_model::contract::MissingInput;

class Figure {
 public:
  static Figure of(double value) { return Figure(value, 0); }
  static Figure lacking(Missing reason) { return Figure(0, bit(reason)); }

  bool has_value() const { return missing_ == 0; }
  // Only for a figure that has a value.
  double value() const;
  // Sorted in the order of Missing, each reason once; empty for a value.
  std::vector<Missing> missing() const;

  // The reasons of every figure without value together; otherwise `formula` applied to the
  // values in the given order, or out_of_range when it gives an infinite or undefined number.
  template <std::size_t N, class Formula>
  static Figure combine(const Figure* const (&figures)[N], Formula formula) {
    std::uint16_t missing = 0;
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
      missing |= figures[i]->missing_;
      values[i] = figures[i]->value_;
    }
    if (missing != 0) return Figure(0, missing);
    const double value = std::apply(formula, values);
    return std::isfinite(value) ? of(value) : lacking(Missing::OutOfRange);
  }

  // `reason` added to the reasons of both figures; their values are dropped.
  static Figure lacking_with(Missing reason, const Figure& a, const Figure& b) {
    return Figure(0, static_cast<std::uint16_t>(bit(reason) | a.missing_ | b.missing_));
  }

  bool operator==(const Figure&) const = default;

 private:
  Figure(double value, std::uint16_t missing)
      : value_(missing == 0 ? value : 0), missing_(missing) {}
  static std::uint16_t bit(Missing reason) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(reason));
  }

  double value_;
  std::uint16_t missing_;  // one bit per Missing reason
};

}  // namespace kavrin_costing
