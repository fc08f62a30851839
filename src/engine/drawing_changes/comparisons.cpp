#include "kavrin_engine/drawing_changes/comparisons.hpp"

namespace kavrin_engine {

kavrin_compare::Comparison Comparisons::compare(const Loaded::Read& a, const Loaded::Read& b) const {
  return kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, tolerances_);
}

const kavrin_compare::Comparison& Comparisons::of(const Loaded::Read& a, const Loaded::Read& b) {
  const Pair pair{a.identity(), b.identity()};
  if (const auto found = kept_.find(pair); found != kept_.end()) return found->second;
  const std::size_t size = contours(a, b);
  if (size < worth_keeping || kept_contours_ + size > most_kept) return last_ = compare(a, b);
  kept_contours_ += size;
  return kept_.emplace(pair, compare(a, b)).first->second;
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
