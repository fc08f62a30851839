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
  // An end where its segment starts (a circle's) joins just what the start joins: joined with
  // the start, it needs neither a search nor a place in the grid.
  const auto on_start = [&](const Seg& s) {
    return s.end.x == s.start.x && s.end.y == s.start.y && distance(s.end, s.start) <= tolerance;
  };
  std::size_t placed = n;
  for (const Seg& s : segs) placed -= on_start(s);
  Clusters clusters(n);
  PointGrid grid(tolerance);
  grid.reserve(placed);
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 2 == 1 && on_start(segs[i / 2])) {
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
