/*
 * Looks up a finding's name and rank in tables indexed by its variant's tag, so both tables must
 * keep the order of the alternatives.
 */
#include "kavrin_inspect/issue.hpp"

#include <array>

namespace kavrin_inspect {

std::string_view IssueKind::name() const {
  constexpr std::array<std::string_view, 9> names{
      "units_unknown",     "units_unsupported", "open_contour",     "duplicate_edge", "zero_segment",
      "self_intersection", "branching",         "layer_unassigned", "hidden_content"};
  return names[variant.index()];
}

unsigned IssueKind::priority() const {
  // Ranks are a permutation of 0 to 8: OpenContour, index 2, gets 6 and so follows ZeroSegment,
  // index 4, with 3.
  constexpr std::array<unsigned, 9> priorities{0, 1, 6, 4, 3, 7, 5, 2, 8};
  return priorities[variant.index()];
}

}  // namespace kavrin_inspect
