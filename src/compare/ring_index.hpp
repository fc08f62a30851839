#pragma once
// Points in a uniform grid, found by their distance from a centre: a query for a ring (squared
// distances from low2 to high2) yields, in ascending order, the ids of every point that may lie
// in it (a superset: the caller tests the exact condition), visiting only the cells the ring
// crosses. Points that are not finite are yielded by every query.

#include <cstdint>
#include <span>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/issue.hpp"

namespace kavrin_compare {

class RingIndex {
 public:
  explicit RingIndex(std::span<const kavrin_geom::Point> points);

  // Replaces `out` with the ids that may lie at a squared distance in [low2, high2] from centre.
  void ring(kavrin_geom::Point centre, double low2, double high2, std::vector<std::uint32_t>& out) const;

 private:
  std::int64_t column(double x) const;
  std::int64_t row(double y) const;

  kavrin_inspect::Box extent_;  // of the finite points
  double cell_ = 1;
  std::int64_t columns_ = 0, rows_ = 0;
  std::vector<std::uint32_t> starts_;  // cell c holds ids_[starts_[c]] up to ids_[starts_[c + 1]]
  std::vector<std::uint32_t> ids_;
  std::vector<kavrin_inspect::Box> boxes_;  // of the points each cell holds
  std::vector<std::uint32_t> loose_;
  std::size_t all_ = 0;
};

}  // namespace kavrin_compare
