#pragma once
// The deliveries of the whole-run benchmarks: n small plate drawings per side with a parts list;
// every tenth part of side B has one hole moved.

#include <cstddef>
#include <string>

#include "dxf_plate.hpp"
#include "kavrin_engine/package/package.hpp"

namespace kavrin_bench {

using kavrin_engine::package::Package;
using kavrin_inspect::testing::plate;

// Part i: a plate of its own size with four holes; `moved` shifts one of them by 2 mm.
inline std::string part(std::size_t i, bool moved) {
  const double w = 100 + static_cast<double>(i % 97), h = 40 + static_cast<double>(i % 31);
  return plate(w, h)
      .hole(10, 10, 5)
      .hole(w - 10, 10, 5)
      .hole(w - 10, h - 10, 5)
      .hole(moved ? 12 : 10, h - 10, 8)
      .dxf();
}

inline Package delivery(std::size_t n, bool side_b, bool renamed, bool listed = true) {
  // Room for n drawings and the list, above the command line's default of 5000 names.
  kavrin_engine::package::Limits limits;
  limits.files_per_side = n + 1;
  Package p;
  std::string list = "Pos;Datei;Menge;Material;Dicke (mm)\n";
  for (std::size_t i = 0; i < n; ++i) {
    std::string file = side_b && renamed ? "b-" : "part-";
    file += std::to_string(i) + ".dxf";
    list += "P";
    list += std::to_string(i) + ";" + file + ";" + std::to_string(1 + i % 5) + ";S235;" +
            std::to_string(2 + i % 4) + "\n";
    p.add(file, part(i, side_b && i % 10 == 0), limits);
  }
  if (listed) p.add("list.csv", list, limits);
  return p;
}

}  // namespace kavrin_bench
