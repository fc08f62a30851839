// Contour building through the measurement: nodes, duplicates, branching, chains, primitives,
// areas, open ends, crossings and nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <numbers>

#include "../test_support.hpp"

namespace kavrin_inspect {
namespace {

using namespace test;
constexpr double pi = std::numbers::pi;

// Measures the entities under the cut-and-etch profile, numbering them by their place in the list;
// the entity numbers expected below rest on that order.
Analysis measure(std::vector<kavrin_geom::Entity> entities) {
  return analyze(drawing(std::move(entities)), Profile::cut_etch());
}

// The last side of the square stops short of the first side's start by the gap. At 0.0008 the two
// ends share a node and the contour closes; at 0.0012 each end keeps a node of its own, so the
// walk runs from one to the other and the contour stays open.
TEST(Contours, EndsJoinWithinTheTolerance) {
  struct Case {
    double gap;
    bool closed;
  };
  for (const Case c : {Case{0.0008, true}, Case{0.0012, false}}) {
    SCOPED_TRACE(c.gap);
    auto square = rectangle(0, 0, 10, 10);
    square[3] = line(0, 10, 0, c.gap);
    const Analysis a = measure(square);
    // ASSERT rather than EXPECT, as the lines below index into the list and must not run with
    // fewer contours.
    ASSERT_EQ(a.contours.size(), 1u);
    EXPECT_EQ(a.contours[0].closed, c.closed);
    const auto open = of_kind<IssueKind::OpenContour>(a.issues);
    if (c.closed) {
      EXPECT_TRUE(open.empty());
      EXPECT_NEAR(a.contours[0].area, 100, 0.01);
    } else {
      ASSERT_EQ(open.size(), 1u);
      // With just two dangling ends, the gap is the plain distance between them, from (0, 0) to
      // (0, 0.0012).
      EXPECT_DOUBLE_EQ(std::get<IssueKind::OpenContour>(open[0].kind.variant).gap_mm, 0.0012);
      EXPECT_EQ(open[0].entities, (std::vector<std::uint64_t>{0, 3}));
      // The box spans the dangling ends, not the whole contour.
      EXPECT_EQ(open[0].bbox, (Box{{0, 0}, {0, 0.0012}}));
    }
  }
}

// Each node has two segment ends, so the walk starts at the first segment, going forward, and the
// primitives follow the drawing order. Neighbours at a right angle do not join, neither along the
// walk nor where its last primitive meets the first.
TEST(Contours, SquareKeepsItsCorners) {
  const Analysis a = measure(rectangle(0, 0, 7, 7));
  ASSERT_EQ(a.contours.size(), 1u);
  const Contour& c = a.contours[0];
  EXPECT_EQ(c.prims, (std::vector<Prim>{{Prim::Line{{0, 0}, {7, 0}}}, {Prim::Line{{7, 0}, {7, 7}}},
                                        {Prim::Line{{7, 7}, {0, 7}}}, {Prim::Line{{0, 7}, {0, 0}}}}));
  // Exact comparison works because the terms are exact in binary: seen from (0, 0) the sides add
  // 0, 24.5, 24.5 and 0.
  EXPECT_EQ(c.area, 49);
  EXPECT_EQ(c.length, 28);
  EXPECT_EQ(c.depth, 0u);
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(c.layer, "CUT");
  EXPECT_EQ(c.bbox, (Box{{0, 0}, {7, 7}}));
}

TEST(Contours, PrimitivesMergeAlongAChain) {
  // Three collinear pieces, the middle one reversed: one line over the whole path.
  const Analysis path = analyze(drawing({line(0, 0, 1, 0, "ETCH"), line(3, 0, 1, 0, "ETCH"), line(3, 0, 6, 0, "ETCH")}),
                                Profile::cut_etch());
  ASSERT_EQ(path.contours.size(), 1u);
  // The walk starts at (0, 0), the smallest node with one segment end. It meets the second line at
  // that line's end, so it takes it backwards, from 1 to 3, and each piece then joins the one
  // before.
  EXPECT_EQ(path.contours[0].prims, (std::vector<Prim>{{Prim::Line{{0, 0}, {6, 0}}}}));
  EXPECT_EQ(path.contours[0].length, 6);
  EXPECT_EQ(path.contours[0].entities, (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_FALSE(path.contours[0].closed);
  EXPECT_TRUE(path.issues.empty());  // an open etch path raises nothing

  // Two half circles make one circle; a circle entity stays a contour of its own.
  const Analysis round = measure({on("CUT", shape::Arc{{0, 0}, 2, 0, 180}), on("CUT", shape::Arc{{0, 0}, 2, 180, 360}),
                                  on("CUT", shape::Circle{{10, 0}, 1}), line(9, 0, 11, -5)});
  ASSERT_EQ(round.contours.size(), 3u);
  // The two arcs join into one whose ends lie within the merge tolerance of each other, and such a
  // closed chain of a single arc is turned into a circle.
  EXPECT_EQ(round.contours[0].prims, (std::vector<Prim>{{Prim::Circle{2, {0, 0}}}}));
  // Both chords run along the diameter and add nothing; each half circle adds (pi - sin pi) * 4 /
  // 2 = 2 pi.
  EXPECT_NEAR(round.contours[0].area, 4 * pi, 1e-12);
  // Circles are appended before the chains while building, so finding this one second shows that
  // the final order goes by first entity.
  EXPECT_EQ(round.contours[1].prims, (std::vector<Prim>{{Prim::Circle{1, {10, 0}}}}));
  EXPECT_EQ(round.contours[1].entities, (std::vector<std::uint64_t>{2}));
  // The line starts at (9, 0), on the rim of the circle, yet stays apart from it: circles are not
  // members of the graph and share no nodes.
  EXPECT_FALSE(round.contours[2].closed);
}

TEST(Contours, AreaWithArcTerms) {
  // A slot: two lines and two half-round ends of radius 5, drawn as one polyline.
  const auto slot = on("CUT", shape::Polyline{{{0, 0, 0}, {20, 0, 1}, {20, 10, 0}, {0, 10, 1}}, true});
  const Analysis a = measure({slot});
  ASSERT_EQ(a.contours.size(), 1u);
  // The straight-sided polygon gives 20 * 10 = 200, and each half-round end adds its bulge of 12.5
  // pi.
  EXPECT_NEAR(a.contours[0].area, 200 + 25 * pi, 1e-9);
  EXPECT_NEAR(a.contours[0].length, 40 + 10 * pi, 1e-12);
  EXPECT_EQ(a.contours[0].prims.size(), 4u);
  // The box reaches 5 beyond the vertices on both sides, so it has to come from the extent of the
  // arcs and not from their end points.
  EXPECT_EQ(a.contours[0].bbox, (Box{{-5, 0}, {25, 10}}));
  EXPECT_TRUE(a.issues.empty());
}

// The parts are listed out of nesting order, so that depth and not input order must decide: the
// island holds entities 0 to 3, the hole 4 to 7, the plate 8 to 11 and the circle is 12.
TEST(Contours, NestingByTheEvenOddRule) {
  const auto plate = rectangle(0, 0, 100, 100);
  const auto hole = rectangle(20, 20, 60, 60);
  const auto island = rectangle(40, 40, 10, 10);
  const Analysis a = measure(joined({island, hole, plate, {on("CUT", shape::Circle{{90, 90}, 3})}}));
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order;  // first entity, depth
  for (const Contour& c : a.contours) order.push_back({c.entities.front(), c.depth});
  // The circle at (90, 90) lies in the plate but outside the hole, which ends at 80, so its depth
  // is 1. The island lies in both plate and hole, which makes 2.
  EXPECT_EQ(order, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{8, 0}, {4, 1}, {12, 1}, {0, 2}}));
  ASSERT_TRUE(a.totals.has_value());
  // Even depths add their area and odd ones take it away: plate minus hole plus island minus
  // circle.
  EXPECT_NEAR(a.totals->net_area_mm2, 10000 - 3600 + 100 - 9 * pi, 1e-9);

  const Analysis apart = measure(joined({rectangle(0, 0, 1, 1), rectangle(5, 0, 1, 1)}));
  EXPECT_EQ(apart.contours.at(0).depth + apart.contours.at(1).depth, 0u);
  const Analysis etch = analyze(drawing(joined({rectangle(0, 0, 9, 9, "ETCH"), rectangle(1, 1, 1, 1, "ETCH")})),
                                Profile::cut_etch());
  // The second square lies inside the first, but depth is counted among closed cut loops, so
  // etched ones stay at 0.
  EXPECT_EQ(etch.contours.at(0).depth + etch.contours.at(1).depth, 0u);
}

// Contours come by process, depth and first entity, whether circles and chains arrive in a few
// ascending runs (circles inside a plate, then the plate) or in many (etched and cut circles
// alternating, nested in rings).
TEST(Contours, OrderedByProcessDepthAndFirstEntity) {
  for (const int alternating : {0, 1}) {
    std::vector<std::vector<Entity>> parts{rectangle(0, 0, 400, 400)};
    for (int i = 0; i < 40; ++i) {
      // Centres 9 apart with radius 3 leave the circles clear of each other.
      const double x = 10 + 9 * i;
      // The layer changes on odd i in the alternating round alone; otherwise all circles are cut.
      const char* layer = alternating && i % 2 ? "ETCH" : "CUT";
      parts.push_back({on(layer, shape::Circle{{x, 50}, 3})});
      // An inner cut circle has depth 2 inside a cut circle (even i) but depth 1 inside an etched
      // one (odd i), so that depths do not rise with the entity numbers.
      if (alternating && i % 3 == 0) parts.push_back({on("CUT", shape::Circle{{x, 50}, 1})});
    }
    parts.push_back(rectangle(5, 5, 390, 20));
    const Analysis a = measure(joined(parts));
    std::vector<std::tuple<Process, std::uint32_t, std::uint64_t>> order;
    for (const Contour& c : a.contours) order.push_back({c.process, c.depth, c.entities.front()});
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << alternating;
    // In a sorted list equal keys would be neighbours, so this shows that no two contours share a
    // key.
    EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end()) << alternating;
    // Plate, strip and 40 circles make 42; the alternating round adds an inner circle for i = 0,
    // 3, ..., 39, 14 more.
    EXPECT_EQ(order.size(), alternating ? 56u : 42u);
  }
}

TEST(Contours, CrossingsOnceForEachPairOfEntities) {
  const auto bow = on("CUT", shape::Polyline{{{0, 0, 0}, {20, 20, 0}, {20, 0, 0}, {0, 20, 0}}, true});
  const Analysis a = measure({bow});
  // The first and third sides, y = x and x + y = 20, meet at (10, 10). Both belong to entity 0, so
  // the pair is {0, 0} and the box is a single point.
  EXPECT_EQ(a.issues, (std::vector<Issue>{{{IssueKind::SelfIntersection{}}, {0, 0}, {{10, 10}, {10, 10}}}}));

  // A five-pointed star crosses itself five times: one finding for its one entity; drawn as
  // five lines, one finding for each pair of lines that cross.
  std::vector<kavrin_geom::Vertex> star;
  for (int k = 0; k < 5; ++k)
    star.push_back({10 * std::cos(pi / 2 + k * 4 * pi / 5), 10 * std::sin(pi / 2 + k * 4 * pi / 5), 0});
  EXPECT_EQ(of_kind<IssueKind::SelfIntersection>(measure({on("CUT", shape::Polyline{star, true})}).issues).size(), 1u);
  std::vector<kavrin_geom::Entity> lines;
  for (int k = 0; k < 5; ++k) lines.push_back(line(star[k].x, star[k].y, star[(k + 1) % 5].x, star[(k + 1) % 5].y));
  const auto crossings = of_kind<IssueKind::SelfIntersection>(measure(lines).issues);
  ASSERT_EQ(crossings.size(), 5u);
  // Neighbouring lines share a tip and do not count as crossing. The pairs left are 0-2, 0-3, 1-3,
  // 1-4 and 2-4.
  EXPECT_EQ(crossings[0].entities, (std::vector<std::uint64_t>{0, 2}));
}

// A closed curve of one entity that crosses itself: a figure-eight spline, and a polyline whose
// arc piece swings back across the piece before it.
TEST(Contours, OneEntityCrossingItself) {
  // Seven knots for five control points mean degree 1, so the curve is straight pieces between the
  // points; the first and third cross at (12, 12).
  const auto eight = on("CUT", shape::Spline(shape::SplineCurve{{0, 0, 0.25, 0.5, 0.75, 1, 1},
                                             {{0, 0}, {20, 20}, {20, 0}, {0, 30}, {0, 0}}, {}, 1, true}));
  // A bulge of 3 sweeps about 286 degrees on a radius of about 4.49 around (6.17, 2.33), so the
  // arc comes down through (2.33, 0), on the first piece.
  const auto hook = on("CUT", shape::Polyline{{{0, 0, 0}, {10, 0, 3}, {5, -2, 0}}, true});
  for (const auto& entity : {eight, hook}) {
    const Analysis a = measure({entity});
    const auto crossings = of_kind<IssueKind::SelfIntersection>(a.issues);
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_EQ(crossings[0].entities, (std::vector<std::uint64_t>{0, 0}));
    EXPECT_FALSE(a.totals.has_value());
  }
  // A closed polyline with tangent arcs does not cross itself.
  EXPECT_TRUE(measure({on("CUT", shape::Polyline{{{0, 0, 0}, {20, 0, 1}, {20, 10, 0}, {0, 10, 1}}, true})}).issues.empty());
}

TEST(Contours, TJunctionBranches) {
  const Analysis a = measure({line(0, 0, 10, 0), line(10, 0, 20, 0), line(10, 0, 10, 10)});
  EXPECT_EQ(names(a.issues), (std::vector<std::string_view>{"branching", "open_contour"}));
  // The count is that of the members listed at the node (10, 0).
  EXPECT_EQ(a.issues[0].kind, IssueKind{IssueKind::Branching{3}});
  EXPECT_EQ(a.issues[0].bbox, (Box{{10, 0}, {10, 0}}));
  EXPECT_EQ(a.issues[1].entities, (std::vector<std::uint64_t>{0, 1, 2}));
  // The free ends are (0, 0), (20, 0) and (10, 10); the nearest two are 14.14 apart, against 20
  // along the straight run.
  EXPECT_DOUBLE_EQ(std::get<IssueKind::OpenContour>(a.issues[1].kind.variant).gap_mm, std::hypot(10.0, 10.0));
  ASSERT_EQ(a.contours.size(), 1u);
  // From (0, 0) the walk takes two of the three segments and stops at (20, 0), so this is no
  // chain. Each segment then gives its own primitive, and the two collinear lines stay unmerged.
  EXPECT_EQ(a.contours[0].prims, (std::vector<Prim>{{Prim::Line{{0, 0}, {10, 0}}}, {Prim::Line{{10, 0}, {20, 0}}},
                                                    {Prim::Line{{10, 0}, {10, 10}}}}));
}

TEST(Contours, Duplicates) {
  const auto square = rectangle(0, 0, 10, 10);
  struct Case {
    const char* name;
    std::vector<kavrin_geom::Entity> extra;
    std::vector<std::uint64_t> duplicate;  // the finding's entities, none when no finding
  };
  // The square takes entities 0 to 3, so the extras count from 4. Cases with shared ends but
  // different curves between them check that matching nodes alone do not make a duplicate.
  const Case cases[] = {
      {"reversed copy on another cut layer", {line(10, 0, 0, 0.0004, "CUT2")}, {0, 4}},
      {"the same line on etch", {line(0, 0, 10, 0, "ETCH")}, {}},
      {"a circle twice, within the tolerance", {on("CUT", shape::Circle{{5, 5}, 2}), on("CUT", shape::Circle{{5.0006, 5}, 2.0005})}, {4, 5}},
      {"a circle and a larger one", {on("CUT", shape::Circle{{5, 5}, 2}), on("CUT", shape::Circle{{5, 5}, 2.1})}, {}},
      {"an ellipse and its reverse", {on("CUT", shape::Ellipse{{5, 5}, {3, 0}, {0, 1}, 0, pi}),
                                      on("CUT", shape::Ellipse{{5, 5}, {-3, 0}, {0, 1}, 0, pi})}, {4, 5}},
      {"the two halves of an ellipse", {on("CUT", shape::Ellipse{{5, 5}, {3, 0}, {0, 1}, 0, pi}),
                                        on("CUT", shape::Ellipse{{5, 5}, {-3, 0}, {0, -1}, 0, pi})}, {}},
      {"arcs and a line between the same ends, the first arc again",
       {on("CUT", shape::Arc{{5, 5}, 2, 0, 180}), line(7, 5, 3, 5), on("CUT", shape::Arc{{5, 3}, std::sqrt(8.0), 45, 135}),
        on("CUT", shape::Arc{{5.0004, 5}, 2, 0, 180})},
       {4, 7}},
      {"an ellipse drawn twice", {on("CUT", shape::Ellipse{{5, 5}, {3, 0}, {0, 1}, 0, pi}),
                                  on("CUT", shape::Ellipse{{5, 5}, {3, 0}, {0, 1}, 0, pi})}, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile p = Profile::cut_etch();
    // CUT2 must map to the cut process for its line to be compared with the square's; the etched
    // copy in the next case is of another process and is no duplicate.
    p.layers["CUT2"] = Process::Cut;
    const Analysis a = analyze(drawing(joined({square, c.extra})), p);
    const auto found = of_kind<IssueKind::DuplicateEdge>(a.issues);
    if (c.duplicate.empty()) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    // The number counts the copies set aside, without the segment kept.
    EXPECT_EQ(found[0].kind, IssueKind{IssueKind::DuplicateEdge{1}});
    EXPECT_EQ(found[0].entities, c.duplicate);
  }
}

// Copies of two segments, interleaved: one finding for each kept segment, with all its copies.
TEST(Contours, DuplicatesGatheredByTheirKeptSegment) {
  const auto circle = on("CUT", shape::Circle{{5, 5}, 2});
  const Analysis a = measure(joined({rectangle(0, 0, 10, 10),
                                     {line(0, 0, 10, 0), circle, line(10, 0, 0, 0), circle, line(0, 0, 10, 0)}}));
  const auto found = of_kind<IssueKind::DuplicateEdge>(a.issues);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, IssueKind{IssueKind::DuplicateEdge{3}});
  EXPECT_EQ(found[0].entities, (std::vector<std::uint64_t>{0, 4, 6, 8}));
  EXPECT_EQ(found[1].kind, IssueKind{IssueKind::DuplicateEdge{1}});
  EXPECT_EQ(found[1].entities, (std::vector<std::uint64_t>{5, 7}));
}

TEST(Contours, StrayLineIsOpen) {
  const Analysis a = measure({line(0, 0, 3, 4)});
  ASSERT_EQ(a.issues.size(), 1u);
  // Both dangling ends belong to the one line, so the gap is its own length, from the 3-4-5
  // triangle.
  EXPECT_DOUBLE_EQ(std::get<IssueKind::OpenContour>(a.issues[0].kind.variant).gap_mm, 5);
  EXPECT_FALSE(a.totals.has_value());
}

}  // namespace
}  // namespace kavrin_inspect
