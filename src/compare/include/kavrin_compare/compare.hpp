#pragma once
// The comparison of two flat drawings of one part, A (earlier) and B (later): the placement of A
// in B's frame, the mirror and scale checks, the contour and text differences, and a verdict with
// placement flags.

#include <cstdint>
#include <optional>
#include <vector>

#include "kavrin_compare/differences.hpp"
#include "kavrin_compare/entities.hpp"
#include "kavrin_compare/rigid.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_model/contract/tolerance.hpp"

namespace kavrin_compare {

// Why a person must look; the values are their numbers.
enum class ReviewReason : std::uint8_t {
  IssuesInA,         // A's measurement has issues
  IssuesInB,
  UninterpretedInA,  // drawing A holds entities that were not interpreted
  UninterpretedInB,
  NoContours,        // one side has no contour
  PossibleMirror,    // a mirrored placement matches more contours than the plain one
};

// Millimetres: within `compare` geometry counts as equal, within `notice` a difference is minor.
struct Tolerances {
  double compare = 0.001;
  double notice = 0.01;
  static Tolerances of(const kavrin_model::contract::ToleranceProfile& profile) {
    return {profile.compare_abs_mm, profile.notice_abs_mm};
  }
};

// The values of Comparison::verdict.
namespace verdicts {
inline constexpr std::uint8_t same = 0;
inline constexpr std::uint8_t equivalent = 1;  // same geometry, otherwise placed, drawn or measured
inline constexpr std::uint8_t modified = 2;
inline constexpr std::uint8_t review = 3;
}  // namespace verdicts

struct Comparison {
  std::optional<double> possible_scale;  // B is A scaled by it: a scaled placement matches all
  std::vector<ReviewReason> reasons;     // in the order found
  std::vector<Difference> differences;
  std::vector<Difference> set_aside;  // the plain differences when a mirror explains them all
  std::vector<TextDifference> texts;
  double residual = 0;  // the largest distance of a matched contour pair
  double epsilon = 0;   // numeric noise bound
  Rigid placement;      // of A in B's frame
  bool rotated = false;
  bool translated = false;
  bool reordered = false;
  bool resegmented = false;
  bool unit_converted = false;
  bool within_tolerance = false;
  bool transform_verified = false;
  std::optional<Rigid> mirrored;  // when it matched more contours than `placement`
  std::uint8_t verdict = 0;       // one of `verdicts`
  bool operator==(const Comparison&) const = default;
};

Comparison compare(const kavrin_geom::Drawing& drawing_a, const kavrin_inspect::Analysis& a,
                   const kavrin_geom::Drawing& drawing_b, const kavrin_inspect::Analysis& b,
                   const Tolerances& tolerances);

// What `compare` gives of its verdict class and its placement, made without the lists it holds.
struct Assessment {
  bool equivalent = false;  // the verdict is at most verdicts::equivalent
  Rigid placement;
  static Assessment of(const Comparison& c) { return {c.verdict <= verdicts::equivalent, c.placement}; }
};

Assessment assess(const kavrin_geom::Drawing& drawing_a, const kavrin_inspect::Analysis& a,
                  const kavrin_geom::Drawing& drawing_b, const kavrin_inspect::Analysis& b,
                  const Tolerances& tolerances);

}  // namespace kavrin_compare
