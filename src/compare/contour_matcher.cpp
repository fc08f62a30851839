/*
 * Pairs the contours of one side with those of the other, both given as lists of primitives. The
 * constructor sorts the second side's lists into buckets by their counts of primitive kinds, each
 * bucket a grid over the lower corners of the lists' key boxes, and gives long lists an index of
 * their own. A search then narrows by kinds, by key box and by lists still free before it pairs
 * primitives one by one. What has been taken lives in a Pass, so the matcher itself stays
 * unchanged while it is asked.
 */
#include "contour_matcher.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kavrin_compare/measures.hpp"
#include "kavrin_geom/numeric.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

// Lists longer than this pair their primitives through an index instead of a plain search.
constexpr std::size_t indexed_prims = 16;

// Corners of a box without a usable key: no key points at all, or one that is not finite.
constexpr Point no_key{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};

// The kind of a primitive, chains apart by their point counts.
std::uint64_t prim_key(const Prim& prim) {
  const auto* chain = std::get_if<Prim::Curve>(&prim.variant);
  // The kind sits in the low two bits and the point count above them: a chain of five points gives
  // 3 + 20 = 23, a circle 2.
  return prim.variant.index() + (chain ? std::uint64_t(chain->points.size()) << 2 : 0);
}

}  // namespace

// Equal kinds mean equally many primitives, which pair_prims relies on. Chains count by their
// total of points, so chains of 3 and 5 points share a bucket with two of 4; the pairing of
// primitives has to tell them apart.
ContourMatcher::Kinds ContourMatcher::kinds_of(const PrimList& list) {
  Kinds kinds;
  for (const Prim& prim : list) {
    switch (prim.variant.index()) {
      case 0: ++kinds.lines; break;
      case 1: ++kinds.arcs; break;
      case 2: ++kinds.circles; break;
      default:
        ++kinds.chains;
        kinds.chain_points += std::get<Prim::Curve>(prim.variant).points.size();
    }
  }
  return kinds;
}

namespace {

// Takes the key points of primitives into a key box being made.
struct KeyBoxMaker {
  kavrin_inspect::Box box = empty_box();
  bool any = false;
  // Must be tracked apart from the box: std::min and std::max keep the old value when the new one
  // is NaN, so such a point would leave no trace in the corners.
  bool all_finite = true;
  void add(const Prim& prim) {
    for_each_key_point(prim, [&](Point p) {
      any = true;
      all_finite = all_finite && finite(p);
      box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
      box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
    });
  }
  kavrin_inspect::Box made() const { return any && all_finite ? box : kavrin_inspect::Box{no_key, no_key}; }
};

}  // namespace

ContourMatcher::KeyBox ContourMatcher::key_box(const PrimList& prims) {
  KeyBoxMaker m;
  for (const Prim& prim : prims) m.add(prim);
  return {m.made()};
}

ContourMatcher::KeyBox ContourMatcher::key_box(const Prim& prim) {
  KeyBoxMaker m;
  m.add(prim);
  return {m.made()};
}

// A box can only rule a pair out. An unknown one therefore passes, and the primitives decide. With
// a tolerance of 0.01 the reach is 0.02: sides 0.015 apart pass, sides 0.03 apart do not.
bool ContourMatcher::within_reach(const KeyBox& a, const KeyBox& b, double reach) {
  if (!a.known() || !b.known()) return true;
  return std::fabs(a.box.min.x - b.box.min.x) <= reach && std::fabs(a.box.min.y - b.box.min.y) <= reach &&
         std::fabs(a.box.max.x - b.box.max.x) <= reach && std::fabs(a.box.max.y - b.box.max.y) <= reach;
}

void ContourMatcher::near(const PointGrid& grid, const KeyBox& box, std::vector<std::uint32_t>& out) {
  out.clear();
  grid.near(box.box.min, out);
  // Ascending order makes the lowest free number win, whatever order the grid gives its finds in.
  std::sort(out.begin(), out.end());
}

ContourMatcher::ContourMatcher(PrimLists second, double tolerance)
    : second_(second), tolerance_(tolerance), reach_(2 * tolerance), prim_index_(second.size(), unindexed) {
  boxes_.reserve(second.size());
  // Each bucket sized for its lists at once.
  std::vector<Kinds> kinds;
  kinds.reserve(second.size());
  std::map<Kinds, std::size_t> counts;
  for (const auto& list : second) ++counts[kinds.emplace_back(kinds_of(list))];
  for (const auto& [k, count] : counts) buckets_.try_emplace(k, reach_).first->second.reserve(count);
  // All boxes are made before the first insert, because the loop below already reads the key of a
  // list 16 places ahead.
  for (const auto& list : second) boxes_.push_back(key_box(list));
  // The slot of a list some lists ahead is asked for before each insert.
  constexpr std::size_t ahead = 16;
  const auto key = [&](std::size_t i) { return boxes_[i].box.min; };
  for (std::size_t i = 0; i < second.size(); ++i) {
    const auto& list = second[i];
    if (i + ahead < second.size()) buckets_.find(kinds[i + ahead])->second.fetch(key(i + ahead));
    buckets_.find(kinds[i])->second.insert(key(i), std::uint32_t(i));
    if (list.size() <= indexed_prims) continue;
    // Taken before the new entry is added, so it is that entry's position. Shorter lists keep the
    // unindexed mark.
    prim_index_[i] = std::uint32_t(prim_indexes_.size());
    PrimIndex& index = prim_indexes_.emplace_back();
    std::uint32_t j = 0;
    for (const Prim& prim : list) {
      index.boxes.push_back(key_box(prim));
      auto prims = index.buckets.try_emplace(prim_key(prim), reach_).first;
      // The number stored is the primitive's position in its list, which is also its place in
      // index.boxes.
      prims->second.insert(index.boxes.back().box.min, j++);
    }
  }
}

// Gives each primitive of the first list a partner of its own and returns the largest distance, or
// nothing as soon as one finds none: distances 0.002 and 0.006 give 0.006. Callers must have
// checked that the kinds are equal; only then does a full pairing leave no partner over.
std::optional<double> ContourMatcher::pair_prims(const PrimList& first, std::size_t second,
                                                 std::vector<char>& used,
                                                 std::vector<std::uint32_t>& found) const {
  const auto& partners = second_[second];
  used.assign(partners.size(), 0);
  double largest = 0;
  Prim partner;
  const auto take = [&](const Prim& prim, std::size_t j) {
    if (used[j]) return false;
    const double d = prim_distance(prim, partners.read(j, partner));
    // Written as a negation so that a NaN distance is refused too.
    if (!(d <= tolerance_)) return false;
    used[j] = 1;
    largest = kavrin_geom::max_skip_nan(largest, d);
    return true;
  };
  const PrimIndex* index = prim_index_[second] == unindexed ? nullptr : &prim_indexes_[prim_index_[second]];
  // Everything before this position is used. Lists in the same order thus find each partner at the
  // first try instead of walking over the used ones again.
  std::size_t first_free = 0;
  for (const Prim& prim : first) {
    bool fitted = false;
    if (!index) {
      while (first_free < partners.size() && used[first_free]) ++first_free;
      for (std::size_t j = first_free; j < partners.size() && !fitted; ++j) fitted = take(prim, j);
    } else {
      const auto bucket = index->buckets.find(prim_key(prim));
      // No partner has this kind and point count, so the whole list fails.
      if (bucket == index->buckets.end()) return std::nullopt;
      const KeyBox box = key_box(prim);
      near(bucket->second, box, found);
      for (std::size_t k = 0; k < found.size() && !fitted; ++k)
        fitted = within_reach(box, index->boxes[found[k]], reach_) && take(prim, found[k]);
    }
    if (!fitted) return std::nullopt;
  }
  return largest;
}

std::optional<std::pair<std::size_t, double>> ContourMatcher::match_next(
    const PrimList& list, Pass& pass) const {
  const auto bucket = buckets_.find(kinds_of(list));
  if (bucket == buckets_.end()) return std::nullopt;
  const KeyBox box = key_box(list);
  near(bucket->second, box, pass.lists_);
  for (const std::uint32_t j : pass.lists_) {
    if (pass.taken_[j] || !within_reach(box, boxes_[j], reach_)) continue;
    if (const auto d = pair_prims(list, j, pass.used_, pass.prims_)) {
      // Marked only once all primitives have paired; a list that was tried in vain stays free for
      // later ones.
      pass.taken_[j] = 1;
      return std::pair<std::size_t, double>(j, *d);
    }
  }
  return std::nullopt;
}

// A quick test without a matcher: false rules a pair out, true promises none, since two primitives
// may count the same partner here.
bool ContourMatcher::may_pair(const PrimList& list, PrimLists second, double tolerance) {
  // A long list is not searched for: without the index, that would take the square of its length.
  if (list.size() > indexed_prims) return true;
  // A pair has the list's kinds, key boxes within the matcher's reach and, for each primitive of
  // the list, a partner of its own within the tolerance.
  const Kinds kinds = kinds_of(list);
  const KeyBox box = key_box(list);
  return std::any_of(second.begin(), second.end(), [&](const PrimList& partners) {
    // The reach must stay the constructor's, or pairs that the matcher finds could be denied here.
    return kinds_of(partners) == kinds && within_reach(box, key_box(partners), 2 * tolerance) &&
           std::all_of(list.begin(), list.end(), [&](const Prim& prim) {
             return std::any_of(partners.begin(), partners.end(),
                                [&](const Prim& partner) { return prim_distance(prim, partner) <= tolerance; });
           });
  });
}

// Earlier lists choose first: of two equal lists with one partner between them, the first gets it
// and the second is missing from the result. Each call starts with nothing taken.
std::vector<ContourMatch> ContourMatcher::match(PrimLists first) const {
  std::vector<ContourMatch> out;
  Pass pass(second_.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    if (const auto found = match_next(first[i], pass)) out.push_back({i, found->first, found->second});
  return out;
}

}  // namespace kavrin_compare
