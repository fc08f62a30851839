#include "kavrin_compare/measures.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "kavrin_compare/coincidence.hpp"
#include "kavrin_compare/registration.hpp"
#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/numeric.hpp"
#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;

TEST(Samples, LineArcAndChain) {
  const auto on_line = samples(line(0.1, 0.7, 3.3, -9.1));
  ASSERT_EQ(on_line.size(), 9u);
  EXPECT_EQ(on_line.front(), (Point{0.1, 0.7}));
  EXPECT_EQ(on_line.back(), (Point{3.3, -9.1}));
  EXPECT_EQ(samples(circle(0, 0, 1)).size(), 32u);

  const Prim quarter = arc(5, 5, 2, 10, 100);
  const auto on_arc = samples(quarter);
  ASSERT_EQ(on_arc.size(), 34u);
  const auto& a = std::get<Prim::Arc>(quarter.variant);
  EXPECT_EQ(on_arc[31], a.a);
  EXPECT_EQ(on_arc[32], a.mid);
  EXPECT_EQ(on_arc[33], a.b);

  Prim::Curve chain;
  for (int i = 0; i < 130; ++i) chain.points.push_back({double(i), 0});
  const auto on_chain = samples(Prim{chain});
  ASSERT_EQ(on_chain.size(), 66u);
  for (std::size_t k = 0; k < 65; ++k) EXPECT_EQ(on_chain[k].x, double(2 * k));
  EXPECT_EQ(on_chain.back().x, 129);
}

TEST(PointToPrim, Cases) {
  struct Case {
    const char* what;
    Prim prim;
    Point p;
    double distance;
  };
  const double r2 = std::sqrt(2.0);
  const Case cases[] = {
      {"beyond a line's end", line(0, 0, 10, 0), {13, 4}, 5},
      {"beside a line", line(0, 0, 10, 0), {4, -3}, 3},
      {"a line of no length", line(1, 1, 1, 1), {4, 5}, 5},
      {"outside a quarter arc at 45 degrees", arc(0, 0, 1, 0, 90), {2 / r2, 2 / r2}, 1},
      {"at 180 degrees of a quarter arc", arc(0, 0, 1, 0, 90), {-1, 0}, r2},
      {"inside a circle", circle(0, 0, 5), {3, 0}, 2},
      {"a chain of one point", Prim{Prim::Curve{{{0, 0}}}}, {0, 0}, INFINITY},
  };
  for (const Case& c : cases) {
    const double d = point_to_prim(c.prim, c.p);
    EXPECT_TRUE(d == c.distance || std::fabs(d - c.distance) <= 1e-12) << c.what << ": " << d;
  }
}

// The bound without angles never lies above the distance, also for an arc whose end lies off
// its circle, and tells points away from the circle.
TEST(PrimDistance, BoundBelowTheDistance) {
  Prim off_end = arc(0, 0, 1, 0, 270);
  std::get<Prim::Arc>(off_end.variant).b.y -= 0.01;
  const Prim prims[] = {arc(0, 0, 1, 0, 90), arc(5, -2, 3, 200, 20), off_end, line(0, 0, 1, 1)};
  std::mt19937 random(3);
  std::uniform_real_distribution<double> along(-4, 8);
  for (const Prim& prim : prims) {
    const PrimDistance to(prim);
    for (int k = 0; k < 2000; ++k) {
      const Point p{along(random), along(random)};
      EXPECT_EQ(to(p), point_to_prim(prim, p));
      EXPECT_LE(to.at_least(p), to(p)) << p.x << " " << p.y;
    }
  }
  EXPECT_GT(PrimDistance(off_end).at_least({0, -0.5}), 0.48);
}

// The test by squares says "within" only where the distance is no more than the limit, for
// circles and arcs (also with an end off the circle) at and far from the origin and limits from
// far below to far above the distances, and says it for points clearly within; never for other
// kinds, tiny limits or points that are not finite.
TEST(PrimDistance, CertainlyWithinOnlyWhereTheDistanceIs) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(-1, 1);
  int told = 0;
  for (const double base : {0.0, 1e6}) {
    Prim off_end = arc(base, base, 1, 0, 270);
    std::get<Prim::Arc>(off_end.variant).b.y -= 0.01;
    const Prim prims[] = {circle(base + 1, base + 1, 2), arc(base + 5, base - 2, 3, 200, 20),
                          arc(base, base, 1e-3, 10, 100), off_end, arc(base, base, 1, 0, 359.9999999)};
    for (const Prim& prim : prims) {
      const PrimDistance to(prim);
      std::vector<Point> points = samples(prim);
      for (int k = 0; k < 2000; ++k) points.push_back({base + 6 * unit(random), base + 6 * unit(random)});
      for (const Point p : points) {
        const double d = to(p);
        for (const double limit : {1e-100, 1e-9, d * (1 - 1e-15), d, d * (1 + 1e-10), d * 1.01, d + 0.1, 100.0}) {
          const bool within = to.certainly_within(p, limit);
          told += within;
          EXPECT_TRUE(!within || d <= limit) << base << ": " << p.x << " " << p.y << " " << limit;
        }
      }
    }
  }
  EXPECT_GT(told, 20000);
  EXPECT_TRUE(PrimDistance(circle(0, 0, 1)).certainly_within({2, 0}, 1.5));
  EXPECT_FALSE(PrimDistance(circle(0, 0, 1)).certainly_within({2, 0}, 0.5));
  EXPECT_FALSE(PrimDistance(circle(0, 0, 1)).certainly_within({1, 0}, 1e-101));
  EXPECT_FALSE(PrimDistance(circle(0, 0, 1)).certainly_within({NAN, 0}, 1));
  EXPECT_FALSE(PrimDistance(circle(0, 0, NAN)).certainly_within({1, 0}, 1));
  EXPECT_FALSE(PrimDistance(circle(0, 0, -5)).certainly_within({1, 0}, 1));
  EXPECT_FALSE(PrimDistance(line(0, 0, 1, 0)).certainly_within({0.5, 0}, 1));
}

// The bound by the box never lies above the distance, for every kind, on and about the
// primitives also far from the origin, and tells points beyond the box; it says nothing for a
// primitive it cannot box. The test of a limit by both bounds and the distance gives what they give.
TEST(PrimDistance, BoxGapBelowTheDistance) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const double base : {0.0, 1e6}) {
    Prim off_end = arc(base, base, 1, 0, 270);
    std::get<Prim::Arc>(off_end.variant).b.y -= 0.01;
    const Prim prims[] = {line(base, base, base + 3, base + 1), line(base + 2, base, base + 2, base + 5),
                          arc(base + 5, base - 2, 3, 200, 20), arc(base, base, 1e-3, 10, 100), off_end,
                          circle(base + 1, base + 1, 2),
                          Prim{Prim::Curve{{{base, base}, {base + 1, base + 2}, {base + 3, base - 1}}}}};
    for (const Prim& prim : prims) {
      const PrimDistance to(prim);
      std::vector<Point> points = samples(prim);
      for (int k = 0; k < 2000; ++k) points.push_back({base + 6 * unit(random), base + 6 * unit(random)});
      for (const Point p : points) {
        EXPECT_LE(to.box_gap(p), to(p)) << base << ": " << p.x << " " << p.y;
        for (const double limit : {0.0, 1e-3, 0.5, 2.0, double(NAN)})
          EXPECT_EQ(to.within(p, limit), !(to.box_gap(p) > limit) && !(to.at_least(p) > limit) && to(p) <= limit)
              << base << ": " << p.x << " " << p.y << " within " << limit;
      }
      // All points at once: those marked already (1, 2) keep their mark, the others take within's.
      for (const double limit : {1e-3, 0.5, 2.0}) {
        std::vector<char> marks(points.size());
        for (std::size_t n = 0; n < points.size(); ++n) marks[n] = char(n % 3 == 2 ? n % 2 + 1 : 0);
        to.mark_within(points, limit, marks);
        for (std::size_t n = 0; n < points.size(); ++n)
          ASSERT_EQ(marks[n], n % 3 == 2 ? char(n % 2 + 1) : char(to.within(points[n], limit)))
              << base << ": " << points[n].x << " " << points[n].y << " within " << limit;
      }
    }
    EXPECT_GT(PrimDistance(prims[0]).box_gap({base + 7, base}), 3.99);
    EXPECT_GT(PrimDistance(prims[5]).box_gap({base + 1, base - 4}), 2.99);
  }
  EXPECT_EQ(PrimDistance(line(0, 0, INFINITY, 1)).box_gap({5, 5}), -INFINITY);
  EXPECT_TRUE(std::isnan(PrimDistance(line(0, 0, 1, 1)).box_gap({NAN, 5})));
}

// One sampler for primitive after primitive gives each the points it has alone, bit for bit:
// arcs copied elsewhere (the same angles), arcs of the same start with another sweep or the
// other way round, other kinds between them, and an arc's points as its angles give them.
TEST(Sampler, EachPrimitiveAsAlone) {
  const auto arc_points = [](const Prim::Arc& a) {
    const double start = std::atan2(a.a.y - a.c.y, a.a.x - a.c.x);
    const double turn = signed_sweep(a);
    std::vector<Point> out;
    for (int k = 1; k < 32; ++k) {
      const double angle = start + turn * k / 32;
      out.push_back({a.c.x + a.r * std::cos(angle), a.c.y + a.r * std::sin(angle)});
    }
    out.insert(out.end(), {a.a, a.mid, a.b});
    return out;
  };
  const auto same_bits = [](const std::vector<Point>& x, const std::vector<Point>& y) {
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](Point p, Point q) {
             return std::bit_cast<std::uint64_t>(p.x) == std::bit_cast<std::uint64_t>(q.x) &&
                    std::bit_cast<std::uint64_t>(p.y) == std::bit_cast<std::uint64_t>(q.y);
           });
  };
  const auto reversed = [](Prim prim) {
    auto& a = std::get<Prim::Arc>(prim.variant);
    std::swap(a.a, a.b);
    return prim;
  };
  std::mt19937 random(29);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Prim> prims;
  for (int round = 0; round < 200; ++round) {
    const double from = 360 * unit(random), to = from + 1 + 358 * unit(random), r = 0.5 + unit(random);
    const Prim first = arc(0, 0, r, from, to);
    prims.push_back(first);
    for (const double shift : {4.0, 1024.0, 3.0 + unit(random), 1e6}) prims.push_back(arc(shift, -shift, r, from, to));
    prims.push_back(arc(0, 0, r, from, to - 0.5));
    prims.push_back(reversed(first));
    prims.push_back(arc(0, 0, 2 * r, from, to));
    prims.push_back(round % 2 ? line(0, 0, r, 1) : circle(1, 2, r));
    prims.push_back(first);
  }
  Sampler sampler;
  std::size_t arcs = 0;
  for (std::size_t n = 0; n < prims.size(); ++n) {
    const auto* a = std::get_if<Prim::Arc>(&prims[n].variant);
    const std::vector<Point> expected = a ? arc_points(*a) : samples(prims[n]);
    arcs += a != nullptr;
    EXPECT_TRUE(same_bits(sampler(prims[n]), expected)) << n;
  }
  EXPECT_GT(arcs, 1000u);
}

// The directed distance against one that measures every sample against every primitive in
// order: the same number, bit for bit, for lists of every kind that lie on, about and apart
// from each other, also far from the origin and with a primitive that is not a number.
TEST(DirectedDistance, SameAsEveryPrimitiveMeasured) {
  const auto plain = [](std::span<const Prim> x, std::span<const Prim> y) {
    double largest = 0;
    for (const Prim& prim : x)
      for (const Point& p : samples(prim)) {
        double nearest = INFINITY;
        for (const Prim& q : y) nearest = kavrin_geom::min_skip_nan(nearest, point_to_prim(q, p));
        largest = kavrin_geom::max_skip_nan(largest, nearest);
      }
    return largest;
  };
  std::mt19937 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto list = [&](double base, double jitter) {
    std::vector<Prim> out;
    const auto at = [&](double v) { return base + v + jitter * unit(random); };
    const int count = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < count; ++k) {
      switch (random() % 4) {
        case 0: out.push_back(line(at(0), at(0), at(3), at(k))); break;
        case 1: out.push_back(arc(at(1), at(1), 1 + jitter * unit(random), 360 * unit(random), 360 * unit(random))); break;
        case 2: out.push_back(circle(at(2), at(1), 0.5 + unit(random))); break;
        default: out.push_back(Prim{Prim::Curve{{{at(0), at(2)}, {at(1), at(3)}, {at(3), at(1)}}}}); break;
      }
    }
    return out;
  };
  for (int round = 0; round < 400; ++round) {
    const double base = round % 3 == 0 ? 1e6 : 0;
    const double jitter = (round % 4) * 0.01;
    const auto x = list(base, jitter);
    auto y = round % 5 == 0 ? x : list(base, jitter);
    if (round % 7 == 0) y.push_back(round % 2 ? line(NAN, base, base + 1, base) : line(base, base, base + 1, NAN));
    const double got = directed_distance(x, y), expected = plain(x, y);
    EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << round << ": " << got << " " << expected;
    const double both = symmetric_distance(x, y), both_expected = kavrin_geom::max_skip_nan(expected, plain(y, x));
    EXPECT_EQ(both, both_expected) << round;
  }
}

// The distance to an arc as the angles alone tell it, for the arc's distances to be held to.
double by_angles(const Prim::Arc& arc, Point p) {
  const auto angle = [&](Point q) { return std::atan2(q.y - arc.c.y, q.x - arc.c.x); };
  const double from_start = kavrin_geom::reduce_radians(signed_sweep(arc) > 0 ? angle(p) - angle(arc.a) : angle(arc.a) - angle(p));
  if (sweep(arc) >= from_start) return std::fabs(std::hypot(p.x - arc.c.x, p.y - arc.c.y) - arc.r);
  return std::min(std::hypot(p.x - arc.a.x, p.y - arc.a.y), std::hypot(p.x - arc.b.x, p.y - arc.b.y));
}

// Arcs of every sweep, both ways round, and points on and about the directions of their ends:
// the distance is the one the angles give, bit for bit.
TEST(PrimDistance, ArcsAsTheAnglesTellThem) {
  std::vector<Prim> arcs;
  const double spans[][2] = {{0, 90}, {30, 210}, {10, 190}, {10, 189.9999999}, {10, 190.0000001}, {-45, 300},
                             {0, 359.9999999}, {5, 5.0000001}, {170, 200}, {0, 180}, {90, 360}};
  for (const auto& [from, to] : spans)
    for (const double r : {1.0, 1e-3, 250.0}) {
      Prim forward = arc(12.5, -7, r, from, to);
      arcs.push_back(forward);
      Prim& back = arcs.emplace_back(forward);  // the same arc drawn clockwise
      std::swap(std::get<Prim::Arc>(back.variant).a, std::get<Prim::Arc>(back.variant).b);
    }
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const Prim& prim : arcs) {
    const auto& a = std::get<Prim::Arc>(prim.variant);
    const PrimDistance to(prim);
    std::vector<Point> points{a.c, a.a, a.b, a.mid};
    for (const Point end : {a.a, a.b})
      for (const double turn : {0.0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9, 1e-7, -1e-7})
        for (const double reach : {0.5, 1.0, 3.0}) {
          const Point d{end.x - a.c.x, end.y - a.c.y};
          const double c = std::cos(turn), s = std::sin(turn);
          points.push_back({a.c.x + reach * (c * d.x - s * d.y), a.c.y + reach * (s * d.x + c * d.y)});
        }
    for (int k = 0; k < 300; ++k) points.push_back({a.c.x + 2 * a.r * unit(random), a.c.y + 2 * a.r * unit(random)});
    for (const Point p : points) {
      const double expected = by_angles(a, p);
      EXPECT_TRUE(to(p) == expected || (std::isnan(to(p)) && std::isnan(expected))) << p.x << " " << p.y;
    }
  }
}

TEST(Extent, ArcsReachOnlyTheAxisPointsTheyPass) {
  const Prim half[] = {arc(3, 4, 2, 0, 180)};
  const Box box = extent(half);
  EXPECT_NEAR(box.min.x, 1, 1e-12);
  EXPECT_NEAR(box.min.y, 4, 1e-12);
  EXPECT_NEAR(box.max.x, 5, 1e-12);
  EXPECT_NEAR(box.max.y, 6, 1e-12);
  const Box nothing = extent({});
  EXPECT_EQ(nothing, empty_box());
}

TEST(PrimDistance, DirectionDoesNotMatter) {
  EXPECT_EQ(prim_distance(line(0, 0, 5, 1), line(5, 1, 0, 0)), 0);
  const Prim forward = arc(0, 0, 3, 20, 130);
  const auto& f = std::get<Prim::Arc>(forward.variant);
  const Prim backward{Prim::Arc{f.r, f.b, f.mid, f.a, f.c}};
  EXPECT_EQ(prim_distance(forward, backward), 0);
  EXPECT_NEAR(std::fabs(signed_sweep(std::get<Prim::Arc>(backward.variant)) + signed_sweep(f)), 0, 1e-12);
  EXPECT_EQ(prim_distance(line(0, 0, 1, 0), circle(0, 0, 1)), INFINITY);
}

TEST(Coincidence, WholeNoneAndPart) {
  Analysis a;
  a.contours = {rectangle(0, 0, 100, 50), hole(20, 20, 10)};
  const Analysis empty;
  EXPECT_EQ(coincidence(a, a, Rigid::identity(), 0.01), 1);
  EXPECT_EQ(coincidence(a, empty, Rigid::identity(), 0.01), 0);
  EXPECT_EQ(coincidence(empty, empty, Rigid::identity(), 0.01), 0);

  // B is A turned by 90° and shifted; laid back, it coincides wholly.
  Analysis b;
  b.contours = mapped(a.contours, turn(90, 10, 5));
  EXPECT_NEAR(coincidence(a, b, turn(90, 10, 5), 0.01), 1, 1e-12);

  // Without the hole in B: the rectangle coincides, the hole's length does not.
  Analysis plain;
  plain.contours = {a.contours[0]};
  const double outline = 300, circumference = std::numbers::pi * 10;
  EXPECT_NEAR(coincidence(a, plain, Rigid::identity(), 0.01), 2 * outline / (2 * outline + circumference), 1e-12);
}

}  // namespace
}  // namespace kavrin_compare
