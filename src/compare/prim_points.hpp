#pragma once
// Small helpers over points and the points that primitives hold.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "kavrin_inspect/prim.hpp"

namespace kavrin_compare {

using kavrin_geom::Point;
using kavrin_inspect::Prim;

inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
inline double dot(Point u, Point w) { return u.x * w.x + u.y * w.y; }
inline double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
inline bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Equal bit for bit: -0 is not 0, and a NaN equals one of the same bits.
inline bool same_bits(double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); }
inline bool same_bits(Point p, Point q) { return same_bits(p.x, q.x) && same_bits(p.y, q.y); }
inline bool same_bits(const Prim& x, const Prim& y) {
  if (x.variant.index() != y.variant.index()) return false;
  if (const auto* l = std::get_if<Prim::Line>(&x.variant)) {
    const auto& m = std::get<Prim::Line>(y.variant);
    return same_bits(l->a, m.a) && same_bits(l->b, m.b);
  }
  if (const auto* a = std::get_if<Prim::Arc>(&x.variant)) {
    const auto& b = std::get<Prim::Arc>(y.variant);
    return same_bits(a->r, b.r) && same_bits(a->a, b.a) && same_bits(a->mid, b.mid) && same_bits(a->b, b.b) &&
           same_bits(a->c, b.c);
  }
  if (const auto* c = std::get_if<Prim::Circle>(&x.variant)) {
    const auto& d = std::get<Prim::Circle>(y.variant);
    return same_bits(c->r, d.r) && same_bits(c->c, d.c);
  }
  const auto& p = std::get<Prim::Curve>(x.variant).points;
  const auto& q = std::get<Prim::Curve>(y.variant).points;
  return std::equal(p.begin(), p.end(), q.begin(), q.end(), [](Point u, Point v) { return same_bits(u, v); });
}

// The primitive with every point it holds replaced by map(point); radii unchanged.
template <class Map>
Prim map_points(const Prim& prim, Map&& map) {
  return std::visit(
      [&](const auto& v) -> Prim {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Prim::Line>) {
          return Prim{Prim::Line{map(v.a), map(v.b)}};
        } else if constexpr (std::is_same_v<T, Prim::Arc>) {
          return Prim{Prim::Arc{v.r, map(v.a), map(v.mid), map(v.b), map(v.c)}};
        } else if constexpr (std::is_same_v<T, Prim::Circle>) {
          return Prim{Prim::Circle{v.r, map(v.c)}};
        } else {
          Prim::Curve out;
          out.points.reserve(v.points.size());
          for (const Point& p : v.points) out.points.push_back(map(p));
          return Prim{std::move(out)};
        }
      },
      prim.variant);
}

// Calls visit(point) for the points that decide the primitive distance: both ends of a line, the
// start, mid point and end of an arc, the centre of a circle and every point of a chain.
template <class Visit>
void for_each_key_point(const Prim& prim, Visit&& visit) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Prim::Line>) {
          visit(v.a), visit(v.b);
        } else if constexpr (std::is_same_v<T, Prim::Arc>) {
          visit(v.a), visit(v.mid), visit(v.b);
        } else if constexpr (std::is_same_v<T, Prim::Circle>) {
          visit(v.c);
        } else {
          for (const Point& p : v.points) visit(p);
        }
      },
      prim.variant);
}

}  // namespace kavrin_compare
