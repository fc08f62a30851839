// The measurement end to end: units, totals and the order of findings.
#include "kavrin_inspect/analyze.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "test_support.hpp"

namespace kavrin_inspect {
namespace {

using namespace test;
namespace units = kavrin_geom::units;
using kavrin_geom::DrawingUnit;
constexpr double pi = std::numbers::pi;

TEST(Profile, CutEtchDefault) {
  const Profile p = Profile::cut_etch();
  EXPECT_EQ(p.layers, (LayerMap{{"CUT", Process::Cut}, {"ETCH", Process::Etch}}));
  // The short lines in the tests below, 0.0005 and 0.0002 long, count as zero segments because of
  // this default.
  EXPECT_EQ(p.tolerance, 0.001);
  EXPECT_FALSE(p.unit.has_value());
}

TEST(IssueKind, NamesAndPriorities) {
  const std::vector<IssueKind> kinds{
      {IssueKind::UnitsUnknown{}}, {IssueKind::UnitsUnsupported{}}, {IssueKind::OpenContour{}},
      {IssueKind::DuplicateEdge{}}, {IssueKind::ZeroSegment{}},     {IssueKind::SelfIntersection{}},
      {IssueKind::Branching{}},     {IssueKind::LayerUnassigned{}}, {IssueKind::HiddenContent{}}};
  std::vector<std::string_view> by_tag;
  // One empty slot per kind: a priority of 9 or more makes at() throw, and two kinds sharing one
  // would leave a slot empty, so the comparison below also proves that the priorities are
  // distinct.
  std::vector<std::string_view> by_priority(kinds.size());
  for (const IssueKind& k : kinds) {
    by_tag.push_back(k.name());
    by_priority.at(k.priority()) = k.name();
  }
  EXPECT_EQ(by_tag, (std::vector<std::string_view>{
                        "units_unknown", "units_unsupported", "open_contour", "duplicate_edge",
                        "zero_segment", "self_intersection", "branching", "layer_unassigned",
                        "hidden_content"}));
  EXPECT_EQ(by_priority, (std::vector<std::string_view>{
                             "units_unknown", "units_unsupported", "layer_unassigned", "zero_segment",
                             "duplicate_edge", "branching", "open_contour", "self_intersection",
                             "hidden_content"}));
}

// Without a usable unit the measurement returns before any segment is made, so the finding stands
// alone, with no entities, and the rest of the result stays empty. The code 7 must reach the
// finding unchanged.
TEST(Analyze, UnitsThatStopTheMeasurement) {
  struct Case {
    kavrin_geom::Units units;
    IssueKind finding;
  };
  const Case cases[] = {
      {units::Unstated{}, {IssueKind::UnitsUnknown{}}},
      {units::Unsupported{7}, {IssueKind::UnitsUnsupported{7}}},
  };
  for (const Case& c : cases) {
    const Analysis a = analyze(drawing(rectangle(0, 0, 100, 50), c.units), Profile::cut_etch());
    EXPECT_EQ(a.issues, (std::vector<Issue>{{c.finding, {}, {}}}));
    EXPECT_TRUE(a.contours.empty());
    EXPECT_FALSE(a.totals.has_value());
    EXPECT_FALSE(a.unit.has_value());
  }
}

// The profile's unit is looked at before the drawing's, so unstated units raise no finding here.
TEST(Analyze, ProfileUnitOverridesTheHeader) {
  Profile inch = Profile::cut_etch();
  inch.unit = DrawingUnit::Inch;
  const Analysis a = analyze(drawing(rectangle(0, 0, 100, 50), units::Unstated{}), inch);
  EXPECT_TRUE(a.issues.empty());
  EXPECT_EQ(a.unit, DrawingUnit::Inch);
  ASSERT_TRUE(a.totals.has_value());
  // Lengths scale by 25.4 and areas by its square: the perimeter is 2 * (100 + 50) = 300 inches,
  // and the box's far corner lands at 100 * 25.4 = 2540 and 50 * 25.4 = 1270.
  EXPECT_DOUBLE_EQ(a.totals->cut_length_mm, 300 * 25.4);
  EXPECT_DOUBLE_EQ(a.totals->net_area_mm2, 5000 * 25.4 * 25.4);
  EXPECT_EQ(a.contours.at(0).bbox, (Box{{0, 0}, {2540, 1270}}));
}

TEST(Analyze, Totals) {
  const auto plate = rectangle(0, 0, 100, 50);
  const auto hole = on("CUT", shape::Circle{{50, 25}, 10});
  struct Case {
    const char* name;
    std::vector<kavrin_geom::Entity> entities;
    Totals totals;
    std::vector<std::string_view> findings;
  };
  const Case cases[] = {
      {"rectangle", plate, {5000, 5000, 300, 300, 0, 1}, {}},
      {"with a hole", joined({plate, {hole}}), {5000 - 100 * pi, 5000, 300 + 20 * pi, 300 + 20 * pi, 0, 2}, {}},
      {"a side twice", joined({plate, {line(100, 0, 0, 0)}}), {5000, 5000, 300, 400, 0, 1}, {"duplicate_edge"}},
      {"a short stray line", joined({plate, {line(200, 0, 200.0005, 0)}}), {5000, 5000, 300, 300.0005, 0, 1},
       {"zero_segment"}},
      {"an etch mark", joined({plate, {line(10, 10, 20, 10, "ETCH")}}), {5000, 5000, 300, 300, 10, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyze(drawing(c.entities), Profile::cut_etch());
    EXPECT_EQ(names(a.issues), c.findings);
    // The lines below dereference the optional; a failure here leaves the whole test, so later
    // cases do not run.
    ASSERT_TRUE(a.totals.has_value());
    EXPECT_DOUBLE_EQ(a.totals->net_area_mm2, c.totals.net_area_mm2);
    EXPECT_DOUBLE_EQ(a.totals->bounding_area_mm2, c.totals.bounding_area_mm2);
    EXPECT_DOUBLE_EQ(a.totals->cut_length_mm, c.totals.cut_length_mm);
    EXPECT_DOUBLE_EQ(a.totals->raw_cut_length_mm, c.totals.raw_cut_length_mm);
    EXPECT_DOUBLE_EQ(a.totals->etch_length_mm, c.totals.etch_length_mm);
    EXPECT_EQ(a.totals->pierces, c.totals.pierces);
  }
}

// Totals survive only zero_segment and duplicate_edge findings, and need at least one cut contour.
TEST(Analyze, FindingsThatWithholdTotals) {
  const auto plate = rectangle(0, 0, 100, 50);
  auto hidden = line(10, 10, 20, 10);
  hidden.visible = false;
  struct Case {
    const char* name;
    std::vector<kavrin_geom::Entity> entities;
    std::string_view finding;
  };
  // The branching line starts at the plate's corner (100, 0), where two sides already meet; the
  // bow tie's diagonals cross at (10, 10). The last case names no finding, since the lack of a cut
  // contour is enough to withhold totals.
  const Case cases[] = {
      {"open path", {line(0, 0, 10, 0), line(10, 0, 10, 10)}, "open_contour"},
      {"branching", joined({plate, {line(100, 0, 120, -10)}}), "branching"},
      {"bow tie", {line(0, 0, 20, 20), line(20, 20, 20, 0), line(20, 0, 0, 20), line(0, 20, 0, 0)},
       "self_intersection"},
      {"unassigned layer", joined({plate, {line(10, 10, 20, 10, "NOTES")}}), "layer_unassigned"},
      {"hidden", joined({plate, {hidden}}), "hidden_content"},
      {"etch only", rectangle(0, 0, 10, 10, "ETCH"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysis a = analyze(drawing(c.entities), Profile::cut_etch());
    EXPECT_FALSE(a.totals.has_value());
    const auto found = names(a.issues);
    if (!c.finding.empty()) {
      // Looks for the finding anywhere in the list, so a case may raise others beside it.
      EXPECT_NE(std::find(found.begin(), found.end(), c.finding), found.end());
    }
  }
}

TEST(Analyze, FindingOrder) {
  // Raised in the order hidden, unassigned, zero, zero, duplicate; reported by priority.
  auto hidden = line(0, 90, 10, 90);
  hidden.visible = false;
  const auto entities = joined({rectangle(0, 0, 100, 50),
                                {line(100, 0, 0, 0), line(300, 0, 300.0002, 0), line(200, 0, 200.0002, 0),
                                 line(0, 80, 10, 80, "NOTES"), hidden}});
  const Analysis a = analyze(drawing(entities), Profile::cut_etch());
  EXPECT_EQ(names(a.issues), (std::vector<std::string_view>{"layer_unassigned", "zero_segment", "zero_segment",
                                                             "duplicate_edge", "hidden_content"}));
  // Equal priorities fall back to the first entity, so 5 comes before 6.
  EXPECT_EQ(a.issues[1].entities, (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(a.issues[2].entities, (std::vector<std::uint64_t>{6}));
  EXPECT_EQ(a.issues[3].entities, (std::vector<std::uint64_t>{0, 4}));
}

// Measured while its entities go, a drawing measures as it does held: contours on each layer
// with their names, open ones, findings; the drawing keeps its names and units.
TEST(Analyze, LettingTheEntitiesGo) {
  auto hidden = line(0, 90, 10, 90, "ETCH");
  hidden.visible = false;
  Profile p = Profile::cut_etch();
  p.layers.emplace("OUTER", Process::Cut);
  // Four contours come of this: three rectangles and one open path, whose two lines meet at (70,
  // 10) although they lie on different layers.
  const Drawing held = drawing(joined({rectangle(0, 0, 100, 50, "OUTER"), rectangle(10, 10, 5, 5),
                                       rectangle(30, 10, 5, 5, "ETCH"),
                                       {line(60, 10, 70, 10), line(70, 10, 70, 20, "OUTER"),
                                        line(0, 80, 10, 80, "NOTES"), hidden}}));
  const Analysis whole = analyze(held, p);
  // These checks keep the equality below from passing on two empty results.
  ASSERT_EQ(whole.contours.size(), 4u);
  ASSERT_EQ(names(whole.issues),
            (std::vector<std::string_view>{"layer_unassigned", "open_contour", "hidden_content"}));
  // A copy, because the call empties the entities of the drawing it is given.
  Drawing going = held;
  EXPECT_EQ(analyze_letting_go(going, p), whole);
  // Zero capacity shows that the storage itself was released; a mere clear() would keep it.
  EXPECT_EQ(going.entities.capacity(), 0u);
  EXPECT_EQ(going.names.size(), held.names.size());
  EXPECT_EQ(going.units, held.units);
}

TEST(Analyze, ProfileWithOtherLayers) {
  Profile p = Profile::cut_etch();
  // Replaces the whole map. An ignored layer yields neither a contour nor a finding, unlike a
  // layer absent from the map, which raises layer_unassigned.
  p.layers = {{"OUTER", Process::Cut}, {"CUT", Process::Ignore}};
  const Analysis a = analyze(drawing(joined({rectangle(0, 0, 10, 10, "OUTER"), rectangle(2, 2, 1, 1)})), p);
  EXPECT_TRUE(a.issues.empty());
  ASSERT_EQ(a.contours.size(), 1u);
  EXPECT_EQ(a.contours[0].layer, "OUTER");
}

}  // namespace
}  // namespace kavrin_inspect
