// Planar face outlines. The side of the material is found by sampling; faces are sampled in the
// order of their areas, largest first, and only until the largest deciding face and its first
// deciding opposite face are known, so a faceted body of many planar faces is not sampled whole.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/outline.hpp"

namespace kavrin_solid::outline {

namespace {

using kernel::Kernel;

// Distance of the two test points from the face, one on each side along its normal.
constexpr double OFFSET = 0.0001;
// Bound on the cosine between two unit normals: they count as opposite when within about 0.08° of
// antiparallel.
constexpr double OPPOSITE = -0.999999;
constexpr double FULL_CIRCLE = 6.283185306179586;  // 2π less 1e-9
constexpr double TWO_PI = 6.283185307179586;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 along(const Vec3& p, double t, const Vec3& d) {
  return {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
}

// Plane coordinates of a point: its offset from the origin projected on x and y. The part along
// the normal is dropped.
struct Frame {
  Vec3 origin, x, y;
  Point of(const Vec3& p) const {
    const Vec3 d = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
    return {dot(d, x), dot(d, y)};
  }
};

// Builds unit axes x and y so that x, y and n are right-handed, which makes counter-clockwise in
// the plane counter-clockwise as seen from the tip of n. For n = (0, 0, 1) this gives x = (0, -1,
// 0) and y = (1, 0, 0).
Frame frame(const Vec3& origin, const Vec3& n) {
  // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
  // zero and lose its direction.
  const Vec3 h = std::abs(n[2]) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 x = cross(h, n);
  const double squared = dot(x, x);
  if (squared > 0) {
    const double length = std::sqrt(squared);
    for (double& c : x) c /= length;
  }
  return {origin, x, cross(n, x)};
}

// Reduced into [0, 2π).
double turn(double angle) {
  // fmod keeps the sign of its first argument, so -π/2 stays negative here and becomes 3π/2 below.
  double r = std::fmod(angle, TWO_PI);
  return r < 0 ? r + TWO_PI : r;
}

// A planar face waiting to be sampled. The position is its index among all faces of the body, not
// among the planar ones, and the normal is the surface's own, which may point into the material.
struct Plane {
  std::uint32_t position;
  Handle face;
  Vec3 location;
  Vec3 normal;
  double area;
};

// The outward normal of a planar face: at the first of 25 samples where exactly one of the two
// test points lies in the material; none when no sample decides.
kernel::Result<std::optional<Vec3>> outward(Kernel& kernel, Handle body, const Plane& plane) {
  KAVRIN_TRY_ASSIGN(uv, kernel.uv(plane.face));
  static constexpr double FRACTIONS[] = {1.0 / 6, 1.0 / 3, 1.0 / 2, 2.0 / 3, 5.0 / 6};
  // The grid runs from 1/6 to 5/6 of both parameter ranges, so it stays off the borders of the
  // parameter box.
  for (int k = 1; k <= 5; ++k) {
    const double u = uv[0] + (k / 6.0) * (uv[1] - uv[0]);
    for (double f : FRACTIONS) {
      const double v = uv[2] + f * (uv[3] - uv[2]);
      KAVRIN_TRY_ASSIGN(p, kernel.point_on(plane.face, u, v));
      KAVRIN_TRY_ASSIGN(above, kernel.contains(body, along(p, OFFSET, plane.normal)));
      KAVRIN_TRY_ASSIGN(below, kernel.contains(body, along(p, -OFFSET, plane.normal)));
      // Equal answers say nothing about the side. A sample in the hole of a washer, for example,
      // has no material above or below, so the next sample is tried.
      if (above == below) continue;
      // Material on the negative side means that the surface normal already points outwards;
      // otherwise it is reversed.
      if (below) return std::optional<Vec3>(plane.normal);
      return std::optional<Vec3>(Vec3{-plane.normal[0], -plane.normal[1], -plane.normal[2]});
    }
  }
  return std::optional<Vec3>();
}

}  // namespace

// Projects the edges of one face into the frame of the given normal. The result is empty, without
// an error, as soon as one edge is neither a line nor a circle; an error means that a kernel query
// failed.
kernel::Result<std::optional<Outline>> outline(Kernel& kernel, Handle face, std::uint32_t position,
                                               double area, const Vec3& origin,
                                               const Vec3& normal) {
  const Frame f = frame(origin, normal);
  KAVRIN_TRY_ASSIGN(edges, kernel.subs(face, kernel::ShapeKind::Edge));
  Outline out{{}, area, origin, normal, position};
  for (Handle edge : edges) {
    KAVRIN_TRY_ASSIGN(range, kernel.range(edge));
    KAVRIN_TRY_ASSIGN(curve, kernel.curve(edge));
    if (std::holds_alternative<kernel::EdgeCurve::Line>(curve.kind)) {
      KAVRIN_TRY_ASSIGN(a, kernel.point_at(edge, range[0]));
      KAVRIN_TRY_ASSIGN(b, kernel.point_at(edge, range[1]));
      out.pieces.push_back(Line{f.of(a), f.of(b)});
      continue;
    }
    const auto* circle = std::get_if<kernel::EdgeCurve::Circle>(&curve.kind);
    if (!circle) return std::optional<Outline>();
    const Point c = f.of(circle->centre);
    // A full circle has to be told apart before the arc code, since its two end points coincide
    // and their angles would describe an arc of no length.
    if (std::abs(range[1] - range[0]) >= FULL_CIRCLE) {
      out.pieces.push_back(Circle{circle->radius, c});
      continue;
    }
    KAVRIN_TRY_ASSIGN(a, kernel.point_at(edge, range[0]));
    KAVRIN_TRY_ASSIGN(m, kernel.point_at(edge, kavrin_geom::midpoint(range[0], range[1])));
    KAVRIN_TRY_ASSIGN(b, kernel.point_at(edge, range[1]));
    const auto angle = [&](const Vec3& p) {
      const Point q = f.of(p);
      return std::atan2(q.y - c.y, q.x - c.x);
    };
    const double a0 = angle(a), am = angle(m), a1 = angle(b);
    // Arcs are stored counter-clockwise from the first angle to the second, and the midpoint tells
    // which way the edge runs. With ends at 0 and π/2, a midpoint at π/4 keeps the order. A
    // midpoint at -3π/4 turns to 5π/4, beyond π/2, so the ends are swapped.
    if (turn(am - a0) < turn(a1 - a0)) {
      out.pieces.push_back(Arc{circle->radius, a0, a1, c});
    } else {
      out.pieces.push_back(Arc{circle->radius, a1, a0, c});
    }
  }
  return std::optional<Outline>(std::move(out));
}

// Gives the outline of the largest deciding face, followed by that of its largest opposite face
// when there is one that can be drawn. The answer is empty when no planar face decides or the
// largest one cannot be outlined.
kernel::Result<std::optional<std::vector<Outline>>> outlines(Kernel& kernel, Handle body) {
  using Answer = std::optional<std::vector<Outline>>;
  KAVRIN_TRY_ASSIGN(faces, kernel.subs(body, kernel::ShapeKind::Face));
  std::vector<Plane> planes;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    KAVRIN_TRY_ASSIGN(surface, kernel.surface(faces[i]));
    const auto* plane = std::get_if<kernel::Surface::Plane>(&surface.kind);
    if (!plane) continue;
    KAVRIN_TRY_ASSIGN(area, kernel.area(faces[i]));
    planes.push_back({static_cast<std::uint32_t>(i), faces[i], plane->location, plane->normal, area});
  }
  // Largest first; equal areas keep face order.
  std::stable_sort(planes.begin(), planes.end(), [](const Plane& a, const Plane& b) {
    // The arguments are swapped to sort in descending order.
    return kavrin_geom::total_order_less(b.area, a.area);
  });
  // Points into planes, which must not grow or be reordered from here on.
  std::optional<std::pair<const Plane*, Vec3>> largest;
  for (const Plane& plane : planes) {
    KAVRIN_TRY_ASSIGN(normal, outward(kernel, body, plane));
    if (!normal) continue;
    if (!largest) {
      largest.emplace(&plane, *normal);
      continue;
    }
    // The faces come in order of area, so the first one to pass this test is the largest opposite
    // face, and the loop ends with it.
    if (!(dot(*normal, largest->second) < OPPOSITE)) continue;
    KAVRIN_TRY_ASSIGN(first, outline(kernel, largest->first->face, largest->first->position,
                                     largest->first->area, largest->first->location, largest->second));
    if (!first) return Answer();
    std::vector<Outline> out{std::move(*first)};
    KAVRIN_TRY_ASSIGN(second, outline(kernel, plane.face, plane.position, plane.area, plane.location, *normal));
    // An opposite face with an edge that cannot be drawn is left out, and the first outline still
    // stands alone.
    if (second) out.push_back(std::move(*second));
    return Answer(std::move(out));
  }
  // Reached when no opposite face was found: either nothing decided at all, or one outline is the
  // whole answer.
  if (!largest) return Answer();
  KAVRIN_TRY_ASSIGN(only, outline(kernel, largest->first->face, largest->first->position,
                                  largest->first->area, largest->first->location, largest->second));
  if (!only) return Answer();
  return Answer(std::vector<Outline>{std::move(*only)});
}

}  // namespace kavrin_solid::outline
