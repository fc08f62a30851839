#pragma once
// Sampled free-form segments: elliptic arcs and splines, already in millimetres.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kavrin_geom/drawing.hpp"

namespace kavrin_inspect::curve {

using kavrin_geom::Point;

struct Curve {
  std::vector<Point> points;    // samples from the curve's start to its end
  std::vector<Point> extremes;  // where an elliptic curve reaches an extreme x or y (none for splines)
  double area = 0;    // signed, closed by the chord from the end back to the start
  double length = 0;
  bool operator==(const Curve&) const = default;
};

// The rational B-spline point at parameter t. Requires degree < control.size() and
// knots.size() >= control.size() + degree + 1; a missing weight counts as 1.
Point de_boor(std::uint32_t degree, std::span<const double> knots, std::span<const Point> control,
              std::span<const double> weights, double t);

// The curve centre + major·cos t + minor·sin t for t from start to end (radians; end may lie
// below start).
Curve ellipse(Point centre, Point major, Point minor, double start, double end);

// What is left of the spline evaluation work that one drawing may spend.
struct SplineWork {
  std::uint64_t left = 0;
};

// The samples of a spline (control points already in millimetres), adaptive within the work
// bounds of one entity and of the drawing, uniform when the adaptive sampling would exceed them.
// Nothing when the spline is malformed (knot count, degree, knots not finite or not ascending) or
// the work left cannot pay for a coarse sampling.
std::optional<Curve> spline(const kavrin_geom::shape::SplineCurve& spline, SplineWork& work);

}  // namespace kavrin_inspect::curve
