/*
 * Sorts points into square cells and answers nearness queries from them in two ways. PointGrid
 * hashes a cell to a slot that heads a chain through entries_, so a query walks the chains of the
 * cells around it and then adds the loose ids. PointCells keeps just the cells and binary-searches
 * them, so seal() must run between the last insert and the first any_near().
 */
#include "point_grid.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kavrin_model/fit.hpp"

namespace kavrin_compare {
namespace {

// Cell numbers stay well inside the exact integers of a double.
constexpr double max_cell = 0x1p50;

}  // namespace

GridCells::GridCells(double reach) {
  const double size = 2 * reach;
  cells_ = std::isfinite(size);
  // A reach of zero gets cells one unit wide, which keeps the divisions in cell_of() defined.
  size_ = size > 0 && cells_ ? size : 1;
}

bool GridCells::cell_of(kavrin_geom::Point key, Cell& cell) const {
  const double i = std::floor(key.x / size_);
  const double j = std::floor(key.y / size_);
  // The negated less-than also refuses a NaN, which fails every comparison and must not reach the
  // integer casts.
  if (!cells_ || !(std::fabs(i) < max_cell && std::fabs(j) < max_cell)) return false;
  cell = {static_cast<std::int64_t>(i), static_cast<std::int64_t>(j)};
  return true;
}

PointGrid::PointGrid(double reach) : grid_(reach) {}

std::size_t PointGrid::home(const Cell& cell) const {
  return static_cast<std::size_t>(kavrin_geom::cell_hash(cell.i, cell.j)) & (slots_.size() - 1);
}

std::size_t PointGrid::locate(const Cell& cell) const {
  const std::size_t mask = slots_.size() - 1;
  // The probe ends because the table keeps empty slots; it needs a non-empty table, as size 0
  // would give a mask of all ones.
  for (std::size_t s = home(cell);; s = (s + 1) & mask)
    if (slots_[s].head == none || slots_[s].cell == cell) return s;
}

void PointGrid::rehash(std::size_t slots) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
  taken_.assign((slots + 63) / 64, 0);
  for (const Slot& slot : old)
    if (slot.head != none) {
      const std::size_t s = locate(slot.cell);
      slots_[s] = slot;
      taken_[s / 64] |= std::uint64_t{1} << (s % 64);
    }
}

void PointGrid::reserve(std::size_t points) {
  std::size_t slots = slots_.empty() ? 16 : slots_.size();
  while (slots < 2 * (points + 1)) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
  entries_.reserve(points);
}

void PointGrid::insert(kavrin_geom::Point key, std::uint32_t id) {
  Cell cell;
  if (!grid_.cell_of(key, cell)) {
    loose_.push_back(id);
    return;
  }
  // Runs before locate(), since growing moves the slots. With 16 slots the eighth cell still fits
  // (2 * 8 = 16); the next insert doubles the table to 32, even if its cell is already held.
  if (2 * (used_ + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
  const std::size_t s = locate(cell);
  Slot& slot = slots_[s];
  if (slot.head == none) {
    slot.cell = cell;
    taken_[s / 64] |= std::uint64_t{1} << (s % 64);
    ++used_;
  }
  entries_.push_back({id, slot.head});
  slot.head = static_cast<std::uint32_t>(entries_.size() - 1);
}

void PointGrid::fetch(kavrin_geom::Point key) const {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(__wasm__)
  Cell cell;
  if (slots_.empty() || !grid_.cell_of(key, cell)) return;
  __builtin_prefetch(&slots_[home(cell)]);
#else
  (void)key;
#endif
}

void PointGrid::near(kavrin_geom::Point key, std::vector<std::uint32_t>& out) const {
  Cell cell;
  if (!grid_.cell_of(key, cell)) {
    for (const Entry& entry : entries_) out.push_back(entry.id);
    out.insert(out.end(), loose_.begin(), loose_.end());
    return;
  }
  if (!slots_.empty()) {
    grid_.around(key, cell, [&](const Cell& c) {
      // A set bit may stem from another cell; locate() then stops at an empty slot, whose head of
      // none ends the loop at once.
      if (!maybe_held(c)) return;
      const Slot& slot = slots_[locate(c)];
      for (std::uint32_t e = slot.head; e != none; e = entries_[e].next) out.push_back(entries_[e].id);
    });
  }
  out.insert(out.end(), loose_.begin(), loose_.end());
}

void PointCells::insert(kavrin_geom::Point key) {
  GridCells::Cell cell;
  if (!grid_.cell_of(key, cell)) loose_ = true;
  else if (cells_.empty() || cells_.back() != cell) cells_.push_back(cell);  // a chain's shared ends once
}

void PointCells::seal() {
  std::sort(cells_.begin(), cells_.end());
  cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
  kavrin_model::fit(cells_);
}

bool PointCells::any_near(kavrin_geom::Point key) const {
  GridCells::Cell cell;
  if (!grid_.cell_of(key, cell)) return loose_ || !cells_.empty();
  if (loose_) return true;
  bool found = false;
  grid_.around(key, cell, [&](const GridCells::Cell& c) {
    // The visit cannot stop around() early, so found short-circuits the remaining searches.
    found = found || std::binary_search(cells_.begin(), cells_.end(), c);
  });
  return found;
}

}  // namespace kavrin_compare
