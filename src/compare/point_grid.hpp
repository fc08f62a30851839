#pragma once
// A hash grid over points that finds, for a query point, every stored point that may lie within a
// reach of it along both axes (a superset: the caller tests the exact condition). Points without a
// cell (not finite, or too far out for one) are found by every query.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_compare {

class PointGrid {
 public:
  explicit PointGrid(double reach);

  void insert(kavrin_geom::Point key, std::uint32_t id);
  // Appends the ids that may lie within reach of key, in no particular order.
  void near(kavrin_geom::Point key, std::vector<std::uint32_t>& out) const;

 private:
  struct Cell {
    std::int64_t i = 0;
    std::int64_t j = 0;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      return std::size_t(std::uint64_t(c.i) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(c.j));
    }
  };
  bool cell_of(kavrin_geom::Point key, Cell& cell) const;

  double size_ = 1;   // cells twice the reach, so that a reach never spans more than one border
  bool cells_ = true;  // false for a reach that is not finite: every query finds every point
  std::unordered_map<Cell, std::vector<std::uint32_t>, CellHash> grid_;
  std::vector<std::uint32_t> loose_;
  std::vector<std::uint32_t> all_;
};

}  // namespace kavrin_compare
