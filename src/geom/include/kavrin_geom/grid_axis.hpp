#pragma once
// One axis of a square grid of `side` cells laid over a box: the width of a cell and the
// column a coordinate falls in. Monotone in the coordinate, so that nearby points land in
// nearby cells and a point inside a box lands in one of the box's cells.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kavrin_geom::grid {

// The number of cells along x and along y for about n cells over a box of width w and height h:
// cells about square, so that a long strip of small boxes does not get cells that are wide and
// very flat; at least one and at most `max_side` and n + 1 along an axis (so at most 3n + 1 cells).
struct Sides {
  std::size_t x = 1, y = 1;
};

inline Sides sides(double w, double h, std::size_t n, std::size_t max_side) {
  double size = std::sqrt(w) * std::sqrt(h / double(std::max<std::size_t>(n, 1)));
  if (!(size > 0 && std::isfinite(size))) size = std::max(w, h) / double(std::max<std::size_t>(n, 1));
  if (!(size > 0 && std::isfinite(size))) return {};
  const auto along = [&](double length) {
    const double cells = std::ceil(length / size);
    return cells >= 1 ? std::size_t(std::min(cells, double(std::min(max_side, n + 1)))) : std::size_t(1);
  };
  return {along(w), along(h)};
}

inline double cell_step(double low, double high, std::size_t side) {
  const double step = (high - low) / double(side);
  return step > 0 && std::isfinite(step) ? step : 1;
}

inline std::size_t column(double x, double low, double step, std::size_t side) {
  const double c = std::floor((x - low) / step);
  return c <= 0 ? 0 : std::min(std::size_t(c), side - 1);
}

}  // namespace kavrin_geom::grid
