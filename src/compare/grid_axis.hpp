#pragma once
// One axis of a square grid of `side` cells laid over a box: the width of a cell and the
// column a coordinate falls in. Monotone in the coordinate, so that nearby points land in
// nearby cells and a point inside a box lands in one of the box's cells.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kavrin_compare::grid {

inline double cell_step(double low, double high, std::size_t side) {
  const double step = (high - low) / double(side);
  return step > 0 && std::isfinite(step) ? step : 1;
}

inline std::size_t column(double x, double low, double step, std::size_t side) {
  const double c = std::floor((x - low) / step);
  return c <= 0 ? 0 : std::min(std::size_t(c), side - 1);
}

}  // namespace kavrin_compare::grid
