#pragma once
// Angles: degrees of a drawing turned into exact directions, and reduction into one turn.

#include <cmath>
#include <numbers>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_geom {

inline constexpr double radians_per_degree = 0.017453292519943295;
inline constexpr double degrees_per_radian = 57.29577951308232;
inline constexpr double full_turn = 2 * std::numbers::pi;

// The remainder of division by 360 (or 2π), plus 360 (or 2π) when negative.
inline double reduce_degrees(double degrees) {
  const double r = std::fmod(degrees, 360.0);
  return r < 0 ? r + 360.0 : r;
}
inline double reduce_radians(double radians) {
  const double r = std::fmod(radians, full_turn);
  return r < 0 ? r + full_turn : r;
}

// The unit direction of an angle in degrees, exact at 0, 90, 180 and 270 after reduction.
inline Point direction(double degrees) {
  const double reduced = reduce_degrees(degrees);
  if (reduced == 0) return {1, 0};
  if (reduced == 90) return {0, 1};
  if (reduced == 180) return {-1, 0};
  if (reduced == 270) return {0, -1};
  return {std::cos(reduced * radians_per_degree), std::sin(reduced * radians_per_degree)};
}

}  // namespace kavrin_geom
