#pragma once
// Small helpers over points and the points that primitives hold.

#include <cmath>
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
