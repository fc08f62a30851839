#pragma once
// The axes of the uniform grids over boxes and centres.

#include "kavrin_geom/grid_axis.hpp"

namespace kavrin_compare {
namespace grid = kavrin_geom::grid;
}  // namespace kavrin_compare
