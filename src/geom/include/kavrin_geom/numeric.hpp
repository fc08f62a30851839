#pragma once
// Numerical rules shared by every comparison: the IEEE 754 total order of floats, larger-of and
// smaller-of that pass over NaN, rounding half away from zero and an overflow-safe midpoint.

#include <bit>
#include <cmath>
#include <cstdint>

namespace kavrin_geom {

// A key whose unsigned order is the IEEE 754 totalOrder of the float: -NaN < -inf < … < -0 < +0
// < … < +inf < +NaN.
inline std::uint64_t total_order_key(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// a before b in the IEEE 754 total order.
inline bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

// The larger (smaller) of two numbers; when one is NaN, the other.
inline double max_skip_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? b : a;
}
inline double min_skip_nan(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

// Rounds to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3).
inline double round_half_away(double v) { return std::round(v); }

// (a + b) / 2 without overflow for finite operands of any size.
inline double midpoint(double a, double b) {
  const double sum = a + b;
  return std::isfinite(sum) ? sum / 2 : a / 2 + b / 2;
}

}  // namespace kavrin_geom
