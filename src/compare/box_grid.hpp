#pragma once
// The comparison's box grids (coincidence, pairing of contours by overlap): the shared grid over
// boxes, with up to 65,536 cells a side.

#include <cstddef>

#include "kavrin_inspect/box_grid.hpp"

namespace kavrin_compare {

using kavrin_inspect::BoxGrid;
inline constexpr std::size_t kBoxGridSide = std::size_t{1} << 16;

}  // namespace kavrin_compare
