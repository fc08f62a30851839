/*
 * Sums a result up as a word and an exit status; review is tested first, so an incomplete run
 * never counts as same.
 */
#include "kavrin_cli/main.hpp"

namespace kavrin {

RunOutcome outcome_of(const kavrin_model::contract::RunResult& result) {
  const auto& counts = result.issue_counts;
  if (result.completeness != kavrin_model::contract::Completeness::Complete || counts.review != 0 ||
      !result.unresolved.empty()) {
    return {"review", 2};
  }
  if (counts.modified + counts.added + counts.removed == 0) return {"same", 0};
  return {"changed", 1};
}

}  // namespace kavrin
