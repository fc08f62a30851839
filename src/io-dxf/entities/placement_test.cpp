/*
 * Checks place on hand-worked shapes and maps. Cases whose results are free of rounding are
 * compared for equality in one table; those that pass through atan2 or a general rotation get a
 * tolerance. The last test covers the exact quarter-turn directions on which the table relies.
 */
#include "placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kavrin_io_dxf {
namespace {

namespace shape = kavrin_geom::shape;
using kavrin_geom::Shape;

constexpr double pi = std::numbers::pi;

std::vector<Shape> placed(Shape s, const Affine& map) {
  std::vector<Shape> out;
  place(std::move(s), map, out);
  return out;
}

// A rotation followed by a uniform scale, without a shift: 90 degrees and scale 2 take (1, 0) to
// (0, 2).
Affine rotation_and_scale(double degrees, double scale) {
  const Point d = direction(degrees);
  return {d.x * scale, d.y * scale, -d.y * scale, d.x * scale, 0, 0};
}

TEST(Placement, ExactCases) {
  struct Case {
    std::string_view name;
    Shape shape;
    Affine map;
    std::vector<Shape> expected;
  };
  const Affine identity;
  const Affine mirror{-1, 0, 0, 1, 0, 0};
  // Doubles x only, so it is not a similarity and arcs have to become ellipses.
  const Affine stretch{2, 0, 0, 1, 0, 0};
  // In the closed polyline the bulge of 1 from (2, 0) to (2, 2) is a half circle about (2, 1) from
  // -π/2 to π/2; the stretch moves its centre to (4, 1). The last line comes from the closing
  // segment.
  const Case cases[] = {
      {"arc under the identity",
       shape::Arc{{1, 1}, 2, -30, 400},
       identity,
       {shape::Arc{{1, 1}, 2, -30, 400}}},
      {"arc under a mirror",
       shape::Arc{{0, 0}, 1, 0, 90},
       mirror,
       {shape::Arc{{-0.0, 0}, 1, 90, 180}}},
      {"arc under a stretch",
       shape::Arc{{0, 0}, 1, 0, 90},
       stretch,
       {shape::Ellipse{{0, 0}, {2, 0}, {0, 1}, 0, pi / 2}}},
      {"full arc under a stretch",
       shape::Arc{{0, 0}, 1, 90, 90},
       stretch,
       {shape::Ellipse{{0, 0}, {2, 0}, {0, 1}, pi / 2, pi / 2 + 2 * pi}}},
      {"circle under a stretch",
       shape::Circle{{1, 0}, 1},
       stretch,
       {shape::Ellipse{{2, 0}, {2, 0}, {0, 1}, 0, 2 * pi}}},
      {"text turned",
       shape::Text{"A", {1, 0}, 2.5, 0},
       rotation_and_scale(90, 2),
       {shape::Text{"A", {0, 2}, 5, 90}}},
      {"polyline under a mirror",
       shape::Polyline{{{1, 0, 0.5}, {2, 0, -1}}, false},
       mirror,
       {shape::Polyline{{{-1, 0, -0.5}, {-2, 0, 1}}, false}}},
      {"closed polyline split",
       shape::Polyline{{{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 0}}, true},
       stretch,
       {shape::Line{{0, 0}, {4, 0}}, shape::Ellipse{{4, 1}, {2, 0}, {0, 1}, -pi / 2, pi / 2},
        shape::Line{{4, 2}, {0, 2}}, shape::Line{{0, 2}, {0, 0}}}},
      {"straight polyline stretched",
       shape::Polyline{{{1, 1, 0}}, false},
       stretch,
       {shape::Polyline{{{2, 1, 0}}, false}}},
      {"annotation", shape::Annotation{"x", false}, stretch, {shape::Annotation{"x", false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(placed(c.shape, c.map), c.expected) << c.name;
}

TEST(Placement, RoundedCases) {
  // A pure shift is not the identity, so the angles are brought into [0, 360): -30 becomes 330 and
  // 400 becomes 40.
  const auto arc = placed(shape::Arc{{0, 0}, 1, -30, 400}, {1, 0, 0, 1, 5, 0});
  const auto& moved = std::get<shape::Arc>(arc.at(0));
  EXPECT_NEAR(moved.start, 330, 1e-12);
  EXPECT_NEAR(moved.end, 40, 1e-12);
  const auto circle = placed(shape::Circle{{0, 0}, 1}, rotation_and_scale(30, 3));
  EXPECT_DOUBLE_EQ(std::get<shape::Circle>(circle.at(0)).radius, 3);
}

TEST(Placement, Directions) {
  // Compared with ==, since sine and cosine of a converted angle would leave a tiny remainder
  // instead of 0.
  EXPECT_EQ(direction(-90), (Point{0, -1}));
  EXPECT_EQ(direction(450), (Point{0, 1}));
  EXPECT_EQ(direction(180), (Point{-1, 0}));
  EXPECT_EQ(reduce_degrees(-30), 330);
}

}  // namespace
}  // namespace kavrin_io_dxf
