/*
 * Turns an elliptic arc, given by its centre and two axis vectors, into sample points, a signed
 * area, a length and the points where x or y turns. The samples serve only as the polyline; area
 * comes from a closed formula and length from numeric integration, so neither depends on how
 * finely the arc is sampled. A negative span runs the arc backwards and is carried through each
 * step.
 */
#include <array>
#include <cmath>

#include "../geometry.hpp"
#include "kavrin_inspect/curve.hpp"
#include "kavrin_inspect/tolerances.hpp"

namespace kavrin_inspect::curve {
namespace {

// Five-point Gauss–Legendre nodes and weights on [-1, 1].
constexpr std::array<double, 5> gauss_nodes{0, -0.538469310105683, 0.538469310105683,
                                            -0.906179845938664, 0.906179845938664};
constexpr std::array<double, 5> gauss_weights{0.5688888888888889, 0.47862867049936647,
                                              0.47862867049936647, 0.23692688505618908,
                                              0.23692688505618908};
constexpr int length_intervals = 256;

struct Ellipse {
  Point centre, major, minor;
  Point at(double t) const {
    return {centre.x + major.x * std::cos(t) + minor.x * std::sin(t),
            centre.y + major.y * std::cos(t) + minor.y * std::sin(t)};
  }
  double speed(double t) const {
    return std::hypot(-major.x * std::sin(t) + minor.x * std::cos(t),
                      -major.y * std::sin(t) + minor.y * std::cos(t));
  }
};

// Integrates the speed over 256 equal pieces with five nodes each. For a backwards arc half is
// negative and so is the sum, hence the absolute value.
double arc_length(const Ellipse& e, double start, double span) {
  const double h = span / length_intervals;
  double sum = 0;
  for (int i = 0; i < length_intervals; ++i) {
    const double half = h / 2;
    const double mid = start + h * i + half;
    for (std::size_t j = 0; j < gauss_nodes.size(); ++j)
      sum += gauss_weights[j] * e.speed(mid + half * gauss_nodes[j]) * half;
  }
  return std::fabs(sum);
}

bool within(double t, double start, double span) {
  return span >= 0 ? reduce_radians(t - start) <= span : reduce_radians(start - t) <= -span;
}

}  // namespace

Curve ellipse(Point centre, Point major, Point minor, double start, double end) {
  const Ellipse e{centre, major, minor};
  const double span = end - start;
  const bool full = std::fabs(span - full_turn) < tolerances::full_span;
  const double radius = std::fmax(std::hypot(major.x, major.y), std::hypot(minor.x, minor.y));
  const double step = 2 * chord_half_angle(radius, tolerances::ellipse_chord);
  // At least 16 intervals are used however short the arc, and the cap holds when a huge radius
  // makes the step tiny.
  const std::size_t n =
      intervals_within(std::ceil(std::fabs(span) / step), 16, tolerances::max_intervals);

  Curve curve;
  curve.points.reserve(n + 1);
  for (std::size_t k = 0; k <= n; ++k)
    curve.points.push_back(e.at(start + span * static_cast<double>(k) / static_cast<double>(n)));
  // Rounding in sine and cosine would otherwise leave a full ellipse not quite closed.
  if (full) curve.points.back() = curve.points.front();

  const double turn = cross(major, minor);
  // A partial arc's area is that between arc and chord: axes (2, 0) and (0, 1) over a span of pi
  // give 0.5 * 2 * pi = pi.
  curve.area = full ? std::numbers::pi * turn : 0.5 * turn * (span - std::sin(span));
  curve.length = arc_length(e, start, span);

  // The derivative of x vanishes at a and half a turn later, that of y at b likewise. Axes (2, 0)
  // and (0, 1) give a = 0 and b = pi/2.
  const double a = std::atan2(minor.x, major.x);
  const double b = std::atan2(minor.y, major.y);
  for (double t : {a, a + std::numbers::pi, b, b + std::numbers::pi})
    if (within(t, start, span)) curve.extremes.push_back(e.at(t));
  return curve;
}

}  // namespace kavrin_inspect::curve
