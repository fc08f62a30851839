#include <limits>
#include <numeric>

#include "../geometry.hpp"
#include "build.hpp"
#include "point_grid.hpp"

namespace kavrin_inspect::contours {
namespace {

// Union-find whose roots are the smallest index of their set: a parent is never above its child.
class Clusters {
 public:
  explicit Clusters(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), Index32{0}); }
  Index32 root(Index32 i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void join(Index32 a, Index32 b) {
    const Index32 ra = root(a);
    const Index32 rb = root(b);
    if (ra < rb) parent_[rb] = ra;
    if (rb < ra) parent_[ra] = rb;
  }
  // The root of every index, in the parents' place: in ascending order the parent's entry already
  // holds its root, so one step reaches it.
  std::vector<Index32> take_roots() {
    for (Index32& p : parent_) p = parent_[p];
    return std::move(parent_);
  }

 private:
  std::vector<Index32> parent_;
};

}  // namespace

std::vector<Index32> join_ends(const SegList& segs, double tolerance) {
  const std::size_t n = 2 * segs.size();
  if (n > std::numeric_limits<Index32>::max()) kavrin_model::fatal("join_ends: more points than a node number holds");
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
  constexpr std::size_t ahead = 16;  // points whose cells are fetched before they are needed
  for (std::size_t i = 0; i < n; ++i) {
    if (i + ahead < n) grid.fetch(point_of(segs, i + ahead));
    const auto node = static_cast<Index32>(i);
    if (on_previous(i)) {
      clusters.join(node, node - 1);
      continue;
    }
    const Point p = point_of(segs, i);
    grid.visit_near(p, [&](std::size_t j) {
      if (distance(p, point_of(segs, j)) <= tolerance) clusters.join(node, static_cast<Index32>(j));
    });
    grid.insert(p, i);
  }
  return clusters.take_roots();
}

}  // namespace kavrin_inspect::contours
