// The indexes behind duplicates, crossings and nesting give what testing every pair gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "../geometry.hpp"
#include "../test_support.hpp"
#include "kavrin_inspect/box_grid.hpp"
#include "box_index.hpp"
#include "build.hpp"
#include "polygon.hpp"

namespace kavrin_inspect::contours {
namespace {

using kavrin_geom::Point;

// The even-odd rule over every edge.
bool holds_by_every_edge(const std::vector<Point>& q, Point p) {
  bool inside = false;
  for (std::size_t k = 0; k < q.size(); ++k) {
    const Point a = q[k];
    const Point b = q[(k + 1) % q.size()];
    // The strict comparison on both ends counts a vertex at the height of p once: for p.y = 5, an
    // edge from y 0 to 5 is passed over and the next, from 5 to 10, is counted. It also drops
    // horizontal edges, so b.y - a.y is never zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y) > p.x) inside = !inside;
  }
  return inside;
}

// Compares Polygon with the plain edge loop on outlines of 65 to 825 vertices. The seed is fixed,
// so a failing round and probe number can be reproduced.
TEST(Index, PolygonBucketsByHeight) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 20; ++round) {
    std::vector<Point> star;
    const int n = 65 + round * 40;
    for (int k = 0; k < n; ++k) {
      const double r = 5 + 5 * unit(random);
      const double t = 2 * 3.141592653589793 * k / n;
      // Odd rounds snap y to whole numbers. With radii up to 10 that leaves at most 21 heights for
      // 105 vertices or more, so many vertices share a height and horizontal edges turn up.
      star.push_back({r * std::cos(t), round % 2 ? std::round(r * std::sin(t)) : r * std::sin(t)});
    }
    const Polygon polygon(star);
    for (int i = 0; i < 400; ++i) {
      const Point& v = star[static_cast<std::size_t>(i) % star.size()];
      // Every third probe takes the exact y of a vertex, where counting a vertex twice or not at
      // all would flip the answer; the others fall anywhere in the square from -10 to 10.
      const Point p = i % 3 == 0 ? Point{20 * unit(random) - 10, v.y} : Point{20 * unit(random) - 10, 20 * unit(random) - 10};
      ASSERT_EQ(polygon.holds(p), holds_by_every_edge(star, p)) << round << " " << i;
    }
  }
}

TEST(Index, BoxesMeetingAQuery) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> at(0, 100), size(0, 5);
  std::vector<Box> boxes;
  for (int i = 0; i < 3000; ++i) {
    const Point p{at(random), at(random)};
    // Every tenth box is 50 tall while the other sides stay below 5, so the index has to cope with
    // long boxes among small ones.
    boxes.push_back({p, {p.x + size(random), p.y + (i % 10 == 0 ? 50 : size(random))}});
  }
  // A few boxes over all the others, as a plate's outline over its holes, and a tier above them.
  for (const double side : {150.0, 160.0, 2000.0}) boxes.push_back({{-20, -20}, {side, side}});
  const BoxIndex index(boxes);
  for (int q = 0; q < 200; ++q) {
    const Point p{at(random), at(random)};
    const Box query{p, {p.x + size(random), p.y + size(random)}};
    std::vector<std::size_t> found, every;
    // The callback takes whatever it is given, so visit itself must leave out boxes that do not
    // overlap the query.
    index.visit(query, [&](std::size_t i) { found.push_back(i); });
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (overlap(boxes[i], query)) every.push_back(i);
    // The order of visiting is free, hence the sort. Repeats are not removed, so a box visited
    // twice fails the comparison.
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, every);
  }
}

// Points on the boxes' corners and edges, inside and outside, against boxes of every kind: small
// and on a regular grid, long, over all the others, empty, infinite and not a number.
TEST(Index, BoxesHoldingAPoint) {
  std::mt19937 random(4);
  std::uniform_real_distribution<double> at(0, 100), size(0, 5);
  std::vector<Box> boxes;
  // 1600 boxes of side 1.5 at a pitch of 2.5, which leaves gaps of 1 between neighbours for probes
  // to fall into.
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) boxes.push_back({{i * 2.5, j * 2.5}, {i * 2.5 + 1.5, j * 2.5 + 1.5}});
  for (int i = 0; i < 500; ++i) {
    const Point p{at(random), at(random)};
    boxes.push_back({p, {p.x + size(random), p.y + (i % 10 == 0 ? 60 : size(random))}});
  }
  for (const double side : {150.0, 2000.0}) boxes.push_back({{-20, -20}, {side, side}});
  boxes.push_back({{5, 5}, {4, 6}});                  // empty
  boxes.push_back({{7, 7}, {7, 7}});                  // a point
  boxes.push_back({{-INFINITY, 3}, {INFINITY, 4}});  // a band
  // Ordered comparisons with NaN are false, so this box tests that it neither upsets the grid nor
  // hides the others.
  boxes.push_back({{NAN, 0}, {10, 10}});
  // The probes include the band at x = -infinity and, far beyond the finite boxes, on its lower
  // edge, as well as the outer corners of the large boxes.
  std::vector<Point> points{{7, 7}, {NAN, 5}, {-INFINITY, 3.5}, {1e300, 3}, {-20, -20}, {2000, 2000}};
  // The first 200 boxes are five columns of the regular grid. Each gives three of its corners and
  // a point one representable step beyond its right edge, the nearest miss there is.
  for (const Box& b : std::span(boxes).first(200)) {
    points.push_back(b.min);
    points.push_back(b.max);
    points.push_back({b.min.x, b.max.y});
    points.push_back({std::nextafter(b.max.x, INFINITY), b.min.y});
  }
  for (int q = 0; q < 300; ++q) points.push_back({at(random) * 1.3 - 15, at(random) * 1.3 - 15});
  const BoxGrid cells(boxes, 1 << 12);
  for (const Point p : points) {
    std::vector<std::size_t> found, every;
    // Unlike the visit above, the grid may offer boxes that do not hold p, as the callback filters
    // them. It returns false throughout so that the search goes on to every holder instead of
    // ending at the first.
    cells.any_holding(p, [&](std::uint32_t i) {
      if (overlap(boxes[i], {p, p})) found.push_back(i);
      return false;
    });
    // The expected list uses the same overlap test, so the empty, infinite and NaN boxes need no
    // answers written by hand.
    for (std::size_t i = 0; i < boxes.size(); ++i)
      if (overlap(boxes[i], {p, p})) every.push_back(i);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, every) << p.x << " " << p.y;
  }
}

// Lines and circles whose ends crowd within the tolerance of each other, lines that start exactly
// where the segment before them ends, and ends at −0, infinity and not a number: every end gets
// the node that joining every pair within the tolerance gives.
TEST(Index, EndsJoinedAsByEveryPair) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> lattice(0, 40);
  // Neighbours are 0.3 apart, diagonal ones about 0.42. Joining carries on through chains: ends at
  // 0, 0.3 and 0.6 share a node although the outer two are 0.6 apart.
  const double tolerance = 0.35;  // lattice neighbours join, diagonal ones not
  const auto at = [&] { return Point{lattice(random) * 0.3, lattice(random) * 0.3}; };
  std::vector<Seg> segs;
  for (int i = 0; i < 400; ++i) {
    // The circle's centre lies one radius to the left of a, so a is where it starts and ends. The
    // third case reads segs.back(), which is then the line added just before it.
    const Point a = at();
    if (i % 3 == 0)
      segs.push_back({{Geo::Circle{1, {a.x - 1, a.y}}}, segs.size(), a, a, 0});
    else if (i % 3 == 1)
      segs.push_back({{Geo::Line{}}, segs.size(), a, at(), 0});
    else
      segs.push_back({{Geo::Line{}}, segs.size(), segs.back().end, at(), 0});
  }
  // A distance that is NaN fails the <= test, so a NaN end joins nothing, not even another end
  // with the same coordinates. The end at −0 must join the lines' ends at (0, 0), as the two zeros
  // compare equal.
  for (const Point odd : {Point{NAN, 0}, Point{INFINITY, 0}, Point{-0.0, -0.0}, Point{0, NAN}}) {
    segs.push_back({{Geo::Circle{1, {odd.x - 1, odd.y}}}, segs.size(), odd, odd, 0});
    segs.push_back({{Geo::Line{}}, segs.size(), odd, Point{0, 0}, 0});
  }
  const std::size_t n = 2 * segs.size();
  std::vector<std::size_t> every(n);
  std::iota(every.begin(), every.end(), 0);
  // Follows parents up to the group's representative. It terminates because a parent's index is
  // never larger than its child's, which the linking below ensures.
  const auto root = [&](std::size_t i) {
    while (every[i] != i) i = every[i];
    return i;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (distance(point_of(segs, i), point_of(segs, j)) <= tolerance) {
        const std::size_t a = root(i), b = root(j);
        // The larger root is hung under the smaller: roots 5 and 2 give every[5] = 2. Each group
        // is thus represented by its smallest end index, the number join_ends must also give it.
        every[std::max(a, b)] = std::min(a, b);
      }
  for (std::size_t i = 0; i < n; ++i) every[i] = root(i);
  EXPECT_EQ(join_ends(segs, tolerance), std::vector<Index32>(every.begin(), every.end()));
}

TEST(Index, SmallestDistance) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> at(0, 100);
  for (int round = 0; round < 30; ++round) {
    std::vector<Point> points;
    // Every third round puts all points on x = 7, where ordering by x alone separates nothing.
    for (int i = 0; i < 200; ++i) points.push_back({round % 3 == 0 ? 7.0 : at(random), at(random)});
    double best = INFINITY;
    for (std::size_t i = 0; i < points.size(); ++i)
      for (std::size_t j = i + 1; j < points.size(); ++j)
        best = std::fmin(best, std::hypot(points[i].x - points[j].x, points[i].y - points[j].y));
    // The comparison is exact, so smallest_distance must arrive at the very same double as
    // std::hypot over all pairs.
    ASSERT_EQ(smallest_distance(points), best);
  }
  // One point has no pair, and the result is then 0 rather than infinity.
  EXPECT_EQ(smallest_distance({{1, 1}}), 0);
  // The difference of 2e308 exceeds the largest double and becomes infinite.
  EXPECT_EQ(smallest_distance({{-1e308, 0}, {1e308, 0}}), 0);  // not finite
}

// Circles nested in each other, touching at the probe points, side by side, and squares.
TEST(Index, NestingDepths) {
  std::vector<Seg> segs;
  const auto circle = [&](Point c, double r) {
    segs.push_back({{Geo::Circle{r, c}}, segs.size(), {c.x + r, c.y}, {c.x + r, c.y}, 0});
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<double> at(-50, 50), radius(0.001, 20);
  for (int i = 0; i < 300; ++i) circle({at(random), at(random)}, radius(random));
  // Circle i has its centre at -i/2 and radius i/2, so its rightmost point, where it starts, is
  // the origin for all thirty.
  for (int i = 1; i <= 30; ++i) circle({-i * 0.5, 0}, i * 0.5);  // all through (0, 0)
  for (int i = 1; i <= 30; ++i) circle({0, 0}, i * 1e-4);        // concentric, 1e-4 apart
  std::vector<Loop> loops;
  std::vector<Contour> contours;
  // Loops and contours run in parallel: loops[k] and contours[k] describe the same outline, and
  // the bounding box has to be filled in by hand.
  for (std::size_t k = 0; k < segs.size(); ++k) {
    loops.push_back({k, {{k, true}}});
    Contour c;
    c.bbox = box_of(segs[k].extent());
    contours.push_back(c);
  }
  // A few squares of four lines.
  for (double size : {30.0, 60.0, 0.0002}) {
    // The sizes are half sides. The corners of the smallest square lie about 0.00028 from the
    // origin, between the concentric circles of radius 0.0002 and 0.0003.
    Loop loop{contours.size(), {}};
    const Point corners[] = {{-size, -size}, {size, -size}, {size, size}, {-size, size}};
    for (int k = 0; k < 4; ++k) {
      // The step is added before its segment, so segs.size() is the position the segment is about
      // to take.
      loop.steps.push_back({segs.size(), true});
      segs.push_back({{Geo::Line{}}, segs.size(), corners[k], corners[(k + 1) % 4], 0});
    }
    Contour c;
    c.bbox = {corners[0], corners[2]};
    contours.push_back(c);
    loops.push_back(loop);
  }
  const auto depths = nesting_depths(segs, loops, contours, tolerances::max_intervals);
  for (std::size_t k = 0; k < loops.size(); ++k) {
    // A loop's depth is the number of other outlines that hold its first point. Both sides flatten
    // with the same max_intervals, since a different flattening could change the answer where
    // circles touch.
    const Point probe = outline(segs, loops[k], tolerances::max_intervals).front();
    std::uint32_t depth = 0;
    for (std::size_t other = 0; other < loops.size(); ++other)
      if (other != k && holds_by_every_edge(outline(segs, loops[other], tolerances::max_intervals), probe)) ++depth;
    ASSERT_EQ(depths[k], depth) << k;
  }
}

// Outlines of one drawing stay within their bound on points: huge circles share it evenly, small
// ones keep all they want.
TEST(Index, OutlinePointsShared) {
  std::vector<Seg> segs;
  std::vector<Loop> loops;
  const auto add_circle = [&](double r) {
    loops.push_back({loops.size(), {{segs.size(), true}}});
    segs.push_back({{Geo::Circle{r, {0, 0}}}, segs.size(), {r, 0}, {r, 0}, 0});
  };
  add_circle(1);
  EXPECT_EQ(outline_intervals(segs, loops), tolerances::max_intervals);
  for (int i = 0; i < 100; ++i) add_circle(1e14);
  const std::size_t share = outline_intervals(segs, loops);
  // The small circle keeps its 71 intervals; the hundred huge ones divide what remains of the
  // bound, rounded down.
  EXPECT_EQ(share, (tolerances::outline_points - 71) / 100);
  // An open run of n intervals has n + 1 points, hence share + 1 here and 72 for the small
  // circle's 71.
  EXPECT_EQ(outline(segs, loops.back(), share).size(), share + 1);
  EXPECT_EQ(outline(segs, loops.front(), share).size(), 72u);
}

// A closed path of many lines that crosses itself often: the findings are those of testing every
// pair of edges in order.
TEST(Index, CrossingsOfAManyTimesCrossedPath) {
  std::mt19937 random(13);
  std::uniform_real_distribution<double> at(0, 100);
  std::vector<Point> corners;
  // 400 edges are more than small_contour, so the search goes through the BoxIndex rather than the
  // step boxes.
  for (int i = 0; i < 400; ++i) corners.push_back({at(random), at(random)});
  std::vector<kavrin_geom::Entity> lines;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const Point a = corners[k];
    const Point b = corners[(k + 1) % corners.size()];
    lines.push_back(test::line(a.x, a.y, b.x, b.y));
  }
  const Analysis a = analyze(test::drawing(lines), Profile::cut_etch());
  std::vector<Issue> every;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // they share a node
      const Point p = corners[i];
      const Point q = corners[j];
      const Point r{corners[(i + 1) % n].x - p.x, corners[(i + 1) % n].y - p.y};
      const Point s{corners[(j + 1) % n].x - q.x, corners[(j + 1) % n].y - q.y};
      const double d = r.x * s.y - r.y * s.x;
      if (d == 0) continue;
      // Solves p + u·r = q + v·s. With p = (0, 0), r = (2, 0), q = (1, -1) and s = (0, 2), d is 4
      // and u and v are both 0.5, so the lines cross at (1, 0).
      const double u = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / d;
      const double v = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / d;
      // Crossings at the very ends of an edge do not count. The bounds are literals here while
      // crossing() reads tolerances::crossing, so the two have to be kept in step.
      if (1e-9 < u && u < 0.999999999 && 1e-9 < v && v < 0.999999999) {
        const Point x{p.x + u * r.x, p.y + u * r.y};
        every.push_back({{IssueKind::SelfIntersection{}},
                         {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)},
                         {x, x}});
      }
    }
  }
  // Being stable, the sort keeps the second entity ascending among findings with the same first
  // one, which is the order in which search raises them.
  std::stable_sort(every.begin(), every.end(),
                   [](const Issue& l, const Issue& r) { return l.entities[0] < r.entities[0]; });
  // Makes sure the path really crosses itself often, so that the comparison below cannot pass on
  // two nearly empty lists.
  EXPECT_GT(every.size(), 1000u);
  EXPECT_EQ(test::of_kind<IssueKind::SelfIntersection>(a.issues), every);
}

}  // namespace
}  // namespace kavrin_inspect::contours
