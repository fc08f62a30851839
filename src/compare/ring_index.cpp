/*
 * Sorts points into the cells of a uniform grid and answers ring queries from it. The constructor
 * measures the extent, picks a cell size, then packs the ids cell by cell into one array, with a
 * tight box around the points of each cell. A query walks the rows the ring can reach, works out
 * the span of columns in each, and drops cells whose box lies wholly outside the ring. Each
 * rounding is taken towards visiting more, so a point is not lost at an edge.
 */
#include "ring_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t most_cells_per_axis = 1 << 12;
// Relative margin on the ring against the rounding of squared distances.
constexpr double ring_margin = 1e-9;

// The squared distances from p to the nearest and the farthest point of the box.
double nearest2(kavrin_geom::Point p, const kavrin_inspect::Box& b) {
  // An axis on which p lies between the box's sides adds 0, so a point inside the box is at
  // distance 0.
  const double dx = std::max({b.min.x - p.x, 0.0, p.x - b.max.x});
  const double dy = std::max({b.min.y - p.y, 0.0, p.y - b.max.y});
  return dx * dx + dy * dy;
}
double farthest2(kavrin_geom::Point p, const kavrin_inspect::Box& b) {
  const double dx = std::max(std::fabs(p.x - b.min.x), std::fabs(p.x - b.max.x));
  const double dy = std::max(std::fabs(p.y - b.min.y), std::fabs(p.y - b.max.y));
  return dx * dx + dy * dy;
}

}  // namespace

RingIndex::RingIndex(std::span<const kavrin_geom::Point> points) : all_(points.size()) {
  // Starts inside out, so the first finite point sets both corners.
  extent_ = {{infinity, infinity}, {-infinity, -infinity}};
  std::size_t finite_count = 0;
  for (const kavrin_geom::Point& p : points) {
    if (!finite(p)) continue;
    ++finite_count;
    extent_.min = {std::min(extent_.min.x, p.x), std::min(extent_.min.y, p.y)};
    extent_.max = {std::max(extent_.max.x, p.x), std::max(extent_.max.y, p.y)};
  }
  if (finite_count > 0) {
    const double w = extent_.max.x - extent_.min.x, h = extent_.max.y - extent_.min.y;
    // Aims at two points per cell: 200 points over 10 x 10 give 100 cells of side 1. Points on one
    // axis-parallel line share out its length instead.
    const double cells = std::max(1.0, double(finite_count) / 2);
    double size = w > 0 && h > 0 ? std::sqrt(w * h / cells) : std::max(w, h) / cells;
    // Keeps a long, thin extent from needing more than 4096 cells along an axis.
    size = std::max({size, w / double(most_cells_per_axis), h / double(most_cells_per_axis)});
    cell_ = size > 0 && std::isfinite(size) ? size : 1;
    columns_ = std::min<std::int64_t>(std::int64_t(w / cell_) + 1, most_cells_per_axis);
    rows_ = std::min<std::int64_t>(std::int64_t(h / cell_) + 1, most_cells_per_axis);
  }
  const std::size_t cell_count = std::size_t(columns_ * rows_);
  starts_.assign(cell_count + 1, 0);
  boxes_.assign(cell_count, {{infinity, infinity}, {-infinity, -infinity}});
  const auto cell_of = [&](kavrin_geom::Point p) { return std::size_t(row(p.y) * columns_ + column(p.x)); };
  for (std::uint32_t i = 0; i < points.size(); ++i) {
    if (!finite(points[i])) {
      loose_.push_back(i);
      continue;
    }
    const std::size_t c = cell_of(points[i]);
    // Counted one place ahead, so the running sum below turns counts into starts: 2, 0 and 3
    // points give 0, 2, 2, 5.
    ++starts_[c + 1];
    kavrin_inspect::Box& b = boxes_[c];
    b.min = {std::min(b.min.x, points[i].x), std::min(b.min.y, points[i].y)};
    b.max = {std::max(b.max.x, points[i].x), std::max(b.max.y, points[i].y)};
  }
  for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
  ids_.resize(starts_.back());
  // Write positions per cell, copied so that starts_ stays intact while ids are placed.
  std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
  for (std::uint32_t i = 0; i < points.size(); ++i)
    if (finite(points[i])) ids_[filled[cell_of(points[i])]++] = i;
}

// The clamp puts a point on the far edge into the last column.
std::int64_t RingIndex::column(double x) const {
  return std::clamp<std::int64_t>(std::int64_t(std::floor((x - extent_.min.x) / cell_)), 0, columns_ - 1);
}
std::int64_t RingIndex::row(double y) const {
  return std::clamp<std::int64_t>(std::int64_t(std::floor((y - extent_.min.y) / cell_)), 0, rows_ - 1);
}

void RingIndex::ring(kavrin_geom::Point centre, double low2, double high2,
                     std::vector<std::uint32_t>& out) const {
  out.clear();
  const double low = std::sqrt(std::max(low2, 0.0)) * (1 - ring_margin);
  const double high = std::sqrt(high2) * (1 + ring_margin);
  const bool searchable = finite(centre) && std::isfinite(high) && !std::isnan(low);
  // No usable radius or centre: every id is yielded, which is still a valid superset.
  if (!searchable) {
    for (std::uint32_t i = 0; i < all_; ++i) out.push_back(i);
    return;
  }
  if (columns_ > 0 && nearest2(centre, extent_) <= high * high && farthest2(centre, extent_) >= low * low) {
    // Compares as double before converting, because casting an out-of-range double to an integer
    // is undefined.
    const auto clip = [](double v, std::int64_t n) {
      return v < 0 ? std::int64_t{0} : (v >= double(n) ? n - 1 : std::int64_t(v));
    };
    const double first_row = std::floor((centre.y - high - extent_.min.y) / cell_) - 1;
    const double last_row = std::floor((centre.y + high - extent_.min.y) / cell_) + 1;
    if (!(last_row < 0 || first_row >= double(rows_))) {
      const std::int64_t j0 = clip(first_row, rows_), j1 = clip(last_row, rows_);
      const auto visit = [&](std::int64_t j, double from, double to) {
        // Tested before clipping, which would otherwise pull a span beyond the grid onto its edge
        // column.
        if (to < 0 || from >= double(columns_) || from > to) return;
        for (std::int64_t i = clip(from, columns_), i1 = clip(to, columns_); i <= i1; ++i) {
          const std::size_t c = std::size_t(j * columns_ + i);
          if (starts_[c] == starts_[c + 1]) continue;
          if (nearest2(centre, boxes_[c]) > high * high || farthest2(centre, boxes_[c]) < low * low) continue;
          out.insert(out.end(), ids_.begin() + starts_[c], ids_.begin() + starts_[c + 1]);
        }
      };
      for (std::int64_t j = j0; j <= j1; ++j) {
        // The row's band, widened by half a cell against the rounding of the cell numbers.
        const double y0 = extent_.min.y + (double(j) - 0.5) * cell_, y1 = extent_.min.y + (double(j) + 1.5) * cell_;
        const double near_y = std::max({y0 - centre.y, 0.0, centre.y - y1});
        const double far_y = std::max(std::fabs(centre.y - y0), std::fabs(centre.y - y1));
        if (near_y > high) continue;
        // Half the chord at the band's nearest edge: high 5 and near_y 3 give 4. The skip above
        // keeps the root's argument from going negative.
        const double outer = std::sqrt(high * high - near_y * near_y);
        // Taken at the band's farthest edge, so the gap holds for the whole row: low 5 and far_y 4
        // give 3.
        const double inner = far_y < low ? std::sqrt(low * low - far_y * far_y) : 0;
        const auto col = [&](double x) { return std::floor((x - extent_.min.x) / cell_); };
        // A narrow gap is visited as one span, since two spans widened by a column could overlap
        // and yield ids twice.
        if (inner <= 2 * cell_) {
          visit(j, col(centre.x - outer) - 1, col(centre.x + outer) + 1);
        } else {
          // Columns wholly inside the inner circle hold no point of the ring.
          visit(j, col(centre.x - outer) - 1, col(centre.x - inner) + 1);
          visit(j, col(centre.x + inner) - 1, col(centre.x + outer) + 1);
        }
      }
    }
  }
  out.insert(out.end(), loose_.begin(), loose_.end());
  // Cells come row by row and loose ids last, so ascending order has to be restored.
  std::sort(out.begin(), out.end());
}

}  // namespace kavrin_compare
