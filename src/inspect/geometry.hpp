#pragma once
// Small geometric helpers shared by the measurement's steps.

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <span>

#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_inspect/issue.hpp"

namespace kavrin_inspect {

using kavrin_geom::degrees_per_radian;
using kavrin_geom::direction;
using kavrin_geom::full_turn;
using kavrin_geom::midpoint;
using kavrin_geom::radians_per_degree;
using kavrin_geom::reduce_degrees;
using kavrin_geom::reduce_radians;

inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
inline double cross(Point u, Point w) { return u.x * w.y - u.y * w.x; }
inline double dot(Point u, Point w) { return u.x * w.x + u.y * w.y; }
inline double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The half angle of the chord whose sagitta on a circle of this radius is `error`. Where
// arccos rounds to 0 for a huge radius, its limit sqrt(2·error/radius) stands in.
inline double chord_half_angle(double radius, double error) {
  const double ratio = std::fmin(error / radius, 1.0);
  const double angle = std::acos(1 - ratio);
  return angle > 0 ? angle : std::sqrt(2 * ratio);
}

// A wanted number of intervals (possibly not finite) brought within [least, most].
inline std::size_t intervals_within(double wanted, std::size_t least, std::size_t most) {
  if (std::isnan(wanted) || wanted <= static_cast<double>(least)) return least;
  if (wanted >= static_cast<double>(most)) return most;
  return static_cast<std::size_t>(wanted);
}

// The bounding box of points added one by one; coordinates that are not finite are ignored, and
// an axis without any finite coordinate spans 0.
class Bounds {
 public:
  void add(Point p) {
    add_axis(p.x, min_.x, max_.x);
    add_axis(p.y, min_.y, max_.y);
  }
  void add(std::span<const Point> points) {
    for (Point p : points) add(p);
  }
  Box box() const {
    return {{min_.x <= max_.x ? min_.x : 0, min_.y <= max_.y ? min_.y : 0},
            {min_.x <= max_.x ? max_.x : 0, min_.y <= max_.y ? max_.y : 0}};
  }

 private:
  static void add_axis(double v, double& lo, double& hi) {
    if (!std::isfinite(v)) return;
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  static constexpr double inf = std::numeric_limits<double>::infinity();
  Point min_{inf, inf};
  Point max_{-inf, -inf};
};

inline Box box_of(std::span<const Point> points) {
  Bounds b;
  b.add(points);
  return b.box();
}

}  // namespace kavrin_inspect
