#include "point_grid.hpp"

#include <cmath>

namespace kavrin_compare {
namespace {

// Cell numbers stay well inside the exact integers of a double.
constexpr double max_cell = 0x1p50;

}  // namespace

PointGrid::PointGrid(double reach) {
  const double size = 2 * reach;
  cells_ = std::isfinite(size);
  size_ = size > 0 && cells_ ? size : 1;
}

bool PointGrid::cell_of(kavrin_geom::Point key, Cell& cell) const {
  const double i = std::floor(key.x / size_);
  const double j = std::floor(key.y / size_);
  if (!cells_ || !(std::fabs(i) < max_cell && std::fabs(j) < max_cell)) return false;
  cell = {static_cast<std::int64_t>(i), static_cast<std::int64_t>(j)};
  return true;
}

void PointGrid::insert(kavrin_geom::Point key, std::uint32_t id) {
  all_.push_back(id);
  Cell cell;
  if (cell_of(key, cell))
    grid_[cell].push_back(id);
  else
    loose_.push_back(id);
}

void PointGrid::near(kavrin_geom::Point key, std::vector<std::uint32_t>& out) const {
  Cell cell;
  if (!cell_of(key, cell)) {
    out.insert(out.end(), all_.begin(), all_.end());
    return;
  }
  for (std::int64_t di = -1; di <= 1; ++di)
    for (std::int64_t dj = -1; dj <= 1; ++dj) {
      const auto found = grid_.find(Cell{cell.i + di, cell.j + dj});
      if (found != grid_.end()) out.insert(out.end(), found->second.begin(), found->second.end());
    }
  out.insert(out.end(), loose_.begin(), loose_.end());
}

}  // namespace kavrin_compare
