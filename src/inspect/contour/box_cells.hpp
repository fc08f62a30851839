#pragma once
// A flat uniform grid over boxes for point queries: a point looks into the one cell it falls in.
// Boxes that would span many cells, or reach beyond the finite plane, are tried for every query.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "box_index.hpp"
#include "kavrin_geom/grid_axis.hpp"

namespace kavrin_inspect::contours {

class BoxCells {
 public:
  explicit BoxCells(std::span<const Box> boxes) : boxes_(boxes) {
    std::vector<std::uint32_t> gridded;
    for (std::uint32_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) continue;  // holds no point
      if (!(std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) &&
            std::isfinite(b.max.y))) {
        wide_.push_back(i);
        continue;
      }
      gridded.push_back(i);
      low_ = {std::fmin(low_.x, b.min.x), std::fmin(low_.y, b.min.y)};
      high_ = {std::fmax(high_.x, b.max.x), std::fmax(high_.y, b.max.y)};
    }
    sides_ = kavrin_geom::grid::sides(high_.x - low_.x, high_.y - low_.y, gridded.size(), max_side);
    step_ = {kavrin_geom::grid::cell_step(low_.x, high_.x, sides_.x),
             kavrin_geom::grid::cell_step(low_.y, high_.y, sides_.y)};
    // Count per cell, then fill one flat list cell after cell.
    starts_.assign(sides_.x * sides_.y + 1, 0);
    const auto each_cell = [&](auto&& visit) {
      for (const std::uint32_t i : gridded) {
        const Box& b = boxes[i];
        const std::size_t i0 = column_x(b.min.x), i1 = column_x(b.max.x);
        const std::size_t j0 = column_y(b.min.y), j1 = column_y(b.max.y);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > max_cells_per_box) {
          visit(i, nowhere);
          continue;
        }
        for (std::size_t ci = i0; ci <= i1; ++ci)
          for (std::size_t cj = j0; cj <= j1; ++cj) visit(i, ci * sides_.y + cj);
      }
    };
    each_cell([&](std::uint32_t, std::size_t cell) {
      if (cell != nowhere) ++starts_[cell + 1];
    });
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    ids_.resize(starts_.back());
    std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
    each_cell([&](std::uint32_t i, std::size_t cell) {
      if (cell != nowhere)
        ids_[filled[cell]++] = i;
      else
        wide_.push_back(i);
    });
  }

  // Calls f(i) for every box i that holds p (edges included), in no particular order.
  template <class F>
  void visit(Point p, F&& f) const {
    const Box query{p, p};
    if (p.x >= low_.x && p.x <= high_.x && p.y >= low_.y && p.y <= high_.y) {
      const std::size_t cell = column_x(p.x) * sides_.y + column_y(p.y);
      for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k)
        if (overlap(boxes_[ids_[k]], query)) f(std::size_t(ids_[k]));
    }
    for (const std::uint32_t i : wide_)
      if (overlap(boxes_[i], query)) f(std::size_t(i));
  }

 private:
  static constexpr std::size_t max_side = 1 << 12;
  static constexpr std::size_t max_cells_per_box = 16;
  static constexpr std::size_t nowhere = SIZE_MAX;

  std::size_t column_x(double x) const { return kavrin_geom::grid::column(x, low_.x, step_.x, sides_.x); }
  std::size_t column_y(double y) const { return kavrin_geom::grid::column(y, low_.y, step_.y, sides_.y); }

  std::span<const Box> boxes_;
  Point low_{INFINITY, INFINITY};
  Point high_{-INFINITY, -INFINITY};
  kavrin_geom::grid::Sides sides_;
  Point step_{1, 1};
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> ids_;   // the boxes of each cell, cell after cell
  std::vector<std::uint32_t> wide_;  // tried for every query
};

}  // namespace kavrin_inspect::contours
