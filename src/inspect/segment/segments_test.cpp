// From drawing entities to segments: what is skipped, what becomes a finding, and the pieces of
// each shape.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../test_support.hpp"
#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {
namespace {

using namespace test;
// Multiplied into angles given in degrees or used as a sweep in radians; the expected pieces below
// need both units.
constexpr double pi = std::numbers::pi;

// Puts the arguments in the order most tests need, so a call with just a drawing and an issue list
// runs at scale 1 with the layers of the cut_etch profile. Findings land in the caller's vector,
// so a test that calls this more than once with the same vector has to empty it in between.
std::vector<Seg> segments_of(const kavrin_geom::Drawing& d, std::vector<Issue>& issues, double scale = 1,
                             const LayerMap& layers = Profile::cut_etch().layers) {
  return segments(scale, d, layers, issues);
}

// Text, a point, an annotation and a paper-space line all sit on CUT, a layer that is otherwise
// measured, and still give neither a segment nor a finding. Skipping them is silent, unlike hiding
// or an unassigned layer.
TEST(Segments, OnlyGeometryInModelSpace) {
  auto in_paper = line(0, 0, 1, 0);
  in_paper.paper_space = true;
  std::vector<Issue> issues;
  const auto segs = segments_of(drawing({on("CUT", shape::Text{"A", {0, 0}, 2, 0}), on("CUT", shape::Point{{1, 1}}),
                                         on("CUT", shape::Annotation{"12", false}), in_paper}),
                                issues);
  EXPECT_TRUE(segs.empty());
  EXPECT_TRUE(issues.empty());
}

TEST(Segments, HiddenContent) {
  auto invisible = line(0, 0, 3, 4);
  invisible.visible = false;
  // These two lines stay visible themselves and are hidden only through their layer, the second
  // way an entity can be hidden.
  auto frozen = drawing({line(1, 1, 2, 2, "SKETCH"), line(5, 5, 6, 6, "SKETCH")});
  frozen.hidden_layers = {"SKETCH"};
  LayerMap layers = Profile::cut_etch().layers;
  layers["SKETCH"] = Process::Ignore;
  std::vector<Issue> issues;
  EXPECT_TRUE(segments_of(drawing({invisible}), issues).empty());
  // The finding holds the number of hidden entities, their indexes in the drawing and the box
  // around them: here one entity, index 0, from (0,0) to (3,4).
  EXPECT_EQ(issues, (std::vector<Issue>{{{IssueKind::HiddenContent{1}}, {0}, {{0, 0}, {3, 4}}}}));
  issues.clear();
  // The line keeps visible = false, so this covers hiding by flag and an ignored layer together,
  // while `frozen` covers hiding by layer.
  set_layer(invisible, "SKETCH");
  EXPECT_TRUE(segments_of(drawing({invisible}), issues, 1, layers).empty());
  EXPECT_TRUE(segments_of(frozen, issues, 1, layers).empty());
  EXPECT_TRUE(issues.empty());  // hidden on an ignored layer leaves no trace
  // Without the Ignore entry the same frozen lines are reported as one joint finding: count 2,
  // indexes 0 and 1, and a box from (1,1) to (6,6) that spans both.
  EXPECT_TRUE(segments_of(frozen, issues).empty());
  EXPECT_EQ(issues, (std::vector<Issue>{{{IssueKind::HiddenContent{2}}, {0, 1}, {{1, 1}, {6, 6}}}}));
}

// Findings are grouped by layer and sorted by the bytes of the name, so "B" (0x42) precedes "a"
// (0x61) although "a" comes first in the drawing. An entity is listed once for each piece it
// yields: the open polyline of four vertices has three pieces, hence {1, 1, 1}. The CUT and ETCH
// lines still come out as segments and keep their original indexes.
TEST(Segments, UnassignedLayersInByteOrder) {
  const auto d = drawing({line(0, 0, 1, 0, "a"), on("B", shape::Polyline{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 0}}, false}),
                          line(0, 0, 0, 5, "a"), line(0, 0, 9, 0), line(1, 1, 2, 2, "ETCH")});
  std::vector<Issue> issues;
  const auto segs = segments_of(d, issues);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].entity, 3u);
  EXPECT_EQ(segs[0].process, static_cast<std::uint8_t>(Process::Cut));
  EXPECT_EQ(segs[1].process, static_cast<std::uint8_t>(Process::Etch));
  EXPECT_EQ(issues, (std::vector<Issue>{{{IssueKind::LayerUnassigned{"B"}}, {1, 1, 1}, {{0, 0}, {1, 2}}},
                                        {{IssueKind::LayerUnassigned{"a"}}, {0, 2}, {{0, 0}, {1, 5}}}}));
}

// What one segment should look like. Lines and pieces of tag 3 need just the first three members,
// circles add radius and centre, and arcs use all of them.
struct Piece {
  std::size_t kind;  // the Geo tag
  kavrin_geom::Point start, end;
  // start_deg is in degrees but sweep is in radians: an arc from 350 to 10 degrees has start_deg
  // 350 and sweep 20 * pi / 180, about 0.349.
  double radius = 0, start_deg = 0, sweep = 0;
  kavrin_geom::Point centre{};
};

void expect_pieces(const std::vector<Seg>& segs, const std::vector<Piece>& want) {
  // Must stop here on a mismatch, since the loop indexes segs up to want.size(). A fatal assertion
  // leaves just this helper; the calling test goes on.
  ASSERT_EQ(segs.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const Seg& s = segs[i];
    const Piece& w = want[i];
    // Checked fatally before the shape-specific parts: with a wrong tag the get_if blocks below
    // could be passed over and the difference in radius or sweep would go unseen.
    ASSERT_EQ(s.geo.variant.index(), w.kind);
    EXPECT_NEAR(s.start.x, w.start.x, 1e-12);
    EXPECT_NEAR(s.start.y, w.start.y, 1e-12);
    EXPECT_NEAR(s.end.x, w.end.x, 1e-12);
    EXPECT_NEAR(s.end.y, w.end.y, 1e-12);
    if (const auto* a = std::get_if<Geo::Arc>(&s.geo.variant)) {
      EXPECT_DOUBLE_EQ(a->radius, w.radius);
      EXPECT_DOUBLE_EQ(a->start_deg, w.start_deg);
      EXPECT_DOUBLE_EQ(a->sweep, w.sweep);
      EXPECT_NEAR(a->centre.x, w.centre.x, 1e-12);
      EXPECT_NEAR(a->centre.y, w.centre.y, 1e-12);
    }
    if (const auto* c = std::get_if<Geo::Circle>(&s.geo.variant)) {
      EXPECT_DOUBLE_EQ(c->radius, w.radius);
      EXPECT_EQ(c->centre, w.centre);
    }
  }
}

TEST(Segments, PiecesOfEachShape) {
  // Positions of the alternatives in Geo's variant, so they have to follow its order. The cases
  // expect K for a true ellipse and for a spline, where only the end points are compared.
  constexpr std::size_t L = 0, A = 1, C = 2, K = 3;
  struct Case {
    const char* name;
    kavrin_geom::Shape shape;
    std::vector<Piece> pieces;
  };
  // Arcs are expected counter-clockwise, so a clockwise source is turned round. Bulge -1 from
  // (0,0) to (2,0) is a half circle about (1,0), stored from (2,0) at 0 degrees with sweep pi. The
  // mirrored ellipse arc likewise starts at (0,-5), at -90 degrees. Equal start and end angles
  // mean a full turn, still tagged as an arc. An ellipse with axes of equal length becomes a
  // circle or an arc, and a bulge between equal vertices becomes a line of zero length.
  const Case cases[] = {
      {"line", shape::Line{{1, 2}, {3, 4}}, {{L, {1, 2}, {3, 4}}}},
      {"circle", shape::Circle{{1, 1}, 2}, {{C, {3, 1}, {3, 1}, 2, 0, 0, {1, 1}}}},
      {"arc through 0", shape::Arc{{0, 0}, 2, 350, 10},
       {{A, {2 * std::cos(10 * pi / 180), -2 * std::sin(10 * pi / 180)},
         {2 * std::cos(10 * pi / 180), 2 * std::sin(10 * pi / 180)}, 2, 350, 0.3490658503988659}}},
      {"arc of a full turn", shape::Arc{{0, 0}, 1, 30, 390},
       {{A, {std::cos(pi / 6), 0.5}, {std::cos(pi / 6), 0.5}, 1, 30, 2 * pi}}},
      {"arc of no turn", shape::Arc{{0, 0}, 1, 90, 90}, {{A, {0, 1}, {0, 1}, 1, 90, 2 * pi}}},
      {"open polyline", shape::Polyline{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false},
       {{L, {0, 0}, {1, 0}}, {L, {1, 0}, {1, 1}}}},
      {"closed polyline", shape::Polyline{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true},
       {{L, {0, 0}, {1, 0}}, {L, {1, 0}, {1, 1}}, {L, {1, 1}, {0, 0}}}},
      {"clockwise bulge", shape::Polyline{{{0, 0, -1}, {2, 0, 0}}, false},
       {{A, {2, 0}, {0, 0}, 1, 0, pi, {1, 0}}}},
      {"counter-clockwise bulge", shape::Polyline{{{0, 0, 1}, {2, 0, 0}}, false},
       {{A, {0, 0}, {2, 0}, 1, 180, pi, {1, 0}}}},
      {"bulge between equal vertices", shape::Polyline{{{1, 1, 1}, {1, 1, 0}}, false}, {{L, {1, 1}, {1, 1}}}},
      {"round ellipse", shape::Ellipse{{1, 0}, {5, 0}, {0, 5}, 0, 2 * pi}, {{C, {6, 0}, {6, 0}, 5, 0, 0, {1, 0}}}},
      {"round ellipse arc", shape::Ellipse{{0, 0}, {5, 0}, {0, 5}, 0, pi}, {{A, {5, 0}, {-5, 0}, 5, 0, pi}}},
      {"mirrored round ellipse arc", shape::Ellipse{{0, 0}, {5, 0}, {0, -5}, 0, pi / 2},
       {{A, {0, -5}, {5, 0}, 5, -90, pi / 2}}},
      {"ellipse", shape::Ellipse{{0, 0}, {5, 0}, {0, 2}, 0, pi}, {{K, {5, 0}, {-5, 2 * std::sin(pi)}}}},
      {"spline", shape::Spline(shape::SplineCurve{{0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}}, {}, 2, false}), {{K, {0, 0}, {2, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Issue> issues;
    expect_pieces(segments_of(drawing({on("CUT", c.shape)}), issues), c.pieces);
    EXPECT_TRUE(issues.empty());
  }
}

// Lengths are multiplied and angles are not. The arc starts at (2,0), which becomes (50.8,0), and
// ends at (1,1), which becomes (25.4,25.4); the radius and the centre's x become 25.4, and the
// sweep stays pi / 2.
TEST(Segments, ScaledToMillimetres) {
  std::vector<Issue> issues;
  const auto segs = segments_of(drawing({on("CUT", shape::Arc{{1, 0}, 1, 0, 90})}), issues, 25.4);
  expect_pieces(segs, {{1, {50.8, 0}, {25.4, 25.4}, 25.4, 0, pi / 2, {25.4, 0}}});
}

// Geometry that is not finite (here from a huge bulge, or coordinates that overflow on scaling)
// is never measured: it is reported with the hidden content.
TEST(Segments, GeometryThatIsNotFinite) {
  // The polyline's second piece is straight and finite, yet entity 0 is expected to give no
  // segments: one bad piece rules out the whole entity. For the second entity 1e308 * 25.4 exceeds
  // the largest double, about 1.8e308, so it is finite in the drawing and infinite only after
  // scaling.
  const auto d = drawing({on("CUT", shape::Polyline{{{0, 0, 1e300}, {2, 0, 0}, {2, 2, 0}}, false}),
                          line(0, 0, 1e308, 0), line(0, 0, 1, 1)});
  std::vector<Issue> issues;
  const auto segs = segments_of(d, issues, 25.4);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].entity, 2u);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].kind, IssueKind{IssueKind::HiddenContent{2}});
  EXPECT_EQ(issues[0].entities, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(issues[0].bbox.min, (kavrin_geom::Point{0, 0}));
}

}  // namespace
}  // namespace kavrin_inspect
