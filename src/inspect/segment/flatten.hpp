#pragma once
// How many intervals Seg::flatten takes.

#include <cstddef>

#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {

inline constexpr std::size_t least_flatten_intervals = 4;

// The intervals of a circle's or an arc's flattening with at most max_intervals of them.
std::size_t flatten_intervals(const Seg& seg, std::size_t max_intervals);
// The same for a circle segment's geometry.
std::size_t flatten_intervals(const Geo::Circle& circle, std::size_t max_intervals);

}  // namespace kavrin_inspect
