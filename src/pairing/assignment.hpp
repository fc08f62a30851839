#pragma once
// The one-to-one assignment of greatest total weight between the rows (A members) and columns
// (B members) of one component, where a row may also stay alone at weight 0.

#include <cstddef>
#include <optional>
#include <vector>

namespace kavrin_pairing {

// A finite cost of one row, the negated weight of its edge to `column`.
struct Cost {
  std::size_t column = 0;
  double cost = 0;
};

// Solves the rows × (columns + rows) problem in which column c < `columns` costs what the row's
// list gives (1e12 when absent) and column `columns` + k costs 0 in row k, 1e12 elsewhere, with
// the shortest augmenting path Hungarian method; ties go to the lowest column. Gives each row its
// column, or nothing when it stays alone.
std::vector<std::optional<std::size_t>> assign(const std::vector<std::vector<Cost>>& rows,
                                               std::size_t columns);

}  // namespace kavrin_pairing
