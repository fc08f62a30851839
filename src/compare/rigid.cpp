/*
 * Moves points, primitives and lists of primitives by a placement, and takes them back. The two
 * point functions hold the arithmetic; the primitive and list versions hand them to map_points
 * point by point. The unchanged_by tests tell beforehand that this arithmetic would return each
 * coordinate bit for bit, which needs both an exact identity and coordinates that survive it.
 */
#include "kavrin_compare/rigid.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "prim_points.hpp"

namespace kavrin_compare {

bool Rigid::shifts() const {
  return std::fabs(tx) > tolerances::shift_noise || std::fabs(ty) > tolerances::shift_noise;
}

// Mirrors first, then turns, then shifts. With cos 0, sin 1 and shift (10, 5), the point (2, 3)
// lands on (7, 7), or on (13, 7) when mirrored.
Point apply(const Rigid& r, Point p) {
  const double y = r.mirror ? -p.y : p.y;
  return {r.cos * p.x - r.sin * y + r.tx, r.sin * p.x + r.cos * y + r.ty};
}

// Undoes the steps of apply in reverse: shift off, turn back, mirror last. The turn back swaps the
// signs of sin and never divides, so it relies on cos² + sin² being 1.
Point apply_inverse(const Rigid& r, Point p) {
  const double dx = p.x - r.tx;
  const double dy = p.y - r.ty;
  const double y = r.cos * dy - r.sin * dx;
  return {r.cos * dx + r.sin * dy, r.mirror ? -y : y};
}

Prim apply(const Rigid& rigid, const Prim& prim) {
  return map_points(prim, [&](Point p) { return apply(rigid, p); });
}

Prim apply_inverse(const Rigid& rigid, const Prim& prim) {
  return map_points(prim, [&](Point p) { return apply_inverse(rigid, p); });
}

namespace {

// x·1 − y·0 + 0 and y·1 + x·0 + 0 (and their inverses) are x and y for every finite value but −0.
bool kept(double v) { return std::isfinite(v) && !(v == 0 && std::signbit(v)); }
bool kept(Point p) { return kept(p.x) && kept(p.y); }

bool kept(const Prim& prim) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Prim::Line>) {
          return kept(v.a) && kept(v.b);
        } else if constexpr (std::is_same_v<T, Prim::Arc>) {
          return kept(v.a) && kept(v.mid) && kept(v.b) && kept(v.c);
        } else if constexpr (std::is_same_v<T, Prim::Circle>) {
          return kept(v.c);
        } else {
          return std::all_of(v.points.begin(), v.points.end(), [](Point p) { return kept(p); });
        }
      },
      prim.variant);
}

// Compared exactly, without tolerance: a shift of 1e-300 vanishes when added to 2 but changes a
// coordinate of 0.
bool plain_identity(const Rigid& r) { return !r.mirror && r.cos == 1 && r.sin == 0 && r.tx == 0 && r.ty == 0; }

template <class Map>
std::vector<PrimList> map_lists(PrimLists lists, Map map) {
  std::vector<PrimList> out;
  out.reserve(lists.size());
  std::vector<Prim> moved;
  // An empty list still yields an entry, so out[i] always belongs to lists[i].
  for (const auto& list : lists) {
    moved.clear();
    for (const Prim& prim : list) moved.push_back(map_points(prim, map));
    out.emplace_back(moved);
  }
  return out;
}

}  // namespace

bool unchanged_by(const Rigid& rigid, const PrimList& prims) {
  return plain_identity(rigid) && std::all_of(prims.begin(), prims.end(), [](const Prim& p) { return kept(p); });
}

bool unchanged_by(const Rigid& rigid, PrimLists lists) {
  return plain_identity(rigid) &&
         std::all_of(lists.begin(), lists.end(), [&](const PrimList& list) { return unchanged_by(rigid, list); });
}

std::vector<PrimList> apply(const Rigid& rigid, PrimLists lists) {
  return map_lists(lists, [&](Point p) { return apply(rigid, p); });
}

std::vector<PrimList> apply_inverse(const Rigid& rigid, PrimLists lists) {
  return map_lists(lists, [&](Point p) { return apply_inverse(rigid, p); });
}

}  // namespace kavrin_compare
