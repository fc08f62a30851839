#pragma once
// The two geometric operations on views: a box carried by a match's placement, and the
// polylines that draw one contour.

#include <cmath>
#include <optional>
#include <vector>

#include "kavrin_model/contract/match.hpp"
#include "kavrin_report/drawing/view.hpp"

namespace kavrin_report::drawing {

using Polyline = std::vector<Point>;

// The box around the four corners of `box`, each mirrored (y negated) when the placement says
// so, rotated about the origin and moved. Without a placement the corners stay, so a box with
// min and max swapped comes back in order. A coordinate that is not a number is passed over when
// the other one compared is a number.
Box moved(const Box& box, const std::optional<kavrin_model::contract::Transform>& placement);

// The carry of one point by a placement: mirrored, rotated, moved.
Point carried(Point p, const kavrin_model::contract::Transform& placement);

// A placement made ready to carry many points: its cosine and sine are worked out once, and
// each point comes out exactly as `carried` gives it.
class Carrier {
 public:
  explicit Carrier(const kavrin_model::contract::Transform& placement);

  Point operator()(Point p) const {
    const double x = p[0];
    const double y = mirrored_ ? -p[1] : p[1];
    return {x * cos_ - y * sin_ + dx_, x * sin_ + y * cos_ + dy_};
  }
  bool mirrored() const { return mirrored_; }

 private:
  double cos_, sin_, dx_, dy_;
  bool mirrored_;
};

// Whether p and q are farther apart than `distance` > 0, as std::hypot measures it. When one
// coordinate alone differs by more, so does the hypotenuse (unless the other difference is not a
// number, which makes it not a number or infinite): most calls need no square root.
inline bool apart(Point p, Point q, double distance) {
  const double dx = p[0] - q[0], dy = p[1] - q[1];
  if ((std::fabs(dx) > distance || std::fabs(dy) > distance) && !std::isnan(dx) && !std::isnan(dy)) return true;
  return std::hypot(dx, dy) > distance;
}

// How many straight pieces draw an arc: one per 7.5 degrees of |sweep|, rounded up, 1 to 96 (a
// sweep that is not a number gives 1).
std::size_t arc_pieces(double sweep);

// The polylines of a contour in drawing order. A segment that starts more than 0.000001 mm
// from the end of the current polyline begins a new one; points equal to the one before are
// left out; a circle is a ring of its own of 49 points (48 and the closing one).
std::vector<Polyline> flatten(const Contour& contour);

}  // namespace kavrin_report::drawing
