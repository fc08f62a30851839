/*
 * Turns one entity's shape into scaled segments and tells whether a segment's numbers can be
 * worked with. pieces() empties the caller's list and picks a helper by the kind of shape; the
 * helper scales the coordinates first and then works out the geometry. Segments enter the list
 * through a Maker, which stamps them with the entity and process. Arcs are stored
 * counter-clockwise with a positive sweep, whichever way the shape was drawn, so an arc's start
 * and end may be swapped against the drawing.
 */
#include "pieces.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "../geometry.hpp"
#include "../overloaded.hpp"
#include "kavrin_geom/bulge_arc.hpp"

namespace kavrin_inspect {
namespace {

namespace shape = kavrin_geom::shape;

Point scaled(Point p, double s) { return {p.x * s, p.y * s}; }

// Gives the direction from one point to the other, between -180 and 180 degrees. Arc starts
// therefore may be negative.
double angle_deg(Point from, Point to) {
  return std::atan2(to.y - from.y, to.x - from.x) * degrees_per_radian;
}

// Appends finished segments to a list that it holds by reference, so it must not outlive that
// list.
class Maker {
 public:
  Maker(std::size_t entity, std::uint8_t process, std::vector<Seg>& out)
      : entity_(entity), process_(process), out_(out) {}

  void line(Point a, Point b) { add(Geo::Line{}, a, b); }
  void circle(Point centre, double radius, Point at) { add(Geo::Circle{radius, centre}, at, at); }
  // The start angle is in degrees but the sweep in radians, and `from` must be the point at the
  // start angle.
  void arc(Point centre, double radius, double start_deg, double sweep, Point from, Point to) {
    add(Geo::Arc{radius, start_deg, sweep, centre}, from, to);
  }
  // The samples sit behind a shared pointer, so copying the segment does not copy its points.
  void curve(curve::Curve c, Point from, Point to) {
    add(std::make_shared<const curve::Curve>(std::move(c)), from, to);
  }
 private:
  template <class G>
  void add(G geo, Point from, Point to) {
    out_.push_back(Seg{Geo{std::move(geo)}, entity_, from, to, process_});
  }
  std::size_t entity_;
  std::uint8_t process_;
  std::vector<Seg>& out_;
};

// The angles are in degrees, and the difference is reduced so that arcs across 0 work: from 350 to
// 10 it is -340, which becomes 20. Equal angles reduce to 0 and are taken as a whole turn, not as
// an empty arc.
void arc_piece(const shape::Arc& a, double s, Maker& make) {
  const Point centre = scaled(a.centre, s);
  const double radius = a.radius * s;
  const double turned = reduce_degrees(a.end - a.start);
  const double sweep = turned == 0 ? full_turn : turned * radians_per_degree;
  make.arc(centre, radius, a.start, sweep, centre + radius * direction(a.start),
           centre + radius * direction(a.end));
}

// Needs at least one vertex, since n - 1 would wrap around for none. A closed polyline of 4
// vertices gives 4 edges, the last from vertex 3 back to vertex 0 through the modulo; an open one
// gives 3.
void polyline_pieces(const shape::Polyline& p, double s, Maker& make) {
  const std::size_t n = p.vertices.size();
  const std::size_t count = p.closed ? n : n - 1;
  for (std::size_t k = 0; k < count; ++k) {
    const kavrin_geom::Vertex& v = p.vertices[k];
    const kavrin_geom::Vertex& w = p.vertices[(k + 1) % n];
    const Point a = scaled({v.x, v.y}, s);
    const Point b = scaled({w.x, w.y}, s);
    const auto arc = v.bulge != 0 ? kavrin_geom::bulge_arc(a, b, v.bulge) : std::nullopt;
    // An edge without a bulge, or one for which no arc can be made, stays a straight line, so the
    // chain of edges is never broken.
    if (!arc) {
      make.line(a, b);
    } else if (v.bulge > 0) {
      make.arc(arc->centre, arc->radius, angle_deg(arc->centre, a), std::fabs(arc->sweep), a, b);
    } else {
      // A negative bulge runs clockwise from a to b, so the arc is stored from b to a. With bulge
      // -1 from (0,0) to (2,0) the centre is (1,0), and the arc starts at 0 degrees in (2,0) and
      // sweeps pi over the top to (0,0).
      make.arc(arc->centre, arc->radius, angle_deg(arc->centre, b), std::fabs(arc->sweep), b, a);
    }
  }
}

// The start and end are parameters in radians along the axes, not angles seen from the centre. An
// ellipse whose axes make it a circle becomes a true circle or arc, and the rest become sampled
// curves.
void ellipse_piece(const shape::Ellipse& e, double s, Maker& make) {
  const Point centre = scaled(e.centre, s);
  const Point major = scaled(e.major, s);
  const Point minor = scaled(e.minor, s);
  const auto at = [&](double t) {
    return Point{centre.x + major.x * std::cos(t) + minor.x * std::sin(t),
                 centre.y + major.y * std::cos(t) + minor.y * std::sin(t)};
  };
  const double major_length = std::hypot(major.x, major.y);
  const double minor_length = std::hypot(minor.x, minor.y);
  const double eps = tolerances::circular_axes;
  // The axes must agree in length and be perpendicular, both within a tolerance relative to their
  // size, so the outcome does not depend on the drawing's scale.
  const bool circular = std::fabs(major_length - minor_length) <= major_length * eps &&
                        std::fabs(dot(major, minor)) <= major_length * eps * minor_length;
  if (!circular) {
    make.curve(curve::ellipse(centre, major, minor, e.start, e.end), at(e.start), at(e.end));
    return;
  }
  if (std::fabs((e.end - e.start) - full_turn) < tolerances::full_span) {
    make.circle(centre, major_length, at(e.start));
    return;
  }
  // When the minor axis lies clockwise of the major one, a growing parameter runs clockwise. With
  // major (1,0), minor (0,-1) and parameters 0 to pi/2 the sweep comes out negative, so the ends
  // swap: the arc runs from (0,-1) at -90 degrees to (1,0).
  const bool counter_clockwise = cross(major, minor) > 0;
  const double sweep = counter_clockwise ? e.end - e.start : e.start - e.end;
  const Point from = at(sweep > 0 ? e.start : e.end);
  const Point to = at(sweep > 0 ? e.end : e.start);
  make.arc(centre, major_length, angle_deg(centre, from), std::fabs(sweep), from, to);
}

// Scales a copy, so the drawing's spline stays as it is. The work object is handed on from call to
// call, and false means that no curve came back and nothing was added.
bool spline_piece(const shape::SplineCurve& spline, double s, curve::SplineWork& work, Maker& make) {
  shape::SplineCurve in_mm = spline;
  for (Point& p : in_mm.control) p = scaled(p, s);
  std::optional<curve::Curve> c = curve::spline(in_mm, work);
  if (!c) return false;
  // The ends are the curve's own first and last samples, and must be read before the curve is
  // moved away.
  const Point from = c->points.front();
  const Point to = c->points.back();
  make.curve(std::move(*c), from, to);
  return true;
}

// NaN fails too, because a comparison with it is false.
bool measurable(double v) { return std::fabs(v) <= tolerances::max_magnitude; }
bool measurable(Point p) { return measurable(p.x) && measurable(p.y); }
bool all_measurable(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return measurable(p); });
}

}  // namespace

bool pieces(const kavrin_geom::Entity& shape, double s, std::size_t entity, std::uint8_t process,
            curve::SplineWork& work, std::vector<Seg>& out) {
  out.clear();
  Maker make(entity, process, out);
  return shape.visit(
      Overloaded{
          [&](const shape::Line& l) {
            make.line(scaled(l.a, s), scaled(l.b, s));
            return true;
          },
          [&](const shape::Circle& c) {
            const Point centre = scaled(c.centre, s);
            const double radius = c.radius * s;
            make.circle(centre, radius, {centre.x + radius, centre.y});
            return true;
          },
          [&](const shape::Arc& a) {
            arc_piece(a, s, make);
            return true;
          },
          [&](const shape::Polyline& p) {
            // An empty polyline gives no segments but still counts as a success.
            if (!p.vertices.empty()) polyline_pieces(p, s, make);
            return true;
          },
          [&](const shape::Ellipse& e) {
            ellipse_piece(e, s, make);
            return true;
          },
          [&](const shape::Spline& sp) { return spline_piece(*sp, s, work, make); },
          [](const auto&) { return true; },
      });
}

bool measurable(const Seg& seg) {
  const bool geometry = std::visit(
      Overloaded{
          [](const Geo::Line&) { return true; },
          [](const Geo::Circle& c) { return measurable(c.radius) && measurable(c.centre); },
          [](const Geo::Arc& a) {
            return measurable(a.radius) && std::isfinite(a.start_deg) && std::isfinite(a.sweep) &&
                   measurable(a.centre);
          },
          [](const Geo::Curve& c) {
            // An area grows with the square of the coordinates, so it need only be finite, while
            // the length keeps to the limit.
            return all_measurable(c->points) && all_measurable(c->extremes) && std::isfinite(c->area) &&
                   measurable(c->length);
          },
      },
      seg.geo.variant);
  // The length is checked on its own because it can pass the limit when the parts do not: a circle
  // with the largest allowed radius is over six times as long.
  return geometry && measurable(seg.start) && measurable(seg.end) && measurable(seg.length());
}

}  // namespace kavrin_inspect
