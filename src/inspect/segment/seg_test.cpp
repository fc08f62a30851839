// What a segment offers the contour builder: its extent, its primitive and its flattening.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {
namespace {

constexpr double pi = std::numbers::pi;

// The circle starts and ends at its point on the positive x axis.
Seg circle(double r) { return {{Geo::Circle{r, {0, 0}}}, 0, {r, 0}, {r, 0}, 0}; }

// Takes the start in degrees and the sweep in radians, as Geo::Arc does, and computes both ends so
// that they agree with the angles.
Seg arc(double r, double start_deg, double sweep) {
  const double a = start_deg * pi / 180;
  return {{Geo::Arc{r, start_deg, sweep, {0, 0}}},
          0,
          {r * std::cos(a), r * std::sin(a)},
          {r * std::cos(a + sweep), r * std::sin(a + sweep)},
          0};
}

// The expected numbers are points, one more than the intervals: 72 points are 71 chords, and 5
// points are the least count of 4.
TEST(Seg, FlattenPointCounts) {
  struct Case {
    const char* name;
    Seg seg;
    std::size_t points;
  };
  const Case cases[] = {
      {"circle r 1", circle(1), 72},
      {"circle r 1000", circle(1000), 2223},
      {"circle r 0.0001", circle(0.0001), 5},
      {"half circle r 1", arc(1, 0, pi), 37},
      // Where the angle step rounds to 0, the count is bounded.
      {"circle r 1e14", circle(1e14), tolerances::max_intervals + 1},
      {"circle r 1e300", circle(1e300), tolerances::max_intervals + 1},
      {"huge radius, tiny sweep", arc(1e300, 10, 1e-299), 5},
      {"line", Seg{{Geo::Line{}}, 0, {0, 0}, {1, 1}, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.seg.flatten().size(), c.points);
  }
  // A limit below the wanted count wins: 10 intervals, so 11 points.
  EXPECT_EQ(circle(1000).flatten(10).size(), 11u);
}

TEST(Seg, FlatteningFollowsTheArc) {
  const Seg s = arc(5, 200, 3);
  const auto points = s.flatten();
  EXPECT_EQ(points.front(), s.start);
  EXPECT_EQ(points.back(), s.end);
  // A chord strays farthest from its arc at the middle, so the radius less the midpoint's distance
  // from the centre is the flattening's error.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double mid = std::hypot((points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2);
    EXPECT_LE(5 - mid, 0.001);
  }
}

TEST(Seg, ExtentOfAnArcHoldsTheAxisPointsItPasses) {
  // The arc runs from 350 to 10 degrees, so it passes 0: two ends and the point (2,0), which comes
  // last.
  const auto extent = arc(2, 350, 20 * pi / 180).extent();
  ASSERT_EQ(extent.size(), 3u);
  EXPECT_EQ(extent[2], (kavrin_geom::Point{2, 0}));
  EXPECT_EQ(arc(1, 45, pi).extent().size(), 4u);  // passes 90 and 180
  // A circle gives two opposite corners of its box, which are not points on the circle.
  EXPECT_EQ(circle(2).extent(), (std::vector<kavrin_geom::Point>{{-2, -2}, {2, 2}}));
}

TEST(Seg, Primitives) {
  const Seg line{{Geo::Line{}}, 0, {0, 0}, {1, 2}, 0};
  EXPECT_EQ(line.prim(false), (Prim{Prim::Line{{1, 2}, {0, 0}}}));
  // A sweep of a whole turn comes back as a circle, without ends.
  EXPECT_EQ(arc(3, 10, 2 * pi).prim(true), (Prim{Prim::Circle{3, {0, 0}}}));
  // Reversed, the half circle starts at its old end, whose computed x may be off by rounding and
  // so is compared with a margin. The middle stays at the top.
  const Prim half = arc(1, 0, pi).prim(false);
  const auto& a = std::get<Prim::Arc>(half.variant);
  EXPECT_EQ(a.mid, (kavrin_geom::Point{0, 1}));
  EXPECT_NEAR(a.a.x, -1, 1e-15);
  EXPECT_EQ(a.b, (kavrin_geom::Point{1, 0}));
}

}  // namespace
}  // namespace kavrin_inspect
