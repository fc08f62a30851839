/*
 * Carries a shape through an affine map and appends the result to the caller's list. Except for
 * the identity, place tests once whether the map is a similarity and hands that result to a
 * Placer, whose overloads rewrite each kind of shape. Arcs hold degrees and ellipses radians, so
 * angles are converted where one becomes the other.
 */
#include "placement.hpp"

#include <cmath>
#include <numbers>

#include "kavrin_geom/bulge_arc.hpp"

namespace kavrin_io_dxf {
namespace {

namespace shape = kavrin_geom::shape;
using kavrin_geom::Shape;

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double full_turn = 2 * std::numbers::pi;

struct Similarity {
  bool holds;
  double scale;
};

Similarity similarity(const Affine& m) {
  const double sx = std::hypot(m.a, m.b);
  const double sy = std::hypot(m.c, m.d);
  // The columns must be equally long and perpendicular, within a tolerance relative to their size.
  // Mirrors pass as well, so the overloads look at the sign of the determinant themselves.
  const bool holds = std::fabs(sx - sy) <= std::max(sx, sy) * 1e-12 &&
                     std::fabs(m.a * m.c + m.b * m.d) <= sx * 1e-12 * sy;
  return {holds, sx};
}

// The image of a direction given in degrees, in degrees within [0, 360).
double angle_image(const Affine& m, double degrees) {
  const Point v = m.map_vector(direction(degrees));
  // Axis directions are returned exactly, free of the rounding that atan2 and the conversion to
  // degrees bring.
  if (v.y == 0) return v.x < 0 ? 180 : 0;
  if (v.x == 0) return v.y > 0 ? 90 : 270;
  return reduce_degrees(std::atan2(v.y, v.x) * degrees_per_radian);
}

// The ellipse that the map makes of the circle of radius r about the centre, from start to end.
shape::Ellipse ellipse_image(const Affine& m, Point centre, double r, double start, double end) {
  // The parameters stay as they are: an affine map takes centre + cos t · u + sin t · v to the
  // same sum of the mapped vectors, even if these are no longer perpendicular.
  return {m.map(centre), m.map_vector({r, 0}), m.map_vector({0, r}), start, end};
}

struct Placer {
  const Affine& m;
  Similarity similar;
  std::vector<Shape>& out;

  void operator()(shape::Line& s) const { out.push_back(shape::Line{m.map(s.a), m.map(s.b)}); }
  void operator()(shape::Point& s) const { out.push_back(shape::Point{m.map(s.at)}); }
  void operator()(shape::Circle& s) const {
    if (similar.holds)
      out.push_back(shape::Circle{m.map(s.centre), s.radius * similar.scale});
    else
      out.push_back(ellipse_image(m, s.centre, s.radius, 0, full_turn));
  }
  void operator()(shape::Arc& s) const {
    if (similar.holds) {
      double start = angle_image(m, s.start);
      double end = angle_image(m, s.end);
      // A mirror reverses the sense of rotation. Mirrored in x, 0 to 90 maps to 180 and 90, and
      // the swap makes it 90 to 180 again counterclockwise.
      if (m.determinant() < 0) std::swap(start, end);
      out.push_back(shape::Arc{m.map(s.centre), s.radius * similar.scale, start, end});
      return;
    }
    const double start = s.start * radians_per_degree;
    double end = s.end * radians_per_degree;
    // Equal angles mean a full circle: 90 to 90 becomes π/2 to 5π/2.
    if (end <= start) end += full_turn;
    out.push_back(ellipse_image(m, s.centre, s.radius, start, end));
  }
  void operator()(shape::Ellipse& s) const {
    out.push_back(shape::Ellipse{m.map(s.centre), m.map_vector(s.major), m.map_vector(s.minor),
                                 s.start, s.end});
  }
  void operator()(shape::Spline& s) const {
    // Mapping the control points maps the whole curve; knots and weights do not change.
    for (Point& p : s->control) p = m.map(p);
    out.push_back(std::move(s));
  }
  void operator()(shape::Polyline& s) const {
    bool bulged = false;
    for (const auto& v : s.vertices) bulged = bulged || v.bulge != 0;
    if (!bulged || similar.holds) {
      const bool mirrored = m.determinant() < 0;
      for (auto& v : s.vertices) {
        const Point p = m.map({v.x, v.y});
        v = {p.x, p.y, mirrored ? -v.bulge : v.bulge};
      }
      out.push_back(std::move(s));
      return;
    }
    // Its arcs cannot stay arcs: one line or elliptic piece per segment.
    const std::size_t n = s.vertices.size();
    // A bulge was found, so n is at least 1 and n - 1 cannot wrap around.
    const std::size_t segments = s.closed ? n : n - 1;
    for (std::size_t k = 0; k < segments; ++k) {
      const auto& from = s.vertices[k];
      const auto& to = s.vertices[(k + 1) % n];
      if (const auto arc = kavrin_geom::bulge_arc({from.x, from.y}, {to.x, to.y}, from.bulge))
        out.push_back(
            ellipse_image(m, arc->centre, arc->radius, arc->start, arc->start + arc->sweep));
      else
        out.push_back(shape::Line{m.map({from.x, from.y}), m.map({to.x, to.y})});
    }
  }
  void operator()(shape::Text& s) const {
    s.at = m.map(s.at);
    // The geometric mean of the two scales: 2 and 8 give a factor of 4.
    s.height *= std::sqrt(std::fabs(m.determinant()));
    s.rotation = angle_image(m, s.rotation);
    out.push_back(std::move(s));
  }
  void operator()(shape::Annotation& s) const { out.push_back(std::move(s)); }
};

}  // namespace

Affine Affine::after(const Affine& inner) const {
  // The order matters: doubling after a shift by 5 shifts by 10, a shift after doubling by 5.
  return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,     a * inner.c + c * inner.d,
          b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
}

void place(Shape shape, const Affine& map, std::vector<Shape>& out) {
  // Leaves the shape untouched, so even angles outside [0, 360) keep their values.
  if (map.is_identity()) {
    out.push_back(std::move(shape));
    return;
  }
  std::visit(Placer{map, similarity(map), out}, shape);
}

}  // namespace kavrin_io_dxf
