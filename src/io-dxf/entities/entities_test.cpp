// Entity records into shapes: the kinds, what stays uninterpreted, the drawing plane, extrusion
// and the faults that end a read.
#include <gtest/gtest.h>

#include <numbers>

#include "../test_support.hpp"

namespace kavrin_io_dxf {
namespace {

namespace shape = kavrin_geom::shape;
using kavrin_geom::Shape;
using Kind = ReadErrorKind;
using test::Groups;

// The default end parameter of an ellipse is 2 * pi, so the expected values use the library
// constant rather than a rounded literal.
constexpr double pi = std::numbers::pi;

// Reads records that are expected to succeed. A read error is recorded as a test failure together
// with its line, and an empty drawing is returned. ADD_FAILURE is used because the ASSERT macros
// can't appear in a function that returns a value. The caller therefore keeps running, and has to
// check the entity count before it indexes.
kavrin_geom::Drawing read_ok(const Groups& entities, const Groups& blocks = {}) {
  auto drawing = test::read_entities(entities, blocks);
  if (!drawing.ok()) {
    ADD_FAILURE() << "read failed at line " << drawing.error().line;
    return {};
  }
  return std::move(drawing).value();
}

// A large drawing keeps its entities in the order of their records.
TEST(Entities, ManyInOrder) {
  Groups records;
  // Each point carries its own index as x, so a lost, repeated or swapped record shows up as a
  // wrong coordinate.
  for (int k = 0; k < 40000; ++k)
    records.insert(records.end(), {{0, "POINT"}, {10, std::to_string(k)}, {20, "0"}});
  const kavrin_geom::Drawing drawing = read_ok(records);
  ASSERT_EQ(drawing.entities.size(), 40000u);
  // ASSERT rather than EXPECT ends the loop at the first mismatch, so one shift in the order
  // doesn't print thousands of failures.
  for (std::size_t k = 0; k < drawing.entities.size(); ++k)
    ASSERT_EQ(std::get<shape::Point>(drawing.entities[k].shape()).at.x, static_cast<double>(k));
}

// One record per case, compared as a whole shape. Text is decoded on the way: "%%c10" becomes
// "Ø10" and "\\P" a line break. The group 3 pieces of an MTEXT come before group 1 even when group
// 1 stands first, so "end", "A\\P", "B " gives "A\nB end". Without a height, text gets 0. An empty
// DIMENSION text becomes nullopt, not an empty string.
TEST(Entities, Kinds) {
  struct Case {
    Groups record;
    Shape shape;
  };
  // Arc angles stay as written, here -30 and 400. The minor axis of an ellipse is the major axis
  // turned by 90 degrees and scaled by group 40: (4, 0) at 0.5 gives (-0.0, 2). Equal start and
  // end parameters mean a full turn, so 1 and 1 become 1 and 1 + 2 * pi. A bulge belongs to the
  // vertex before it, and a VERTEX with flag 16 is dropped, which is why (9, 9) is absent from the
  // expected polyline.
  const Case cases[] = {
      {{{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}}, shape::Line{{1, 2}, {3, 4}}},
      {{{0, "CIRCLE"}, {10, "1"}, {20, "2"}, {40, "3"}}, shape::Circle{{1, 2}, 3}},
      {{{0, "ARC"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "-30"}, {51, "400"}},
       shape::Arc{{1, 2}, 3, -30, 400}},
      {{{0, "ELLIPSE"}, {10, "1"}, {20, "2"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {41, "1"},
        {42, "1"}},
       shape::Ellipse{{1, 2}, {4, 0}, {-0.0, 2}, 1, 1 + 2 * pi}},
      {{{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {40, "1"}},
       shape::Ellipse{{0, 0}, {1, 0}, {-0.0, 1}, 0, 2 * pi}},
      {{{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"}},
       shape::Polyline{{{0, 0, 0.5}, {1, 0, 0}}, true}},
      {{{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "1"}, {0, "VERTEX"},
        {70, "16"}, {10, "9"}, {20, "9"}, {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "SEQEND"}},
       shape::Polyline{{{0, 0, 1}, {1, 0, 0}}, true}},
      {{{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {50, "30"}, {1, "%%c10"}},
       shape::Text{"Ø10", {1, 2}, 2.5, 30}},
      {{{0, "TEXT"}, {10, "1"}, {20, "2"}}, shape::Text{"", {1, 2}, 0, 0}},
      {{{0, "MTEXT"}, {10, "1"}, {20, "2"}, {1, "end"}, {3, "A\\P"}, {3, "B "}},
       shape::Text{"A\nB end", {1, 2}, 0, 0}},
      // The direction vector wins over group 50.
      {{{0, "MTEXT"}, {10, "1"}, {20, "2"}, {50, "10"}, {11, "0"}, {21, "-2"}, {1, "x"}},
       shape::Text{"x", {1, 2}, 0, -90}},
      {{{0, "MTEXT"}, {10, "1"}, {20, "2"}, {50, "10"}, {1, "x"}}, shape::Text{"x", {1, 2}, 0, 10}},
      // The 11 of an embedded object (after group 101) is not the text's direction.
      {{{0, "MTEXT"}, {10, "1"}, {20, "2"}, {1, "x"}, {101, "Embedded Object"}, {11, "0"},
        {21, "1"}},
       shape::Text{"x", {1, 2}, 0, 0}},
      {{{0, "POINT"}, {10, "1"}, {20, "2"}}, shape::Point{{1, 2}}},
      {{{0, "DIMENSION"}, {1, "\\A1;12"}}, shape::Annotation{"12", false}},
      {{{0, "DIMENSION"}, {1, ""}}, shape::Annotation{std::nullopt, false}},
      {{{0, "HATCH"}, {10, "1"}}, shape::Annotation{std::nullopt, true}},
      {{{0, "SPLINE"}, {71, "1"}, {70, "1"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {10, "0"},
        {20, "0"}, {10, "1"}, {20, "1"}, {41, "1"}, {41, "2"}},
       shape::Spline(shape::SplineCurve{{0, 0, 1, 1}, {{0, 0}, {1, 1}}, {1, 2}, 1, true})},
  };
  for (const Case& c : cases) {
    const auto drawing = read_ok(c.record);
    // Stops the test here, since entities[0] on an empty list would be undefined behaviour.
    ASSERT_EQ(drawing.entities.size(), 1u) << c.record[0].second;
    EXPECT_EQ(drawing.entities[0].shape(), c.shape) << c.record[0].second;
  }
}

TEST(Entities, CommonGroups) {
  // The first point sets the shared groups out of their defaults, except for the layer; the second
  // sets none and shows what a bare record gets.
  const auto drawing = read_ok({{0, "POINT"}, {5, "1F"}, {6, "DASHED"}, {67, "1"}, {60, "1"},
                                {10, "0"}, {20, "0"}, {0, "POINT"}, {10, "0"}, {20, "0"}});
  ASSERT_EQ(drawing.entities.size(), 2u);
  const auto& first = drawing.entities[0];
  EXPECT_EQ(drawing.handle(first), "1F");
  EXPECT_EQ(drawing.linetype(first), "DASHED");
  // The record has no group 8, so it falls to layer "0".
  EXPECT_EQ(drawing.layer(first), "0");
  EXPECT_EQ(first.line, 3u);
  EXPECT_TRUE(first.paper_space);
  EXPECT_FALSE(first.visible);
  EXPECT_TRUE(drawing.block_path(first).empty());
  // A missing handle is reported as no value, distinct from an empty one.
  EXPECT_FALSE(drawing.handle(drawing.entities[1]).has_value());
  EXPECT_TRUE(drawing.entities[1].visible);
}

TEST(Entities, KeptUninterpreted) {
  // These records don't end the read; each is set aside whole. The ellipse has a major axis that
  // leaves the xy plane, and the line an extrusion along y, neither up nor down. The last four
  // splines have falling knots, two weights for one control point, a control point without y, and
  // no control point. A missing y is thus tolerated here, while in an LWPOLYLINE it is a fault.
  const Groups records[] = {
      {{0, "3DFACE"}, {10, "0"}},
      {{0, "MINSERT"}, {2, "B"}},
      {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {31, "1"}, {40, "1"}},
      {{0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "SEQEND"}},
      {{0, "LINE"}, {210, "0"}, {220, "1"}, {230, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}},
      // 4 control points of degree 3 need 8 knots.
      {{0, "SPLINE"}, {71, "3"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"},
       {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "2"}, {20, "0"}, {10, "3"},
       {20, "0"}},
      // Knots that pass the count, but a degree that 3 control points cannot carry.
      {{0, "SPLINE"}, {71, "3"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
       {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "2"}, {20, "0"}},
      {{0, "SPLINE"}, {40, "1"}, {40, "0"}, {10, "0"}, {20, "0"}},
      {{0, "SPLINE"}, {40, "0"}, {40, "1"}, {10, "0"}, {20, "0"}, {41, "1"}, {41, "1"}},
      {{0, "SPLINE"}, {40, "0"}, {40, "1"}, {10, "0"}},
      {{0, "SPLINE"}, {40, "0"}},
  };
  for (const Groups& record : records) {
    Groups with_layer = record;
    // Inserted directly after the 0 group so that they belong to the record itself. Appended at
    // the end, they would fall to the SEQEND of the POLYLINE case.
    with_layer.insert(with_layer.begin() + 1, {{5, "A1"}, {8, "CUT"}});
    const auto drawing = read_ok(with_layer);
    EXPECT_TRUE(drawing.entities.empty()) << record[0].second;
    // The POLYLINE also counts once: its VERTEX and SEQEND records are kept with it, not listed
    // separately.
    ASSERT_EQ(drawing.uninterpreted.size(), 1u) << record[0].second;
    const auto& kept = drawing.uninterpreted[0];
    EXPECT_EQ(kept.kind, record[0].second);
    EXPECT_EQ(kept.handle, "A1");
    EXPECT_EQ(kept.layer, "CUT");
    EXPECT_EQ(kept.line, 3u);
  }
  // The counterpart to the refused cubic above: 4 control points and degree 3 need 4 + 3 + 1 = 8
  // knots, and here there are 8.
  const Groups spline_of_degree_three{{0, "SPLINE"}, {71, "3"}, {40, "0"}, {40, "0"}, {40, "0"},
                                      {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
                                      {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "2"},
                                      {20, "0"}, {10, "3"}, {20, "0"}};
  EXPECT_EQ(read_ok(spline_of_degree_three).entities.size(), 1u);
}

TEST(Entities, DrawingPlane) {
  // The first record with a z value fixes the plane for the rest of the reading.
  const auto drawing = read_ok({{0, "LINE"}, {10, "0"}, {20, "0"}, {30, "5"}, {11, "1"}, {21, "1"},
                                {31, "5"}, {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"},
                                {0, "LWPOLYLINE"}, {38, "5"}, {10, "0"}, {20, "0"}});
  // The line fixes the plane at z 5 and the polyline lies on it through its elevation in group 38.
  // The circle gives no z, which counts as 0 and puts it off the plane.
  EXPECT_EQ(drawing.entities.size(), 2u);
  ASSERT_EQ(drawing.uninterpreted.size(), 1u);
  EXPECT_EQ(drawing.uninterpreted[0].kind, "CIRCLE");
}

TEST(Entities, MirroringExtrusion) {
  // Object coordinates are mirrored in x when seen from below; world coordinates are not.
  const Groups below{{210, "0"}, {220, "0"}, {230, "-1"}};
  struct Case {
    Groups record;
    Shape shape;
  };
  // Mirroring maps an angle a to 180 - a and reverses the sense of turning. The arc from 0 to 90
  // therefore gets its ends swapped as well, giving 90 to 180, bulges change sign, and text at 0
  // turns to 180. The ellipse keeps its centre and major axis, but its minor axis follows the
  // normal: (0, 0, -1) x (2, 0, 0) is (0, -2, 0), scaled by 0.5 to (0, -1).
  const Case cases[] = {
      {{{0, "CIRCLE"}, {10, "10"}, {20, "0"}, {40, "1"}}, shape::Circle{{-10, 0}, 1}},
      {{{0, "ARC"}, {10, "10"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}},
       shape::Arc{{-10, 0}, 1, 90, 180}},
      {{{0, "LWPOLYLINE"}, {10, "10"}, {20, "0"}, {42, "1"}, {10, "20"}, {20, "0"}},
       shape::Polyline{{{-10, 0, -1}, {-20, 0, -0.0}}, false}},
      {{{0, "TEXT"}, {10, "10"}, {20, "0"}, {1, "A"}}, shape::Text{"A", {-10, 0}, 0, 180}},
      {{{0, "LINE"}, {10, "10"}, {20, "0"}, {11, "20"}, {21, "5"}}, shape::Line{{10, 0}, {20, 5}}},
      {{{0, "POINT"}, {10, "10"}, {20, "0"}}, shape::Point{{10, 0}}},
      {{{0, "MTEXT"}, {10, "10"}, {20, "0"}, {1, "A"}}, shape::Text{"A", {10, 0}, 0, 0}},
      {{{0, "ELLIPSE"}, {10, "10"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}},
       shape::Ellipse{{10, 0}, {2, 0}, {0, -1}, 0, 2 * pi}},
  };
  for (const Case& c : cases) {
    Groups mirrored = c.record;
    // The extrusion comes after the coordinates, so mirroring can't depend on having met it before
    // them.
    mirrored.insert(mirrored.end(), below.begin(), below.end());
    const auto drawing = read_ok(mirrored);
    ASSERT_EQ(drawing.entities.size(), 1u) << c.record[0].second;
    EXPECT_EQ(drawing.entities[0].shape(), c.shape) << c.record[0].second;
  }
  // An extrusion of (0, 0, 1) written out is the same as none: x stays 10.
  const auto upright = read_ok(
      {{0, "CIRCLE"}, {10, "10"}, {20, "0"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "1"}});
  EXPECT_EQ(upright.entities[0].shape(), (Shape{shape::Circle{{10, 0}, 1}}));
}

TEST(Entities, Faults) {
  struct Case {
    std::string_view name;
    Groups records;
    ReadError error;
  };
  const Case cases[] = {
      {"circle of radius 0",
       {{0, "POINT"}, {10, "0"}, {20, "0"}, {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "0"}},
       {6, Kind::BadNumber}},
      {"arc of negative radius",
       {{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "-1"}, {50, "0"}, {51, "1"}},
       {3, Kind::BadNumber}},
      {"ellipse without axis",
       {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}, {40, "1"}},
       {3, Kind::BadNumber}},
      {"number that does not read",
       {{0, "LINE"}, {10, "x"}, {20, "0"}, {11, "1"}, {21, "1"}},
       {5, Kind::BadNumber}},
      {"missing end point", {{0, "LINE"}, {10, "0"}, {20, "0"}}, {3, Kind::MissingGroup}},
      {"paper space not an integer",
       {{0, "POINT"}, {67, "yes"}, {10, "0"}, {20, "0"}},
       {5, Kind::BadNumber}},
      {"bulge before the first vertex",
       {{0, "LWPOLYLINE"}, {42, "1"}, {10, "0"}, {20, "0"}},
       {4, Kind::BadStructure}},
      {"vertex without y",
       {{0, "LWPOLYLINE"}, {10, "0"}, {10, "1"}, {20, "0"}, {42, "x"}},
       {8, Kind::BadNumber}},
      {"vertex without y, read to the end",
       {{0, "LWPOLYLINE"}, {10, "0"}, {10, "1"}, {20, "0"}},
       {3, Kind::MissingGroup}},
      {"polyline without vertices", {{0, "LWPOLYLINE"}, {70, "1"}}, {3, Kind::MissingGroup}},
      {"y before the first control point",
       {{0, "SPLINE"}, {20, "0"}, {10, "0"}},
       {4, Kind::BadStructure}},
      {"negative degree", {{0, "SPLINE"}, {71, "-1"}, {10, "0"}, {20, "0"}}, {3, Kind::BadNumber}},
      {"insert without block name", {{0, "INSERT"}, {10, "0"}, {20, "0"}}, {3, Kind::MissingGroup}},
      {"vertex after an insert",
       {{0, "INSERT"}, {2, "B"}, {0, "VERTEX"}, {0, "SEQEND"}},
       {5, Kind::BadStructure}},
      {"sequence never ended",
       {{0, "POLYLINE"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}},
       {4, Kind::BadStructure}},
      {"sequence end alone", {{0, "SEQEND"}}, {3, Kind::BadStructure}},
      // Grouping faults come first, even after a record that emission refuses.
      {"grouping before emission",
       {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "0"}, {0, "SEQEND"}},
       {7, Kind::BadStructure}},
  };
  for (const Case& c : cases) {
    // Calls the helper directly, because read_ok would count the expected error as a failure.
    const auto drawing = test::read_entities(c.records);
    ASSERT_FALSE(drawing.ok()) << c.name;
    EXPECT_EQ(drawing.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace kavrin_io_dxf
