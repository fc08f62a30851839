#pragma once
// The two halves of the position list, made apart.

#include <functional>
#include <string_view>
#include <vector>

#include "kavrin_engine/positions/positions.hpp"

namespace kavrin_engine::positions_detail {

// One position per row key of both main bills of materials, in natural order of the keys.
std::vector<Position> from_boms(const SideData& a, const SideData& b);

// The positions of the pairing of the drawings that no bill-of-materials position holds, in
// natural order of their A drawing, else their B drawing.
std::vector<Position> from_pairing(const SideData* a, const SideData& b,
                                   const RowsByDrawing* rows_a, const RowsByDrawing& rows_b,
                                   const RunSpec& spec, Comparisons* kept);

// Stable sort by the natural key of the text each position gives.
void sort_naturally(std::vector<Position>& list,
                    const std::function<std::string_view(const Position&)>& text);

}  // namespace kavrin_engine::positions_detail
