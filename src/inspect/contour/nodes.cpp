#include <limits>
#include <numeric>

#include "../geometry.hpp"
#include "build.hpp"
#include "point_grid.hpp"

namespace kavrin_inspect::contours {
namespace {

// Union-find whose roots are the smallest index of their set.
template <class Node>
class Clusters {
 public:
  explicit Clusters(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), Node{0}); }
  Node root(Node i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void join(Node a, Node b) {
    const Node ra = root(a);
    const Node rb = root(b);
    if (ra < rb) parent_[rb] = ra;
    if (rb < ra) parent_[ra] = rb;
  }

 private:
  std::vector<Node> parent_;
};

}  // namespace

template <class Node>
std::vector<Node> join_ends(std::span<const Seg> segs, double tolerance) {
  const std::size_t n = 2 * segs.size();
  if (n > std::numeric_limits<Node>::max()) kavrin_model::fatal("join_ends: more points than a node number holds");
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
  Clusters<Node> clusters(n);
  PointGrid grid(tolerance);
  grid.reserve(placed);
  for (std::size_t i = 0; i < n; ++i) {
    const auto node = static_cast<Node>(i);
    if (on_previous(i)) {
      clusters.join(node, node - 1);
      continue;
    }
    const Point p = point_of(segs, i);
    grid.visit_near(p, [&](std::size_t j) {
      if (distance(p, point_of(segs, j)) <= tolerance) clusters.join(node, static_cast<Node>(j));
    });
    grid.insert(p, i);
  }
  std::vector<Node> nodes(n);
  for (std::size_t i = 0; i < n; ++i) nodes[i] = clusters.root(static_cast<Node>(i));
  return nodes;
}

template std::vector<std::size_t> join_ends(std::span<const Seg>, double);
template std::vector<Index32> join_ends(std::span<const Seg>, double);

}  // namespace kavrin_inspect::contours
