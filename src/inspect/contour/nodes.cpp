#include <numeric>

#include "../geometry.hpp"
#include "build.hpp"
#include "point_grid.hpp"

namespace kavrin_inspect::contours {
namespace {

// Union-find whose roots are the smallest index of their set.
class Clusters {
 public:
  explicit Clusters(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  std::size_t root(std::size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void join(std::size_t a, std::size_t b) {
    const std::size_t ra = root(a);
    const std::size_t rb = root(b);
    if (ra < rb) parent_[rb] = ra;
    if (rb < ra) parent_[ra] = rb;
  }

 private:
  std::vector<std::size_t> parent_;
};

}  // namespace

std::vector<std::size_t> join_ends(std::span<const Seg> segs, double tolerance) {
  const std::size_t n = 2 * segs.size();
  // A point exactly where the one before it lies (a circle's end; a segment's start at the end of
  // the segment before it) joins just what that one joins: joined with it, it needs neither a
  // search nor a place in the grid.
  const auto on_previous = [&](std::size_t i) {
    if (i == 0) return false;
    const Point p = point_of(segs, i);
    const Point q = point_of(segs, i - 1);
    return p.x == q.x && p.y == q.y && distance(p, q) <= tolerance;
  };
  std::size_t placed = n;
  for (std::size_t i = 0; i < n; ++i) placed -= on_previous(i);
  Clusters clusters(n);
  PointGrid grid(tolerance);
  grid.reserve(placed);
  for (std::size_t i = 0; i < n; ++i) {
    if (on_previous(i)) {
      clusters.join(i, i - 1);
      continue;
    }
    const Point p = point_of(segs, i);
    grid.visit_near(p, [&](std::size_t j) {
      if (distance(p, point_of(segs, j)) <= tolerance) clusters.join(i, j);
    });
    grid.insert(p, i);
  }
  std::vector<std::size_t> nodes(n);
  for (std::size_t i = 0; i < n; ++i) nodes[i] = clusters.root(i);
  return nodes;
}

}  // namespace kavrin_inspect::contours
