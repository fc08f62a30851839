#pragma once
// An index over circle centres for the pairing of lone circles.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "grid_axis.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {

// Circles in a uniform grid of cells over the box of their centres, for visiting those that may
// lie within a distance of a point, ring of cells after ring outwards from the point's cell;
// circles whose centre is not finite are visited always.
class ByCell {
 public:
  // The indices are those of contours, far fewer than 2^32.
  explicit ByCell(const std::vector<std::pair<Point, std::size_t>>& circles) {
    std::size_t gridded = 0;
    for (const auto& [c, index] : circles) {
      if (!kavrin_compare::finite(c)) {
        odd_.push_back(index);
        continue;
      }
      ++gridded;
      low_ = {std::min(low_.x, c.x), std::min(low_.y, c.y)};
      high_ = {std::max(high_.x, c.x), std::max(high_.y, c.y)};
    }
    sides_ = grid::sides(high_.x - low_.x, high_.y - low_.y, gridded, max_side);
    step_ = {grid::cell_step(low_.x, high_.x, sides_.x), grid::cell_step(low_.y, high_.y, sides_.y)};
    // Counted per cell, then laid out cell after cell in one list.
    starts_.assign(sides_.x * sides_.y + 1, 0);
    for (const auto& [c, index] : circles)
      if (kavrin_compare::finite(c)) ++starts_[cell(c) + 1];
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    entries_.resize(gridded);
    std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
    for (const auto& [c, index] : circles)
      if (kavrin_compare::finite(c)) entries_[filled[cell(c)]++] = static_cast<std::uint32_t>(index);
  }

  // Calls visit(index) for every circle whose centre may lie within `reach` of p (a superset);
  // `reach` may shrink while visiting, and cells that lie beyond it along an axis are not visited.
  template <class Visit>
  void visit(Point p, const double& reach, Visit&& visit_index) const {
    for (const std::size_t index : odd_) visit_index(index);
    if (entries_.empty()) return;
    if (!kavrin_compare::finite(p)) {
      for (const std::uint32_t index : entries_) visit_index(std::size_t{index});
      return;
    }
    const auto ci = static_cast<std::ptrdiff_t>(column_x(p.x));
    const auto cj = static_cast<std::ptrdiff_t>(column_y(p.y));
    const auto last_i = static_cast<std::ptrdiff_t>(sides_.x) - 1;
    const auto last_j = static_cast<std::ptrdiff_t>(sides_.y) - 1;
    const double step = std::min(step_.x, step_.y);
    // How far inside its cell p lies from each side, in cells: a centre in the column r further
    // to the left lies more than inside_left + r − 1 cells to the left of p along x (and so on),
    // less the rounding of the cell numbers, far below the slack. A side whose next cells all lie
    // beyond the reach along their axis is left out.
    const double ux = (p.x - low_.x) / step_.x, uy = (p.y - low_.y) / step_.y;
    const double inside_left = ux - double(ci), inside_right = double(ci + 1) - ux;
    const double inside_below = uy - double(cj), inside_above = double(cj + 1) - uy;
    const double slack = 1e-9 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(low_.x) + std::fabs(low_.y) +
                                 std::fabs(high_.x) + std::fabs(high_.y));
    const auto near_enough = [&](double inside, std::ptrdiff_t r, double along) {
      return !(along * (inside + double(r - 1)) - slack > reach * (1 + 1e-9));
    };
    const auto visit_cell = [&](std::ptrdiff_t i, std::ptrdiff_t j) {
      const std::size_t k = std::size_t(i) * sides_.y + std::size_t(j);
      for (std::uint32_t e = starts_[k]; e < starts_[k + 1]; ++e) visit_index(std::size_t{entries_[e]});
    };
    visit_cell(ci, cj);
    const std::ptrdiff_t rings = std::max({ci, last_i - ci, cj, last_j - cj});
    for (std::ptrdiff_t r = 1; r <= rings; ++r) {
      // A centre in ring r lies at least r − 1 cells from p along one axis (and a point outside
      // the box, drawn into a border cell, lies further still); one ring more covers rounding.
      if (r >= 2 && double(r - 2) * step > reach * (1 + 1e-9)) return;
      const std::ptrdiff_t j0 = std::max<std::ptrdiff_t>(cj - r, 0), j1 = std::min(cj + r, last_j);
      if (ci - r >= 0 && near_enough(inside_left, r, step_.x))
        for (std::ptrdiff_t j = j0; j <= j1; ++j) visit_cell(ci - r, j);
      if (ci + r <= last_i && near_enough(inside_right, r, step_.x))
        for (std::ptrdiff_t j = j0; j <= j1; ++j) visit_cell(ci + r, j);
      const bool below = cj - r >= 0 && near_enough(inside_below, r, step_.y);
      const bool above = cj + r <= last_j && near_enough(inside_above, r, step_.y);
      if (below || above)
        for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(ci - r + 1, 0); i <= std::min(ci + r - 1, last_i); ++i) {
          if (below) visit_cell(i, cj - r);
          if (above) visit_cell(i, cj + r);
        }
    }
  }

 private:
  static constexpr std::size_t max_side = 1 << 16;

  std::size_t column_x(double x) const { return grid::column(x, low_.x, step_.x, sides_.x); }
  std::size_t column_y(double y) const { return grid::column(y, low_.y, step_.y, sides_.y); }
  std::size_t cell(Point c) const { return column_x(c.x) * sides_.y + column_y(c.y); }

  Point low_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Point high_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  Point step_{1, 1};
  grid::Sides sides_;
  std::vector<std::uint32_t> starts_;  // cell k holds entries_[starts_[k]] up to entries_[starts_[k + 1]]
  std::vector<std::uint32_t> entries_;
  std::vector<std::size_t> odd_;
};

}  // namespace kavrin_compare
