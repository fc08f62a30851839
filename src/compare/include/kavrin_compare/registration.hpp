#pragma once
// Registration: the rigid placement that lays drawing A's contours onto drawing B's, found among
// candidates proposed by characteristic segments of both drawings; and the contour matcher it is
// judged by.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kavrin_compare/rigid.hpp"
#include "kavrin_inspect/contour.hpp"

namespace kavrin_compare {

using kavrin_inspect::Contour;

struct ContourMatch {
  std::size_t first = 0;   // index in the first list
  std::size_t second = 0;  // index in the second list
  double distance = 0;     // the largest primitive distance of the pair
  bool operator==(const ContourMatch&) const = default;
};

struct Registration {
  Rigid rigid;
  std::size_t matched = 0;  // contour pairs matched under `rigid`
  std::size_t tried = 0;    // candidates laid onto B (matcher runs)
  bool operator==(const Registration&) const = default;
};

// The characteristic points of the primitives, in order: the ends of a line, the ends and the
// centre of an arc, the centre of a circle, the first and the last point of a chain.
std::vector<Point> landmarks(const PrimList& prims);

// How far apart two primitives of the same kind are (direction does not matter); +infinity for
// different kinds and for chains of different point counts.
double prim_distance(const Prim& a, const Prim& b);

// The pairs of lists whose primitives pair one to one within the tolerance, in the order of the
// first lists; each list of the first side takes the first free list of the second side that
// matches, and each of its primitives the first free partner that fits.
std::vector<ContourMatch> match_contours(PrimLists first, PrimLists second, double tolerance);

// The outer cut contour of largest area, else the contour of largest length; the first of equals.
std::optional<std::size_t> anchor_contour(std::span<const Contour> contours);

// The placements worth trying, the identity (with the mirror flag) first.
std::vector<Rigid> candidates(std::span<const Contour> a, PrimLists b, bool mirror, double tolerance);
// The same for contours given by their primitive lists and the one anchor_contour picks of them.
std::vector<Rigid> candidates(PrimLists a, std::optional<std::size_t> anchor, PrimLists b, bool mirror,
                              double tolerance);

// The first candidate under which most contours of A match a list of B; it stops at the first
// that matches every contour on both sides. A caller that needs at least `at_least` matched
// contours gets the same placement and count when the best reaches that many (placements that
// cannot are given up at once, so fewer are tried), else the identity with a count below it.
Registration register_contours(std::span<const Contour> a, PrimLists b, bool mirror, double tolerance,
                               std::size_t at_least = 0);
// The same for contours given by their primitive lists and their anchor, as candidates takes them.
Registration register_contours(PrimLists a, std::optional<std::size_t> anchor, PrimLists b, bool mirror,
                               double tolerance, std::size_t at_least = 0);

// Registrations of one A onto one B, plain and mirrored, sharing what they build over both
// sides; each gives what register_contours gives. A later one also skips placements that leave
// an earlier one's free B lists out of reach. Both sides must outlive it.
class ContourMatcher;

class Registrar {
 public:
  Registrar(std::span<const Contour> a, PrimLists b, double tolerance);
  Registrar(PrimLists a, std::optional<std::size_t> anchor, PrimLists b, double tolerance);
  ~Registrar();
  Registration best(bool mirror, std::size_t at_least = 0);
  // Whether some placement may match `at_least` contours; when none can, best gives the
  // identity at once, without the matcher.
  bool may_match(std::size_t at_least) const;
  // Lets the matcher go; a later registration that needs it makes it again.
  void release_matcher();
  // The matcher over B (made when first needed), when B's lists hold the same bits as `lists`
  // and the tolerance is equal.
  const ContourMatcher* matcher_over(PrimLists lists, double tolerance) const;
  // What matching A's lists as they are against `lists` gives (the matches of A's contours in
  // order), when the plain identity pass of an earlier registration already did just that:
  // `lists` holds B's bits with this tolerance, and A is this registrar's A.
  const std::vector<ContourMatch>* identity_matches(std::span<const Contour> a, PrimLists lists,
                                                    double tolerance) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kavrin_compare
