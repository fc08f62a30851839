// Which consecutive primitives merge into one.
#include "kavrin_inspect/prim.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kavrin_inspect {
namespace {

// Runs a table of primitive pairs through Prim::joined and compares each outcome with the merged
// primitive expected, or with none where the pair must stay apart. The two builders turn points or
// angles into primitives, so a case reads as geometry. Merging needs the second primitive to carry
// on from the first in the same direction, along the same line or circle.
Prim line(Point a, Point b) { return {Prim::Line{a, b}}; }
// An arc of radius 1 about the origin through the three points at these angles (radians).
Prim arc(double a, double m, double b) {
  // The middle angle fixes the sense of travel: 0, 0.25, 0.5 runs counterclockwise and 0.5, 0.25,
  // 0 clockwise.
  const auto at = [](double t) { return Point{std::cos(t), std::sin(t)}; };
  return {Prim::Arc{1, at(a), at(m), at(b), {0, 0}}};
}

TEST(PrimJoined, Table) {
  const double pi = 3.141592653589793;
  struct Case {
    const char* name;
    Prim first, second;
    std::optional<Prim> result;
  };
  // In the two near-collinear cases the shared point lies 2e-7 or 5e-8 off the chord from (0, 0)
  // to (2, 0), either side of the 1e-7 limit.
  const Case cases[] = {
      {"collinear lines", line({0, 0}, {1, 1}), line({1, 1}, {3, 3}), line({0, 0}, {3, 3})},
      {"a corner", line({0, 0}, {1, 0}), line({1, 0}, {1, 1}), std::nullopt},
      {"back along itself", line({0, 0}, {2, 0}), line({2, 0}, {1, 0}), std::nullopt},
      {"off the line by more than 1e-7", line({0, 0}, {1, 2e-7}), line({1, 2e-7}, {2, 0}), std::nullopt},
      {"off the line by less", line({0, 0}, {1, 5e-8}), line({1, 5e-8}, {2, 0}), line({0, 0}, {2, 0})},
      {"co-circular arcs", arc(0, 0.25, 0.5), arc(0.5, 0.75, 1), arc(0, 0.5, 1)},
      {"arcs that close the circle", arc(0, pi / 2, pi), arc(pi, 3 * pi / 2, 2 * pi), Prim{Prim::Circle{1, {0, 0}}}},
      {"arcs of opposite senses", arc(0, 0.25, 0.5), arc(0.5, 0.25, 0), std::nullopt},
      {"another radius", arc(0, 0.25, 0.5), Prim{Prim::Arc{2, {2, 0}, {0, 2}, {-2, 0}, {0, 0}}}, std::nullopt},
      {"a line and an arc", line({2, 0}, {1, 0}), arc(0, 0.25, 0.5), std::nullopt},
      {"circles", Prim{Prim::Circle{1, {0, 0}}}, Prim{Prim::Circle{1, {0, 0}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = Prim::joined(c.first, c.second);
    ASSERT_EQ(got.has_value(), c.result.has_value());
    if (!got) continue;
    // The same alternative must be held on both sides, or the std::get below would throw.
    ASSERT_EQ(got->variant.index(), c.result->variant.index());
    if (const auto* a = std::get_if<Prim::Arc>(&got->variant)) {
      const auto& w = std::get<Prim::Arc>(c.result->variant);
      // Ends must match exactly, while the midpoint may differ by rounding.
      EXPECT_EQ(a->a, w.a);
      EXPECT_EQ(a->b, w.b);
      EXPECT_NEAR(a->mid.x, w.mid.x, 1e-15);
      EXPECT_NEAR(a->mid.y, w.mid.y, 1e-15);
    } else {
      EXPECT_EQ(*got, *c.result);
    }
  }
}

}  // namespace
}  // namespace kavrin_inspect
