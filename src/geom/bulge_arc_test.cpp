/*
 * Checks centre, radius, start and sweep of arcs made from a chord and a bulge, and the inputs
 * that give no arc.
 */
#include "kavrin_geom/bulge_arc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kavrin_geom {
namespace {

// For chord 2 and bulge 0.5 the radius is 2 * 1.25 / 2 = 1.25 and the centre lies 2 * 0.75 / 2 =
// 0.75 left of the chord.
TEST(BulgeArc, ArcsOfAChord) {
  struct Case {
    Point a, b;
    double bulge;
    BulgeArc arc;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {{0, 0}, {2, 0}, 0.5, {{1, 0.75}, 1.25, -2.498091544796509, 1.8545904360032244}},
      {{0, 0}, {2, 0}, 1, {{1, 0}, 1, pi, pi}},
      {{0, 0}, {2, 0}, -1, {{1, 0}, 1, pi, -pi}},
      // Far from the origin the midpoint is taken from halves and does not overflow.
      {{1.5e308, 0}, {1.6e308, 0}, 1, {{1.55e308, 0}, 0.05e308, pi, pi}},
  };
  for (const auto& c : cases) {
    const auto arc = bulge_arc(c.a, c.b, c.bulge);
    ASSERT_TRUE(arc.has_value());
    EXPECT_DOUBLE_EQ(arc->centre.x, c.arc.centre.x);
    // Some expected values are 0, where a relative comparison allows almost nothing, so the
    // tolerance grows with the radius.
    EXPECT_NEAR(arc->centre.y, c.arc.centre.y, 1e-15 * c.arc.radius);
    EXPECT_DOUBLE_EQ(arc->radius, c.arc.radius);
    EXPECT_DOUBLE_EQ(arc->start, c.arc.start);
    EXPECT_DOUBLE_EQ(arc->sweep, c.arc.sweep);
  }
}

TEST(BulgeArc, NoArcForAStraightOrEmptySegment) {
  EXPECT_FALSE(bulge_arc({0, 0}, {2, 0}, 0).has_value());
  EXPECT_FALSE(bulge_arc({1, 1}, {1, 1}, 0.5).has_value());
}

}  // namespace
}  // namespace kavrin_geom
