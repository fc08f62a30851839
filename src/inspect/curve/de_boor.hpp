#pragma once
// De Boor's algorithm over a scratch buffer that the caller keeps between evaluations; for knots
// known to be in ascending order the knot span is found by bisection.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_inspect::curve {

using Homogeneous = std::array<double, 3>;  // w·x, w·y, w

kavrin_geom::Point de_boor(std::uint32_t degree, std::span<const double> knots,
                           std::span<const kavrin_geom::Point> control,
                           std::span<const double> weights, double t,
                           std::vector<Homogeneous>& scratch, bool sorted_knots);

}  // namespace kavrin_inspect::curve
