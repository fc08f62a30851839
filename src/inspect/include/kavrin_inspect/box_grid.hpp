#pragma once
// A flat uniform grid over boxes: the nesting of contours, and the coincidence and the pairing of
// contours by overlap in the comparison.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "kavrin_geom/grid_axis.hpp"
#include "kavrin_inspect/issue.hpp"

namespace kavrin_inspect {

// A uniform grid over boxes: a point finds (a superset of) the boxes that hold it, a box (a
// superset of) those that meet it. Boxes that span many cells, or reach to infinity, are tried
// for every query; boxes whose min lies beyond their max (or is not a number) hold nothing and
// are left out. The grid has at most `max_side` cells a side.
class BoxGrid {
 public:
  BoxGrid(std::span<const Box> boxes, std::size_t max_side)
      : BoxGrid(boxes.size(), [&](std::size_t i) -> const Box& { return boxes[i]; }, max_side) {}

  // The boxes box_of(0) .. box_of(count - 1), made where they are read (three times each).
  template <class BoxOf>
  BoxGrid(std::size_t count, BoxOf&& box_of, std::size_t max_side) {
    const auto holds_nothing = [](const Box& b) { return !(b.min.x <= b.max.x && b.min.y <= b.max.y); };
    const auto finite = [](const Box& b) {
      return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
    };
    std::size_t gridded = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const Box& b = box_of(i);
      if (holds_nothing(b)) continue;
      if (finite(b)) {
        ++gridded;
        low_ = {std::min(low_.x, b.min.x), std::min(low_.y, b.min.y)};
        high_ = {std::max(high_.x, b.max.x), std::max(high_.y, b.max.y)};
      } else {
        wide_.push_back(i);
      }
    }
    sides_ = kavrin_geom::grid::sides(high_.x - low_.x, high_.y - low_.y, gridded, max_side);
    step_ = {kavrin_geom::grid::cell_step(low_.x, high_.x, sides_.x), kavrin_geom::grid::cell_step(low_.y, high_.y, sides_.y)};
    // Two passes over the gridded boxes: count per cell, then fill one flat list cell after cell.
    starts_.assign(sides_.x * sides_.y + 1, 0);
    const auto each_cell = [&](auto&& visit) {
      for (std::uint32_t i = 0; i < count; ++i) {
        const Box& b = box_of(i);
        if (holds_nothing(b) || !finite(b)) continue;
        const std::size_t i0 = column_x(b.min.x), i1 = column_x(b.max.x);
        const std::size_t j0 = column_y(b.min.y), j1 = column_y(b.max.y);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > max_cells_per_box) {
          visit(i, std::nullopt);
          continue;
        }
        for (std::size_t ci = i0; ci <= i1; ++ci)
          for (std::size_t cj = j0; cj <= j1; ++cj) visit(i, std::optional(ci * sides_.y + cj));
      }
    };
    each_cell([&](std::uint32_t, std::optional<std::size_t> cell) {
      if (cell) ++starts_[*cell + 1];
    });
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    ids_.resize(starts_.back());
    // Each cell's start serves as its fill cursor, which ends at the next cell's start; the
    // starts are then moved back one place.
    each_cell([&](std::uint32_t i, std::optional<std::size_t> cell) {
      if (cell)
        ids_[starts_[*cell]++] = i;
      else
        wide_.push_back(i);
    });
    for (std::size_t c = starts_.size() - 1; c > 0; --c) starts_[c] = starts_[c - 1];
    starts_[0] = 0;
  }

  template <class Visit>
  bool any_holding(Point p, Visit&& visit) const {
    if (p.x >= low_.x && p.x <= high_.x && p.y >= low_.y && p.y <= high_.y)
    {
      const std::size_t cell = column_x(p.x) * sides_.y + column_y(p.y);
      for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k)
        if (visit(ids_[k])) return true;
    }
    return std::any_of(wide_.begin(), wide_.end(), visit);
  }

  // Visits (a superset of) the boxes that meet the query, unless the query spans more than a few
  // cells or does not lie in the finite plane; then says false and visits nothing.
  template <class Visit>
  bool each_meeting(const Box& query, Visit&& visit) const {
    if (!(std::isfinite(query.min.x) && std::isfinite(query.min.y) && std::isfinite(query.max.x) &&
          std::isfinite(query.max.y)))
      return false;
    const bool gridded = query.max.x >= low_.x && query.min.x <= high_.x && query.max.y >= low_.y &&
                         query.min.y <= high_.y;
    std::size_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (gridded) {
      i0 = column_x(query.min.x), i1 = column_x(query.max.x);
      j0 = column_y(query.min.y), j1 = column_y(query.max.y);
      if ((i1 - i0 + 1) * (j1 - j0 + 1) > max_cells_per_box) return false;
      for (std::size_t ci = i0; ci <= i1; ++ci)
        for (std::size_t cj = j0; cj <= j1; ++cj)
          for (std::uint32_t k = starts_[ci * sides_.y + cj]; k < starts_[ci * sides_.y + cj + 1]; ++k) visit(ids_[k]);
    }
    for (const std::uint32_t k : wide_) visit(k);
    return true;
  }

 private:
  static constexpr std::size_t max_cells_per_box = 16;

  std::size_t column_x(double x) const { return kavrin_geom::grid::column(x, low_.x, step_.x, sides_.x); }
  std::size_t column_y(double y) const { return kavrin_geom::grid::column(y, low_.y, step_.y, sides_.y); }

  Point low_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Point high_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  Point step_{1, 1};
  kavrin_geom::grid::Sides sides_;
  std::vector<std::uint32_t> starts_;  // cell c holds ids_[starts_[c]] up to ids_[starts_[c + 1]]
  std::vector<std::uint32_t> ids_;
  std::vector<std::uint32_t> wide_;
};

}  // namespace kavrin_inspect
