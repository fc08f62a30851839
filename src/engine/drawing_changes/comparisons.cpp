/*
 * Makes comparisons of drawing pairs ahead of time and hands each one out once. keep_only drops
 * the pairs no longer wanted, reserves room for new ones, compares them through the runner and
 * stores the results; take moves a stored result out or compares on the spot. Both keep
 * kept_contours_ equal to the contours of the stored entries, which bounds how much is held.
 */
#include "kavrin_engine/drawing_changes/comparisons.hpp"

#include <set>
#include <vector>

namespace kavrin_engine {

kavrin_compare::Comparison Comparisons::compare(const Loaded::Read& a, const Loaded::Read& b) const {
  return kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, tolerances_);
}

bool Comparisons::make_room(const Loaded::Read& a, const Loaded::Read& b) {
  const std::size_t size = contours(a, b);
  if (size < worth_keeping || kept_contours_ + size > most_kept) return false;
  if (a.released || b.released) return false;
  if (holds(a, b)) return false;
  // The room is taken before the comparison exists, so that later pairs of the same round see it.
  // A caller that gets true must follow with keep, which does not count again.
  kept_contours_ += size;
  return true;
}

void Comparisons::keep(const Loaded::Read& a, const Loaded::Read& b,
                       kavrin_compare::Comparison comparison) {
  kept_.emplace(Pair{a.identity(), b.identity()}, Kept{std::move(comparison), contours(a, b)});
}

void Comparisons::keep_only(std::span<const Reads> pairs, const Runner& runner) {
  std::set<Pair> wanted;
  for (const auto& [a, b] : pairs) wanted.emplace(a->identity(), b->identity());
  std::erase_if(kept_, [&](const auto& entry) {
    const bool unwanted = !wanted.contains(entry.first);
    if (unwanted) kept_contours_ -= entry.second.contours;
    return unwanted;
  });
  std::vector<Reads> made;
  for (const Reads& pair : pairs) {
    const auto [a, b] = pair;
    // Erasing from wanted makes a pair that is listed twice count once. make_room comes last
    // because it changes the counter when it succeeds.
    if (wanted.erase(Pair{a->identity(), b->identity()}) && make_room(*a, *b)) made.push_back(pair);
  }
  // The slots exist before the runner starts, and each call writes only its own; kept_ is changed
  // after the runner returns.
  std::vector<kavrin_compare::Comparison> comparisons(made.size());
  runner(made.size(), [&](std::size_t k) {
    comparisons[k] = compare(*made[k].first, *made[k].second);
  });
  for (std::size_t k = 0; k < made.size(); ++k) {
    keep(*made[k].first, *made[k].second, std::move(comparisons[k]));
  }
}

kavrin_compare::Comparison Comparisons::take(const Loaded::Read& a, const Loaded::Read& b) {
  const auto found = kept_.find(Pair{a.identity(), b.identity()});
  if (found == kept_.end()) return compare(a, b);
  // The result is moved out and the entry removed, so a second take of the same pair compares
  // anew.
  kavrin_compare::Comparison out = std::move(found->second.comparison);
  kept_contours_ -= found->second.contours;
  kept_.erase(found);
  return out;
}

}  // namespace kavrin_engine
