/*
 * Builds positions from the main bills of materials and supplies the sort that from_pairing uses
 * as well. Rows are held as pointers into the side data, which must therefore outlive the maps and
 * positions made here. from_boms reads both main bills unchecked, so it may be called only when
 * each side has one.
 */
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "kavrin_engine/positions/names.hpp"
#include "steps.hpp"

namespace kavrin_engine {

RowsByDrawing rows_by_drawing(const SideData& side) {
  RowsByDrawing rows;
  if (!side.main_bom()) return rows;
  for (const bom::Row& row : side.main_bom()->bom.rows) {
    if (std::optional<std::string> drawing = side.file_of(row)) {
      rows[std::move(*drawing)].push_back(&row);
    }
  }
  return rows;
}

namespace positions_detail {

void sort_naturally(std::vector<Position>& list,
                    const std::function<std::string_view(const Position&)>& text) {
  // Each key is built once, while the views from text still point into unmoved positions; only
  // indices are sorted, and positions move afterwards. Equal keys keep their order.
  std::vector<NaturalKey> keys;
  keys.reserve(list.size());
  for (const Position& p : list) keys.push_back(natural(text(p)));
  std::vector<std::size_t> order(list.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  std::vector<Position> sorted;
  sorted.reserve(list.size());
  for (std::size_t i : order) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}

std::vector<Position> from_boms(const SideData& a, const SideData& b) {
  std::vector<Position> list;
  std::unordered_map<std::string_view, std::size_t> by_key;  // views of the side data's rows
  for (const SideData* side : {&a, &b}) {
    for (const bom::Row& row : side->main_bom()->bom.rows) {
      // The map holds an index because positions may move as the list grows.
      const auto [at, created] = by_key.try_emplace(row.key, list.size());
      if (created) list.emplace_back().key = row.key;
      Position& position = list[at->second];
      Position::Held& held = side == &a ? position.a : position.b;
      // The first row of a side wins: with key K twice in A and once in B, one position holds A's
      // first row and B's row, marked duplicate.
      if (held.row) {
        position.duplicate_key = true;
        continue;
      }
      held.row = &row;
      if (std::optional<std::string> drawing = side->file_of(row)) {
        held.state = Position::Held::State::File;
        held.file = std::move(*drawing);
      } else {
        held.state = Position::Held::State::RowOnly;
      }
    }
  }
  sort_naturally(list, [](const Position& p) { return std::string_view(*p.key); });
  return list;
}

}  // namespace positions_detail
}  // namespace kavrin_engine
