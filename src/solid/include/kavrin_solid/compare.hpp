#pragma once
// Comparing two read models body by body: which placed body of A is which of B, and how the
// bores of a changed pair differ.

#include <array>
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

enum class Verdict {
  Same,
  WithinTolerance,
  Changed,
  NotCompared,
  DifferenceUnclear,
  PoseUnclear,
  Removed,
  Added,
};

struct Motion {
  double distance = 0;  // between the two placed body centres
  double angle = 0;     // of the alignment, radians
  bool operator==(const Motion&) const = default;
};

// One compared pair of placed bodies, or one placed body alone.
struct Pair {
  std::optional<std::uint32_t> occurrence_a;
  std::optional<std::uint32_t> occurrence_b;
  Verdict verdict = Verdict::NotCompared;
  std::optional<double> volume_a, volume_b;
  std::optional<double> area_a, area_b;
  std::optional<std::uint32_t> solids_a, solids_b;
  std::optional<Motion> motion;
  Placement alignment;  // applied to A's placed body before it met B's
  bool mirror = false;
  std::optional<std::array<double, 6>> sizes;  // A x, B x, A y, B y, A z, B z
  std::optional<kernel::Handle> removed_shape, added_shape;
  double removed_volume = 0, added_volume = 0;
  std::vector<HoleChange> holes;
};

struct Comparison {
  std::vector<Pair> pairs;  // compared pairs by (a, b), then A's lone bodies, then B's
};

// The material of a missing in b and of b missing in a.
struct MaterialDifference {
  std::optional<kernel::Handle> removed_shape, added_shape;
  double removed_volume = 0, added_volume = 0;
  double thickness = 0;  // the larger mean thickness 2V/S of the two
};

struct Rest {
  double volume = 0;
  double thickness = 0;
  bool valid = true;
};

// Volume, mean thickness and validity of a boolean result; no solids measure as empty and valid.
kernel::Result<Rest> rest(kernel::Kernel& kernel, kernel::Handle shape);

// The cut both ways and the common part, when they can be computed and add up to the two volumes.
std::optional<MaterialDifference> difference(kernel::Kernel& kernel, kernel::Handle a,
                                             kernel::Handle b, double volume_a, double volume_b);

// Two read models whose documents are still open in `kernel`, within `tolerance` (mm). When
// `same_bytes` says both came from identical files, a pair of one occurrence index placing one
// part index alike is the same body without booleans. The shapes made stay in the kernel.
kernel::Result<Comparison> compare(kernel::Kernel& kernel, const read::Model& a,
                                   const read::Model& b, double tolerance, bool same_bytes = false);

}  // namespace kavrin_solid::compare
