#include "box_index.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kavrin_inspect::contours {
namespace {

constexpr std::size_t fan_out = 16;
// A box whose larger side exceeds this many times the median one goes to the tree of large boxes.
constexpr double large_factor = 8;

double larger_side(const Box& b) { return std::fmax(b.max.x - b.min.x, b.max.y - b.min.y); }

double centre(double lo, double hi) {
  const double c = lo * 0.5 + hi * 0.5;
  return std::isnan(c) ? 0 : c;
}

Box joined(const Box& a, const Box& b) {
  return {{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)},
          {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)}};
}

std::vector<std::size_t> counted(std::size_t n) {
  std::vector<std::size_t> out(n);
  std::iota(out.begin(), out.end(), 0);
  return out;
}

}  // namespace

BoxIndex::BoxIndex(std::span<const Box> boxes) : BoxIndex(boxes, counted(boxes.size())) {}

BoxIndex::BoxIndex(std::span<const Box> boxes, std::vector<std::size_t> ids) {
  if (boxes.empty()) return;
  // Places in `boxes` of the boxes this tree keeps.
  std::vector<std::size_t> kept = counted(boxes.size());
  if (boxes.size() > fan_out) {
    std::vector<double> sides;
    sides.reserve(boxes.size());
    for (const Box& b : boxes) sides.push_back(larger_side(b));
    const auto middle = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2);
    std::nth_element(sides.begin(), middle, sides.end(), [](double x, double y) {
      return std::isnan(y) ? !std::isnan(x) : x < y;
    });
    // Half the boxes at least stay, so the tree of large ones is always smaller.
    const double median = *middle;
    std::vector<Box> large;
    std::vector<std::size_t> large_ids;
    std::erase_if(kept, [&](std::size_t i) {
      if (!(median > 0 && larger_side(boxes[i]) > large_factor * median)) return false;
      large.push_back(boxes[i]);
      large_ids.push_back(ids[i]);
      return true;
    });
    if (!large.empty()) large_.reset(new BoxIndex(large, std::move(large_ids)));
  }
  const std::size_t n = kept.size();
  ids_ = std::move(kept);
  // Vertical slices by the centres' x, each sorted by the centres' y.
  std::vector<kavrin_geom::Point> centres(boxes.size());
  for (const std::size_t i : ids_)
    centres[i] = {centre(boxes[i].min.x, boxes[i].max.x), centre(boxes[i].min.y, boxes[i].max.y)};
  const auto by_x = [&](std::size_t a, std::size_t b) { return centres[a].x < centres[b].x; };
  const auto by_y = [&](std::size_t a, std::size_t b) { return centres[a].y < centres[b].y; };
  std::sort(ids_.begin(), ids_.end(), by_x);
  const std::size_t leaves = (n + fan_out - 1) / fan_out;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
  const std::size_t slice = slices * fan_out;
  for (std::size_t from = 0; from < n; from += slice)
    std::sort(ids_.begin() + static_cast<std::ptrdiff_t>(from),
              ids_.begin() + static_cast<std::ptrdiff_t>(std::min(n, from + slice)), by_y);
  boxes_.reserve(n);
  for (std::size_t& id : ids_) {
    boxes_.push_back(boxes[id]);
    id = ids[id];
  }

  // Each level groups consecutive entries of the one below.
  std::vector<Box> below = boxes_;
  while (true) {
    std::vector<Node> level;
    for (std::size_t from = 0; from < below.size(); from += fan_out) {
      const std::size_t count = std::min(fan_out, below.size() - from);
      Box box = below[from];
      for (std::size_t k = 1; k < count; ++k) box = joined(box, below[from + k]);
      level.push_back({box, from, count});
    }
    below.clear();
    for (const Node& node : level) below.push_back(node.box);
    levels_.push_back(std::move(level));
    if (levels_.back().size() <= fan_out) break;
  }
}

}  // namespace kavrin_inspect::contours
