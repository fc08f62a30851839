#include "kavrin_engine/drawing_changes/comparisons.hpp"

namespace kavrin_engine {

kavrin_compare::Comparison Comparisons::compare(const Loaded::Read& a, const Loaded::Read& b) const {
  return kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, tolerances_);
}

const kavrin_compare::Comparison& Comparisons::of(const Loaded::Read& a, const Loaded::Read& b) {
  const Pair pair{a.identity(), b.identity()};
  if (const auto found = kept_.find(pair); found != kept_.end()) return found->second;
  if (!make_room(a, b)) return last_ = compare(a, b);
  return kept_.emplace(pair, compare(a, b)).first->second;
}

bool Comparisons::make_room(const Loaded::Read& a, const Loaded::Read& b) {
  const std::size_t size = contours(a, b);
  if (size < worth_keeping || kept_contours_ + size > most_kept) return false;
  if (a.released || b.released) return false;
  if (kept_.contains(Pair{a.identity(), b.identity()})) return false;
  kept_contours_ += size;
  return true;
}

void Comparisons::keep(const Loaded::Read& a, const Loaded::Read& b,
                       kavrin_compare::Comparison comparison) {
  kept_.emplace(Pair{a.identity(), b.identity()}, std::move(comparison));
}

kavrin_compare::Comparison Comparisons::take(const Loaded::Read& a, const Loaded::Read& b) {
  const auto found = kept_.find(Pair{a.identity(), b.identity()});
  if (found == kept_.end()) return compare(a, b);
  kavrin_compare::Comparison out = std::move(found->second);
  kept_contours_ -= contours(a, b);
  kept_.erase(found);
  return out;
}

}  // namespace kavrin_engine
