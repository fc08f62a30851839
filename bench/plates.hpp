#pragma once
// Generated flat plates for the library and tool benchmarks: each a different size with 20 to 60
// holes and an outline of 600 pieces, about 50 KB of DXF.

#include <string>

#include "dxf_plate.hpp"

namespace plates {

// Plate i has `fewest + i % spread` holes (20 to 60 by default).
inline std::string plate(std::size_t i, std::size_t fewest = 20, std::size_t spread = 41) {
  const double w = 200 + static_cast<double>(i % 97), h = 100 + static_cast<double>(i % 89);
  auto p = kavrin_inspect::testing::plate(w, h, 600);
  const std::size_t holes = fewest + i % spread;
  for (std::size_t k = 0; k < holes; ++k) {
    p.hole(10 + static_cast<double>(k % 10) * 17, 10 + static_cast<double>(k / 10) * 15, 6);
  }
  return p.dxf();
}

}  // namespace plates
