#pragma once
// A static R-tree (sort-tile-recursive packing) over boxes: finds every box that meets a query box.
// Boxes far larger than most (a plate's outline among its holes) sit in a tree of their own, so
// that they do not widen the nodes every query walks.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "kavrin_inspect/issue.hpp"

namespace kavrin_inspect::contours {

inline bool overlap(const Box& a, const Box& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// The box widened on every side.
inline Box widened(Box b, double margin) {
  return {{b.min.x - margin, b.min.y - margin}, {b.max.x + margin, b.max.y + margin}};
}

class BoxIndex {
 public:
  explicit BoxIndex(std::span<const Box> boxes);

  // Calls f(i) for every box i that meets the query, in no particular order.
  template <class F>
  void visit(const Box& query, F&& f) const {
    if (large_) large_->visit(query, f);
    if (levels_.empty()) return;
    std::vector<std::pair<std::size_t, std::size_t>>& stack = stack_;
    stack.clear();
    // Only nodes that meet the query are stacked.
    const std::size_t top = levels_.size() - 1;
    for (std::size_t i = 0; i < levels_[top].size(); ++i)
      if (overlap(levels_[top][i].box, query)) stack.push_back({top, i});
    while (!stack.empty()) {
      const auto [level, i] = stack.back();
      stack.pop_back();
      const Node& node = levels_[level][i];
      const std::size_t end = node.first + node.count;
      if (level > 0) {
        const std::vector<Node>& below = levels_[level - 1];
        for (std::size_t c = node.first; c < end; ++c)
          if (overlap(below[c].box, query)) stack.push_back({level - 1, c});
      } else {
        for (std::size_t c = node.first; c < end; ++c)
          if (overlap(boxes_[c], query)) f(ids_[c]);
      }
    }
  }

 private:
  // The boxes with the caller's index of each.
  BoxIndex(std::span<const Box> boxes, std::vector<std::size_t> ids);

  struct Node {
    Box box;
    std::size_t first;
    std::size_t count;
  };
  std::vector<Box> boxes_;       // in leaf order
  std::vector<std::size_t> ids_;  // the caller's index of each
  std::vector<std::vector<Node>> levels_;  // leaves first, the root level last
  std::unique_ptr<BoxIndex> large_;
  mutable std::vector<std::pair<std::size_t, std::size_t>> stack_;
};

}  // namespace kavrin_inspect::contours
