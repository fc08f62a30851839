/*
 * Works out what a single segment looks like to its users: the points that bound it, its output
 * primitive, its flattening and its length. Each answer is chosen by the kind of geometry; lines
 * take theirs from the stored start and end, while circles and curves carry all they need. The
 * number of intervals is first computed as a double and only then bounded to an integer, and
 * flatten uses the same bounded count that flatten_intervals reports.
 */
#include <algorithm>
#include <cmath>

#include "../geometry.hpp"
#include "../overloaded.hpp"
#include "extent.hpp"
#include "flatten.hpp"
#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {
namespace {

Point on_circle(Point centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// One chord spans twice the half angle. The result stays a double because for a huge radius the
// angle can round to 0 and the quotient is then no usable integer.
double wanted_circle_intervals(const Geo::Circle& c) {
  return std::ceil(full_turn / (2 * chord_half_angle(c.radius, tolerances::flatten_chord)));
}

// The upper bound is raised to the least count, so a caller's limit of 2 still gives 4 intervals
// and the range is never upside down.
std::size_t bounded_intervals(double wanted, std::size_t max_intervals) {
  return intervals_within(wanted, least_flatten_intervals, std::max(max_intervals, least_flatten_intervals));
}

}  // namespace

std::vector<Point> Seg::extent() const {
  std::vector<Point> points;
  visit_extent(*this, [&](Point p) { points.push_back(p); });
  return points;
}

// With forward false the primitive runs from end to start. An arc's middle point is the same
// either way, and a circle has no direction to turn.
Prim Seg::prim(bool forward) const {
  const Point a = forward ? start : end;
  const Point b = forward ? end : start;
  return std::visit(
      Overloaded{
          [&](const Geo::Line&) { return Prim{Prim::Line{a, b}}; },
          [&](const Geo::Circle& c) { return Prim{Prim::Circle{c.radius, c.centre}}; },
          [&](const Geo::Arc& arc) {
            // An arc whose ends all but meet is given as a circle. The gap is measured along the
            // arc, so the smaller the radius, the wider the missing angle may be.
            if (std::fabs(arc.radius * arc.sweep - full_turn * arc.radius) <= tolerances::merge)
              return Prim{Prim::Circle{arc.radius, arc.centre}};
            // Half the sweep is turned from radians into degrees before it is added: a start of 0
            // and a sweep of pi give the middle at 90 degrees.
            const Point mid =
                arc.centre + arc.radius * direction(arc.start_deg + arc.sweep / 2 * degrees_per_radian);
            return Prim{Prim::Arc{arc.radius, a, mid, b, arc.centre}};
          },
          [&](const Geo::Curve& c) {
            // The points are copied because other segments may share the curve, and turning them
            // round in place would turn those too.
            Prim::Curve curve{c->points};
            if (!forward) std::reverse(curve.points.begin(), curve.points.end());
            return Prim{std::move(curve)};
          },
      },
      geo.variant);
}

double Seg::wanted_intervals() const {
  return std::visit(
      Overloaded{
          [](const Geo::Line&) { return 1.0; },
          [](const Geo::Circle& c) { return wanted_circle_intervals(c); },
          [](const Geo::Arc& a) {
            return std::ceil(a.sweep / (2 * chord_half_angle(a.radius, tolerances::flatten_chord)));
          },
          [](const Geo::Curve& c) {
            // An empty curve is caught first, since size() - 1 would wrap to a huge count.
            return c->points.empty() ? 0.0 : static_cast<double>(c->points.size() - 1);
          },
      },
      geo.variant);
}

// Meant for circles and arcs. A line's single interval would be raised to the least count here,
// though flatten gives a line just its two ends.
std::size_t flatten_intervals(const Seg& seg, std::size_t max_intervals) {
  return bounded_intervals(seg.wanted_intervals(), max_intervals);
}

std::size_t flatten_intervals(const Geo::Circle& circle, std::size_t max_intervals) {
  return bounded_intervals(wanted_circle_intervals(circle), max_intervals);
}

// The limit acts on circles and arcs only; a curve returns all its samples however many there are.
std::vector<Point> Seg::flatten(std::size_t max_intervals) const {
  return std::visit(
      Overloaded{
          [&](const Geo::Line&) { return std::vector<Point>{start, end}; },
          [&](const Geo::Circle& c) {
            const std::size_t n = flatten_intervals(*this, max_intervals);
            std::vector<Point> points;
            points.reserve(n + 1);
            // Both 0 and n are included, so n intervals give n + 1 points and the last one comes
            // back to the first, up to rounding.
            for (std::size_t k = 0; k <= n; ++k)
              points.push_back(on_circle(
                  c.centre, c.radius, full_turn * static_cast<double>(k) / static_cast<double>(n)));
            return points;
          },
          [&](const Geo::Arc& a) {
            const std::size_t n = flatten_intervals(*this, max_intervals);
            const double from = a.start_deg * radians_per_degree;
            std::vector<Point> points;
            points.reserve(n + 1);
            for (std::size_t k = 0; k <= n; ++k)
              points.push_back(on_circle(
                  a.centre, a.radius, from + a.sweep * static_cast<double>(k) / static_cast<double>(n)));
            // The computed ends can differ from the stored ones in the last digits, so the stored
            // ones replace them and neighbouring segments still meet exactly. The least count
            // ensures that both places exist.
            points.front() = start;
            points.back() = end;
            return points;
          },
          [](const Geo::Curve& c) { return c->points; },
      },
      geo.variant);
}

// The sweep is in radians and not negative, so radius times sweep is the arc's length directly.
double Seg::length() const {
  return std::visit(Overloaded{
                        [&](const Geo::Line&) { return distance(start, end); },
                        [](const Geo::Circle& c) { return full_turn * c.radius; },
                        [](const Geo::Arc& a) { return a.radius * a.sweep; },
                        [](const Geo::Curve& c) { return c->length; },
                    },
                    geo.variant);
}

}  // namespace kavrin_inspect
