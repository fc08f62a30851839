/*
 * Gives the comparison its vector arithmetic and the ways to use a placement. Points take the
 * rotation and then the translation, while directions take the rotation alone. Chained placements
 * can be folded into one, so that a point is moved once.
 */
#pragma once
// Vectors and placements ([R | t], row order) as the comparison uses them.

#include <cmath>

#include "kavrin_solid/kernel.hpp"

namespace kavrin_solid::compare::place {

using kernel::Placement;
using kernel::Vec3;

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

inline double distance(const Vec3& a, const Vec3& b) {
  const Vec3 d = minus(a, b);
  return std::sqrt(dot(d, d));
}

// R·v
inline Vec3 rotated(const Placement& p, const Vec3& v) {
  // Rows are four entries apart; the translation at 3, 7 and 11 is left out.
  const auto& m = p.m;
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
          m[8] * v[0] + m[9] * v[1] + m[10] * v[2]};
}

// R·v + t
inline Vec3 applied(const Placement& p, const Vec3& v) {
  const Vec3 r = rotated(p, v);
  return {r[0] + p.m[3], r[1] + p.m[7], r[2] + p.m[11]};
}

// `outer` after `inner`: rotation outer.R·inner.R, translation outer.R·inner.t + outer.t.
inline Placement composed(const Placement& outer, const Placement& inner) {
  Placement out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += outer.m[r * 4 + k] * inner.m[k * 4 + c];
      out.m[r * 4 + c] = sum;
    }
    // Order matters: an outer quarter turn taking x to y with translation (5, 0, 0), after an
    // inner shift (1, 0, 0), gives (5, 1, 0); swapped, it gives (6, 0, 0).
    double t = outer.m[r * 4 + 3];
    for (int k = 0; k < 3; ++k) t += outer.m[r * 4 + k] * inner.m[k * 4 + 3];
    out.m[r * 4 + 3] = t;
  }
  return out;
}

}  // namespace kavrin_solid::compare::place
