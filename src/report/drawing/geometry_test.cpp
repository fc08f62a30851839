/*
 * Pins the drawing geometry to worked numbers, chiefly at its edges: swapped and rotated boxes,
 * coordinates that are not numbers, gaps just inside and outside the joining distance, and sweeps
 * too large for an integer. Small helpers build the segments and contours. Point counts and
 * unrounded values are compared exactly, rotated boxes with a tolerance.
 */
#include "kavrin_report/drawing/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kavrin_report::drawing {
namespace {

using kavrin_model::contract::Transform;

constexpr double kPi = std::numbers::pi;

Segment line(Point a, Point b) { return Segment{Segment::Line{a, b}}; }
// An arc of radius 10 about the origin from angle 0; its end is worked out from the sweep, so it
// fits the arc as flatten expects.
Segment arc(double sweep) {
  return Segment{Segment::Arc{{0, 0}, 10, 0, sweep, {10, 0}, {10 * std::cos(sweep), 10 * std::sin(sweep)}}};
}
Contour contour(std::vector<Segment> segments) {
  Contour out;
  out.segments = std::move(segments);
  return out;
}

// The tolerance is for rotations: the cosine of pi / 2 comes out in doubles as about 6e-17, not 0.
void expect_box_near(const Box& got, const Box& want) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

TEST(DrawingMoved, CornersCarriedBySortedBox) {
  EXPECT_EQ(moved({0, 0, 10, 5}, std::nullopt), (Box{0, 0, 10, 5}));
  EXPECT_EQ(moved({10, 5, 0, 0}, std::nullopt), (Box{0, 0, 10, 5}));
  expect_box_near(moved({0, 0, 10, 5}, Transform{kPi / 2, {0, 0}, false}), {-5, 0, 0, 10});
  // Mirroring turns y around, so the box from 0 to 5 lies from -5 to 0 and has to be sorted again.
  EXPECT_EQ(moved({0, 0, 10, 5}, Transform{0, {0, 0}, true}), (Box{0, -5, 10, 0}));
  expect_box_near(moved({0, 0, 10, 5}, Transform{0, {3, -2}, false}), {3, -2, 13, 3});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two corners have no usable x; the other two both give 10, which becomes the left and the right
  // side.
  EXPECT_EQ(moved({nan, 0, 10, 5}, std::nullopt), (Box{10, 0, 10, 5}));
}

// `apart` answers what std::hypot would: also where each coordinate alone is within the
// distance, and where one difference is not a number (then only an infinite other one is apart).
TEST(DrawingApart, AsTheHypotenuseSays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // (1e-9, 0) lies on the limit and is not apart. (7e-10, 7.5e-10) is, at about 1.03e-9, though
  // neither difference alone exceeds the limit; (7e-10, 7e-10), at about 0.99e-9, is not. The last
  // case would overflow if its differences were simply squared.
  const Point cases[] = {{0, 0},   {2e-9, 0}, {0, -2e-9}, {1e-9, 0},   {7e-10, 7.5e-10}, {7e-10, 7e-10},
                         {nan, 0}, {nan, 5},  {5, nan},   {nan, inf},  {-inf, nan},      {inf, 0},
                         {1e308, -1e308}};
  for (const Point& q : cases) {
    const double dx = 0 - q[0], dy = 0 - q[1];
    EXPECT_EQ(apart({0, 0}, q, 1e-9), std::hypot(dx, dy) > 1e-9) << q[0] << " " << q[1];
  }
}

TEST(DrawingFlatten, JoinsAndSplits) {
  EXPECT_TRUE(flatten(contour({})).empty());
  const auto joined = flatten(contour({line({0, 0}, {10, 0}), line({10, 0}, {10, 5})}));
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].size(), 3u);
  // A gap of half the joining distance keeps one line with both points of the gap, hence 4; ten
  // times the distance, below, splits it in two.
  const auto near = flatten(contour({line({0, 0}, {10, 0}), line({10, 0.0000005}, {10, 5})}));
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].size(), 4u);
  EXPECT_EQ(flatten(contour({line({0, 0}, {10, 0}), line({10, 0.00001}, {10, 5})})).size(), 2u);
  // A point equal to the one before is left out; a curve without points is passed over.
  const auto repeated = flatten(contour(
      {line({0, 0}, {0, 0}), Segment{Segment::Curve{}}, Segment{Segment::Curve{{{0, 0}, {1, 1}, {1, 1}}}}}));
  ASSERT_EQ(repeated.size(), 1u);
  EXPECT_EQ(repeated[0], (Polyline{{0, 0}, {1, 1}}));
}

TEST(DrawingFlatten, ArcPiecesAndRings) {
  // Points are pieces plus one: pi makes 24 pieces, 5 pi is held at 96, and 0.1 is less than one
  // step, which leaves only the two ends.
  for (auto [sweep, points] : {std::pair{kPi, 25u}, {2 * kPi, 49u}, {5 * kPi, 97u}, {-kPi, 25u}, {0.1, 2u}}) {
    const auto lines = flatten(contour({arc(sweep)}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), points) << sweep;
  }
  // These sweeps would not fit an integer, so they pass only if the limit is applied before the
  // conversion.
  EXPECT_EQ(arc_pieces(1e308), 96u);
  EXPECT_EQ(arc_pieces(-std::numeric_limits<double>::infinity()), 96u);
  EXPECT_EQ(arc_pieces(std::numeric_limits<double>::quiet_NaN()), 1u);
  EXPECT_EQ(arc_pieces(0), 1u);

  // The second line starts exactly where the first one ended, yet the circle between them keeps
  // the two apart.
  const auto three = flatten(contour(
      {line({0, 0}, {10, 0}), Segment{Segment::Circle{{5, 5}, 2}}, line({10, 0}, {20, 0})}));
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].size(), 2u);
  ASSERT_EQ(three[1].size(), 49u);
  EXPECT_EQ(three[1][0], (Point{7, 5}));
  // The closing point is the nearest double below 5 in y, so it is not equal to the first point of
  // the ring.
  EXPECT_EQ(three[1][48], (Point{7, 5 + 2 * -2.4492935982947064e-16}));
  EXPECT_EQ(three[2], (Polyline{{10, 0}, {20, 0}}));
}

}  // namespace
}  // namespace kavrin_report::drawing
