#pragma once
// The rigid placement of drawing A in drawing B's frame: an optional mirror (y negated), a turn,
// then a shift.

#include <cmath>
#include <span>
#include <vector>

#include "kavrin_compare/prim_lists.hpp"
#include "kavrin_compare/tolerances.hpp"
#include "kavrin_inspect/prim.hpp"

namespace kavrin_compare {

using kavrin_geom::Point;
using kavrin_inspect::Prim;

struct Rigid {
  double cos = 1;
  double sin = 0;
  double tx = 0;
  double ty = 0;
  bool mirror = false;

  static Rigid identity(bool mirror = false) { return Rigid{1, 0, 0, 0, mirror}; }
  // False for a placement that turns by nothing (within noise).
  bool rotates() const { return std::fabs(sin) > tolerances::turn_noise || cos < 0; }
  // A shift beyond noise along x or y.
  bool shifts() const;
  bool operator==(const Rigid&) const = default;
};

// A's frame to B's frame.
Point apply(const Rigid& rigid, Point p);
// B's frame to A's frame.
Point apply_inverse(const Rigid& rigid, Point p);

// Every point a primitive holds, mapped; radii unchanged, kind and point order kept.
Prim apply(const Rigid& rigid, const Prim& prim);
Prim apply_inverse(const Rigid& rigid, const Prim& prim);

// Whether laying the list by the placement, and taking it back, give every primitive back bit for
// bit: the plain identity (no mirror) over finite coordinates none of which is −0.
bool unchanged_by(const Rigid& rigid, const PrimList& prims);
bool unchanged_by(const Rigid& rigid, PrimLists lists);

// Each list of primitives mapped as a whole.
std::vector<PrimList> apply(const Rigid& rigid, PrimLists lists);
std::vector<PrimList> apply_inverse(const Rigid& rigid, PrimLists lists);

}  // namespace kavrin_compare
