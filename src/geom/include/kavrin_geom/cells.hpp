#pragma once
// Which neighbouring cells of a grid a reach around a point may touch, for grids whose cells are
// twice the reach wide, and the hash that spreads cells over the slots of an open-addressing table.

#include <cmath>
#include <cstdint>

namespace kavrin_geom {

// The cells along one axis that may hold a point within reach of a query, as offsets from the
// query's own cell, where q is the query's coordinate in cells. Two cells in general; all three
// around when q lies too near the middle of its cell, or too far out, for rounding to tell which
// neighbour the reach ends in.
struct CellOffsets {
  int first = -1;
  int last = 1;
};

inline CellOffsets reach_offsets(double q) {
  constexpr double band = 1e-6;  // far above the rounding of q while |q| < 2^30
  if (!(std::fabs(q) < 0x1p30)) return {};
  const double f = q - std::floor(q);
  if (f < 0.5 - band) return {-1, 0};
  if (f > 0.5 + band) return {0, 1};
  return {};
}

// Every bit of both cell numbers stirred into the low bits that pick a slot: the cells of a
// regular grid of holes, whose numbers share factors, must not crowd into runs of slots.
inline std::uint64_t cell_hash(std::int64_t i, std::int64_t j) {
  std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j);
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

}  // namespace kavrin_geom
