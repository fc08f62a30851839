#pragma once
// The contour matcher over a fixed second side, for laying many placements of one first side onto
// it. Exact prefilters (same primitive kinds, boxes of the deciding points within the tolerance)
// skip only lists and primitives that cannot match, and what is left is tried in list order, so
// the first fit stays the one a plain search would take.

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "kavrin_compare/registration.hpp"
#include "kavrin_inspect/issue.hpp"
#include "point_grid.hpp"

namespace kavrin_compare {

class ContourMatcher {
 public:
  ContourMatcher(PrimLists second, double tolerance);
  std::vector<ContourMatch> match(PrimLists first) const;

  // One run of the matcher, list by list: the second side's lists taken so far and the buffers
  // that the run reuses.
  class Pass {
   public:
    // For a matcher over `lists` lists.
    explicit Pass(std::size_t lists) : taken_(lists, 0) {}
    // Frees every list for the next run.
    void restart() { std::fill(taken_.begin(), taken_.end(), char{0}); }
    // Whether the run so far took the second side's list j.
    bool taken(std::size_t j) const { return taken_[j] != 0; }

   private:
    friend class ContourMatcher;
    std::vector<char> taken_;
    std::vector<std::uint32_t> lists_;
    std::vector<std::uint32_t> prims_;
    std::vector<char> used_;
  };
  // The next first-side list of a pass: the second-side list it takes with the distance of the
  // pair, or nothing when no free list matches it.
  std::optional<std::pair<std::size_t, double>> match_next(const PrimList& list,
                                                          Pass& pass) const;
  // False only when no list of `second` can match the list, whatever the pass took: none has its
  // kinds with a partner within the tolerance for each of its primitives. A plain search, without
  // the matcher's index, made only for a short list (a long one may always pair).
  static bool may_pair(const PrimList& list, PrimLists second, double tolerance);

 private:
  // How many primitives of each kind a list holds (chains with their points).
  struct Kinds {
    std::uint64_t lines = 0, arcs = 0, circles = 0, chains = 0, chain_points = 0;
    auto operator<=>(const Kinds&) const = default;
  };
  // The box of the points that decide the primitive distance; unknown, with a low corner that is
  // not a number, when there are none or one is not finite (a NaN is passed over by the distance,
  // so no box can bound it).
  struct KeyBox {
    kavrin_inspect::Box box;
    bool known() const { return !std::isnan(box.min.x); }
  };
  // The primitives of one long list by kind (and chain length), each found by the low corner of
  // its key box.
  struct PrimIndex {
    std::map<std::uint64_t, PointGrid> buckets;
    std::vector<KeyBox> boxes;
  };

  static Kinds kinds_of(const PrimList& list);
  static KeyBox key_box(const PrimList& prims);
  static KeyBox key_box(const Prim& prim);
  static bool within_reach(const KeyBox& a, const KeyBox& b, double reach);
  // The ids of a grid that may lie within reach of the box, ascending.
  static void near(const PointGrid& grid, const KeyBox& box, std::vector<std::uint32_t>& out);
  std::optional<double> pair_prims(const PrimList& first, std::size_t second,
                                   std::vector<char>& used, std::vector<std::uint32_t>& found) const;

  PrimLists second_;
  double tolerance_;
  double reach_;  // the key boxes of a matching pair differ by at most this in each coordinate
  std::map<Kinds, PointGrid> buckets_;  // the lists by kinds, found by the low corner of their key boxes
  std::vector<KeyBox> boxes_;
  // The indexes of the lists worth indexing, and where each list's index stands (none if it has none).
  static constexpr std::uint32_t unindexed = 0xffffffffu;
  std::vector<PrimIndex> prim_indexes_;
  std::vector<std::uint32_t> prim_index_;
};

}  // namespace kavrin_compare
