#pragma once
// Comparing two read models body by body: which placed body of A is which of B, and how the
// bores of a changed pair differ.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kavrin_solid/read.hpp"

namespace kavrin_solid::compare {

using kernel::Placement;
using kernel::Vec3;

// Occurrence pairs (a, b), ascending, and the occurrences of each side left unpaired.
struct Pairing {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  std::vector<std::uint32_t> left_a;
  std::vector<std::uint32_t> left_b;
};

// At most this many likeness candidates are weighed; beyond it pairing fails.
constexpr std::size_t MAX_CANDIDATES = 16'777'216;
struct TooManyCandidates {};

// Single bodies pair at once; then unique equal component paths; then likeness of the bodies'
// facts below 0.5, nearest placed centres first between equally alike bodies.
kavrin_model::Result<Pairing, TooManyCandidates> pairing(const read::Model& a, const read::Model& b);

enum class HoleChangeKind { Diameter, Depth, Added, Removed };

struct HoleChange {
  HoleChangeKind kind;
  std::optional<double> value_a;
  std::optional<double> value_b;
  std::vector<std::uint32_t> faces_a;
  std::vector<std::uint32_t> faces_b;
  Vec3 position;  // in B's world coordinates
  bool operator==(const HoleChange&) const = default;
};

struct PlacedAxis {
  Vec3 point;
  Vec3 axis;
};
// The round's axis point and direction moved by the placement (the direction made unit length).
PlacedAxis placed_round(const read::Round& round, const Placement& placement);

// The bores (rounds with `hole` true) of A, brought into B's world by `a_into_b`, against those
// of B placed by `b_placed`: partners on one axis line within `hole_tol`, then the diameter and
// depth differences beyond it, bores removed and bores added.
std::vector<HoleChange> hole_changes(const std::vector<read::Round>& a,
                                     const std::vector<read::Round>& b, const Placement& a_into_b,
                                     const Placement& b_placed, double hole_tol);

}  // namespace kavrin_solid::compare
