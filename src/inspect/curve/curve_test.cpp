// Elliptic and spline curves: samples, lengths, areas, and the bounds on their work.
#include "kavrin_inspect/curve.hpp"
#include "kavrin_inspect/tolerances.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kavrin_inspect::curve {
namespace {

constexpr double pi = std::numbers::pi;
namespace shape = kavrin_geom::shape;

TEST(DeBoor, ClampedCubicAndRationalQuadratic) {
  const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const std::vector<Point> control{{1, 2}, {3, 5}, {4, 1}, {6, 0}, {8, 3}};
  EXPECT_EQ(de_boor(3, knots, control, {}, 0), (Point{1, 2}));
  EXPECT_EQ(de_boor(3, knots, control, std::vector<double>(5, 1.0), 0), (Point{1, 2}));
  // A quarter circle as a rational quadratic stays on the unit circle.
  const std::vector<double> w{1, std::sqrt(0.5), 1};
  for (double t : {0.1, 0.5, 0.9}) {
    const Point p = de_boor(2, {{0, 0, 0, 1, 1, 1}}, {{{1, 0}, {1, 1}, {0, 1}}}, w, t);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-15);
  }
}

TEST(Ellipse, SamplesLengthAreaExtremes) {
  const Curve full = ellipse({1, 1}, {2, 0}, {0, 1}, 0, 2 * pi);
  EXPECT_EQ(full.points.front(), full.points.back());
  EXPECT_GE(full.points.size(), 17u);
  EXPECT_DOUBLE_EQ(full.area, 2 * pi);
  EXPECT_NEAR(full.length, 9.688448220547675, 1e-9);
  EXPECT_EQ(full.extremes.size(), 4u);

  const Curve half = ellipse({0, 0}, {2, 0}, {0, 1}, 0, pi);
  EXPECT_DOUBLE_EQ(half.area, pi);
  EXPECT_NEAR(half.length, 9.688448220547675 / 2, 1e-9);
  EXPECT_EQ(half.extremes, (std::vector<Point>{{2, 0}, {-2, std::sin(pi)}, {2 * std::cos(pi / 2), 1}}));

  // Backwards from π/2 to 0: only the extreme at 0 and the one at π/2 lie in the range.
  const Curve backwards = ellipse({0, 0}, {2, 0}, {0, 1}, pi / 2, 0);
  EXPECT_EQ(backwards.extremes.size(), 2u);
  EXPECT_LT(backwards.area, 0);
  EXPECT_EQ(ellipse({0, 0}, {2, 0}, {0, 1}, 0, 0.001).points.size(), 17u);
  EXPECT_EQ(ellipse({0, 0}, {1e300, 0}, {0, 1}, 0, 2 * pi).points.size(), tolerances::max_intervals + 1);
}

shape::SplineCurve clamped(std::vector<Point> control, std::uint32_t degree) {
  const std::size_t n = control.size();
  std::vector<double> knots(degree + 1, 0.0);
  for (std::size_t k = 1; k + degree < n; ++k) knots.push_back(static_cast<double>(k) / static_cast<double>(n - degree));
  knots.insert(knots.end(), degree + 1, 1.0);
  return {knots, std::move(control), {}, degree, false};
}

TEST(Spline, SamplesOfASmoothCurve) {
  SplineWork work{tolerances::spline_drawing_work};
  const auto straight = spline(clamped({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3), work);
  ASSERT_TRUE(straight.has_value());
  EXPECT_EQ(straight->points.size(), 17u);  // flat at once: every span halved four times
  EXPECT_NEAR(straight->length, 3 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(straight->area, 0, 1e-12);
  EXPECT_TRUE(straight->extremes.empty());

  const auto bow = spline(clamped({{0, 0}, {10, 20}, {20, 0}}, 2), work);
  ASSERT_TRUE(bow.has_value());
  EXPECT_GT(bow->points.size(), 17u);
  EXPECT_EQ(bow->points.back(), (Point{20, 0}));
  EXPECT_NEAR(bow->area, -20.0 * 10 * 2 / 3, 1e-3);  // clockwise parabola segment: 2/3 of base × height
  EXPECT_LT(work.left, tolerances::spline_drawing_work);
}

TEST(Spline, MalformedGivesNothing) {
  SplineWork work{tolerances::spline_drawing_work};
  EXPECT_FALSE(spline({{0, 1}, {{0, 0}}, {}, 1, false}, work).has_value());             // degree not below n
  EXPECT_FALSE(spline({{0, 0, 1}, {{0, 0}, {1, 1}}, {}, 1, false}, work).has_value());  // a knot missing
}

// A spline that never flattens would take 2^24 intervals per knot span; a degree in the thousands
// would make each evaluation cost millions. Both stay within the work bounds.
TEST(Spline, WorkIsBounded) {
  std::vector<Point> zigzag;
  for (int i = 0; i < 5000; ++i) zigzag.push_back({i * 1e-3, (i % 2) * 1e3});
  SplineWork work{tolerances::spline_drawing_work};
  const auto coarse = spline(clamped(zigzag, 3), work);
  ASSERT_TRUE(coarse.has_value());
  EXPECT_LE(coarse->points.size(), tolerances::max_intervals + 1);
  EXPECT_GE(work.left, tolerances::spline_drawing_work - tolerances::spline_entity_work);

  std::vector<Point> many(3000, Point{1, 1});
  EXPECT_FALSE(spline(clamped(many, 2999), work).has_value());

  SplineWork spent{100};
  EXPECT_FALSE(spline(clamped({{0, 0}, {1, 1}, {2, 0}}, 2), spent).has_value());
}

}  // namespace
}  // namespace kavrin_inspect::curve
