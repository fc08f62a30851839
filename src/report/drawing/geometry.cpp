/*
 * Carries boxes through a placement and flattens contours into polylines. Segments pass in order
 * through a Walk, which extends the current line while each new start lies within kJoin of its
 * end, and otherwise begins another. Arcs are cut into steps of at most 7.5 degrees until the cap
 * on pieces is reached, and circles become closed rings of their own. Apart from the table of ring
 * angles nothing is kept between calls.
 */
#include "kavrin_report/drawing/geometry.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace kavrin_report::drawing {
namespace {

constexpr double kPieceAngle = 0.1308996938995747;  // pi / 24: 7.5 degrees
constexpr double kMaxPieces = 96;
constexpr double kJoin = 0.000001;  // mm
constexpr std::size_t kRingPoints = 48;
constexpr double kSinTwoPi = -2.4492935982947064e-16;  // sin(2 pi) in doubles

// The cosines and sines of a ring's angles, the same for every circle: worked out once.
const std::array<Point, kRingPoints>& ring_unit() {
  static const std::array<Point, kRingPoints> unit = [] {
    std::array<Point, kRingPoints> made{};
    for (std::size_t k = 0; k < kRingPoints; ++k) {
      const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(kRingPoints);
      made[k] = {std::cos(angle), std::sin(angle)};
    }
    return made;
  }();
  return unit;
}

// The smaller and the larger of two coordinates, passing over one that is not a number.
double lower(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::fmin(a, b); }
double upper(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::fmax(a, b); }

// The polylines being made: the finished ones and the current one.
struct Walk {
  std::vector<Polyline> done;
  Polyline current;

  void finish() {
    if (!current.empty()) done.push_back(std::move(current));
    // A vector that was moved from holds an unspecified value, so it is cleared to start empty for
    // certain.
    current.clear();
  }
  // Within kJoin the line goes on, yet p is still added unless it equals the last point exactly: a
  // gap of 0.0000005 leaves both points in one line.
  void start(Point p) {
    if (!current.empty() && apart(p, current.back(), kJoin)) finish();
    add(p);
  }
  void add(Point p) {
    if (current.empty() || current.back() != p) current.push_back(p);
  }
};

}  // namespace

// Works out sine and cosine once, so that many points can be carried by one Carrier; `carried`
// makes a new one on each call.
Carrier::Carrier(const kavrin_model::contract::Transform& placement)
    : cos_(std::cos(placement.rotation_rad)),
      sin_(std::sin(placement.rotation_rad)),
      dx_(placement.translation_mm[0]),
      dy_(placement.translation_mm[1]),
      mirrored_(placement.mirrored) {}

Point carried(Point p, const kavrin_model::contract::Transform& placement) { return Carrier(placement)(p); }

Box moved(const Box& box, const std::optional<kavrin_model::contract::Transform>& placement) {
  // All four corners are needed, since after a rotation any of them may be the outermost: {0, 0,
  // 10, 5} turned by 90 degrees becomes {-5, 0, 0, 10}.
  Point corners[] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
  if (placement) {
    const Carrier carry(*placement);
    for (Point& corner : corners) corner = carry(corner);
  }
  // Taking the bounds anew also sorts a box given the wrong way round, even without a placement:
  // {10, 5, 0, 0} gives {0, 0, 10, 5}.
  Box out{corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
  for (const Point& corner : corners) {
    out[0] = lower(out[0], corner[0]);
    out[1] = lower(out[1], corner[1]);
    out[2] = upper(out[2], corner[0]);
    out[3] = upper(out[3], corner[1]);
  }
  return out;
}

// Half a turn gives 24 pieces; five half turns would need 120 and get 96. The sign of the sweep
// does not matter.
std::size_t arc_pieces(double sweep) {
  // Clamped while still a double: a huge sweep would not fit an integer.
  const double pieces = std::ceil(std::fabs(sweep) / kPieceAngle);
  // Written as a negation so that a sweep that is not a number, for which every comparison is
  // false, also gives one piece, as zero does.
  if (!(pieces >= 1)) return 1;
  return static_cast<std::size_t>(std::fmin(pieces, kMaxPieces));
}

std::vector<Polyline> flatten(const Contour& contour) {
  Walk walk;
  for (const Segment& segment : contour.segments) {
    if (const auto* line = std::get_if<Segment::Line>(&segment.variant)) {
      walk.start(line->a);
      walk.add(line->b);
    } else if (const auto* arc = std::get_if<Segment::Arc>(&segment.variant)) {
      walk.start(arc->a);
      const std::size_t n = arc_pieces(arc->sweep);
      // Only the points between the ends are calculated; the ends are the arc's own a and b, so
      // neighbouring segments meet without rounding gaps.
      for (std::size_t i = 1; i < n; ++i) {
        const double angle = arc->start + static_cast<double>(i) * arc->sweep / static_cast<double>(n);
        walk.add({arc->c[0] + arc->r * std::cos(angle), arc->c[1] + arc->r * std::sin(angle)});
      }
      walk.add(arc->b);
    } else if (const auto* circle = std::get_if<Segment::Circle>(&segment.variant)) {
      // Ends the line before the ring, which keeps the output in the order of the segments. A line
      // after the circle starts afresh, even where it would have joined.
      walk.finish();
      Polyline ring;
      ring.reserve(kRingPoints + 1);
      const double cx = circle->c[0], cy = circle->c[1], r = circle->r;
      for (const Point& unit : ring_unit()) ring.push_back({cx + r * unit[0], cy + r * unit[1]});
      // The 49th point closes the ring with the sine of 2 pi as doubles give it, so its y can
      // differ from the first point's in the last digit.
      ring.push_back({cx + r * 1, cy + r * kSinTwoPi});
      walk.done.push_back(std::move(ring));
    } else if (const auto* curve = std::get_if<Segment::Curve>(&segment.variant)) {
      // There is no front to read; the current line stays open, and the next segment may still
      // join it.
      if (curve->points.empty()) continue;
      walk.start(curve->points.front());
      for (std::size_t i = 1; i < curve->points.size(); ++i) walk.add(curve->points[i]);
    }
  }
  // The last line is still the current one here and would be lost without this.
  walk.finish();
  return walk.done;
}

}  // namespace kavrin_report::drawing
