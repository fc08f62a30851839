#pragma once
// A hash grid over points that finds, for a query point, every stored point that may lie within a
// reach of it along both axes (a superset: the caller tests the exact condition), looking into
// the 2 × 2 cells that the reach touches in general. Points without a
// cell (not finite, or too far out for one) are found by every query. The cells live in one
// open-addressing table over packed cell numbers and the ids of a cell in one flat list, so
// neither inserting nor looking up allocates per cell.

#include <compare>
#include <cstdint>
#include <vector>

#include "kavrin_geom/cells.hpp"
#include "kavrin_geom/drawing.hpp"

namespace kavrin_compare {

// The cells, twice a reach wide, that the grids below cut the plane into, so that a reach never
// spans more than one border.
class GridCells {
 public:
  struct Cell {
    std::int64_t i = 0;
    std::int64_t j = 0;
    auto operator<=>(const Cell&) const = default;
  };

  explicit GridCells(double reach);
  // False for a point without a cell: one not finite or too far out, or any point when the reach
  // is not finite (every query then finds every point).
  bool cell_of(kavrin_geom::Point key, Cell& cell) const;
  // Calls visit with each cell that a query at key, lying in cell, looks into.
  template <class Visit>
  void around(kavrin_geom::Point key, const Cell& cell, Visit&& visit) const {
    const auto is = kavrin_geom::reach_offsets(key.x / size_);
    const auto js = kavrin_geom::reach_offsets(key.y / size_);
    for (std::int64_t di = is.first; di <= is.last; ++di)
      for (std::int64_t dj = js.first; dj <= js.last; ++dj) visit(Cell{cell.i + di, cell.j + dj});
  }

 private:
  double size_ = 1;
  bool cells_ = true;
};

class PointGrid {
 public:
  explicit PointGrid(double reach);

  // Room for this many points without growing; what the grid finds does not depend on it.
  void reserve(std::size_t points);
  void insert(kavrin_geom::Point key, std::uint32_t id);
  // Asks the memory for the slot where inserting or finding key starts, some inserts ahead: a
  // large grid's slots lie far apart, and each insert would otherwise wait for its own. Only a
  // hint, it changes nothing.
  void fetch(kavrin_geom::Point key) const;
  // Appends the ids that may lie within reach of key, in no particular order.
  void near(kavrin_geom::Point key, std::vector<std::uint32_t>& out) const;

 private:
  using Cell = GridCells::Cell;
  static constexpr std::uint32_t none = 0xffffffffu;
  // A cell with its newest entry; linear probing, never more than half full.
  struct Slot {
    Cell cell;
    std::uint32_t head = none;
  };
  struct Entry {
    std::uint32_t id;
    std::uint32_t next;  // the cell's previous entry
  };

  std::size_t locate(const Cell& cell) const;
  // Whether the slot where a search for the cell starts is taken: when it is not, the cell has
  // no entry, which this small bit table tells without reading the slots.
  bool maybe_held(const Cell& cell) const {
    const std::size_t s = home(cell);
    return (taken_[s / 64] >> (s % 64)) & 1;
  }
  std::size_t home(const Cell& cell) const;
  // Moves the cells into a table of this many slots (a power of two, more than twice the cells).
  void rehash(std::size_t slots);

  GridCells grid_;
  std::vector<Slot> slots_;
  std::vector<std::uint64_t> taken_;  // a bit for each slot that holds a cell
  std::size_t used_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> loose_;
};

// Whether a PointGrid of the same reach and points would find any point for a query, told from
// the distinct cells that hold points alone: 16 bytes a cell where the grid takes some 60 a point,
// for callers that ask only whether anything lies near.
class PointCells {
 public:
  explicit PointCells(double reach) : grid_(reach) {}

  void reserve(std::size_t points) { cells_.reserve(points); }
  void insert(kavrin_geom::Point key);
  // Makes the cells ready for queries; insert no more after it.
  void seal();
  bool any_near(kavrin_geom::Point key) const;

 private:
  GridCells grid_;
  std::vector<GridCells::Cell> cells_;  // sorted and distinct once sealed
  bool loose_ = false;                  // a point without a cell, found by every query
};

}  // namespace kavrin_compare
