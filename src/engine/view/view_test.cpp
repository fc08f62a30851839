/*
 * Checks the JSON view of drawings, mostly from generated DXF text that goes through the package,
 * the reader and the analysis. Where a drawing could hardly produce the wanted input, such as a
 * NaN coordinate, the test fills an analysis by hand and calls shown directly. Values are compared
 * as written JSON text, so number format and nulls are checked along with the content.
 */
#include "kavrin_engine/view/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf_plate.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin_engine::view {
namespace {

using kavrin_inspect::testing::plate;
using kavrin_model::json::Value;
using kavrin_model::contract::Side;

std::string text(const Value& value) {
  std::string out;
  kavrin_model::json::write_value(out, value);
  return out;
}

// Returns a reference into the value passed in, so that value must live as long as the result is
// used. A missing key is reported as a failure, and the test goes on with an empty value.
const Value& at(const Value& value, std::string_view key) {
  const Value* member = value.as_object()->find(key);
  if (!member) ADD_FAILURE() << "no " << key;
  // Static, so that the reference returned for a missing key stays valid after the call.
  static const Value none;
  return member ? *member : none;
}

// Runs view on a package with the single file p.dxf and the default spec, with one unit override
// if given. The segment limit is left at its default.
std::optional<Value> view_of(const std::string& dxf, Side side = Side::B,
                             std::optional<kavrin_model::contract::UnitOverride> unit = {}) {
  package::Package package;
  EXPECT_TRUE(package.add("p.dxf", dxf, {}));
  kavrin_model::contract::RunSpec spec = default_spec(nullptr, package);
  if (unit) spec.unit_overrides = {*unit};
  return view(spec, side, package, "p.dxf");
}

TEST(View, AnOutlineOfFourLines) {
  const auto shown = view_of(plate(200, 100).dxf());
  ASSERT_TRUE(shown);
  EXPECT_EQ(text(at(*shown, "bbox_mm")), "[0.0,0.0,200.0,100.0]");
  EXPECT_EQ(text(at(*shown, "unit")), R"("mm")");
  // Refers into *shown, which is why the view is held in a variable of its own.
  const kavrin_model::json::Array& paths = *at(*shown, "paths").as_array();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(text(at(paths[0], "closed")), "true");
  EXPECT_EQ(text(at(paths[0], "depth")), "0");
  EXPECT_EQ(text(at(paths[0], "layer")), R"("CUT")");
  EXPECT_EQ(text(at(paths[0], "process")), R"("cut")");
  const kavrin_model::json::Array& segments = *at(paths[0], "segments").as_array();
  // The four sides stay four segments of one closed path; view does not merge them into a
  // rectangle.
  ASSERT_EQ(segments.size(), 4u);
  for (const Value& s : segments) EXPECT_EQ(text(at(s, "t")), R"("line")");
  EXPECT_EQ(text(at(*shown, "texts")), "[]");
}

TEST(View, PathsKeepCutAndEtchOnly) {
  // An etch line, a hole (depth 1) and a contour on a layer the profile does not name.
  const auto shown = view_of(plate(50, 40).hole(10, 10, 4).etch(5, 30, 45, 30).line({0, 60}, {9, 60}, "DIM").dxf());
  ASSERT_TRUE(shown);
  std::vector<std::string> paths;
  // Each path is reduced to process, depth and layer, for example "cut 1 CUT" for the hole.
  for (const Value& p : *at(*shown, "paths").as_array()) {
    paths.push_back(*at(p, "process").as_string() + " " + text(at(p, "depth")) + " " + *at(p, "layer").as_string());
  }
  // Sorted so that the test does not depend on the order in which the analysis lists contours.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"cut 0 CUT", "cut 1 CUT", "etch 0 ETCH"}));
  // The DIM line lies at y = 60; had it been counted, the box would reach 60 instead of 40.
  EXPECT_EQ(text(at(*shown, "bbox_mm")), "[0.0,0.0,50.0,40.0]");

  // Both the line and the outline box vanish when the only contour is ignored, yet the text is
  // still listed: texts do not depend on the process of a contour.
  const auto ignored = view_of(kavrin_inspect::testing::drawing().line({0, 0}, {9, 0}, "DIM").text({1, 1}, "x").dxf());
  ASSERT_TRUE(ignored);
  EXPECT_EQ(text(at(*ignored, "paths")), "[]");
  EXPECT_EQ(text(at(*ignored, "bbox_mm")), "null");
  EXPECT_EQ(at(*ignored, "texts").as_array()->size(), 1u);
}

// Arcs are given as radius, start, middle, end and centre. The expected sweep is positive for
// counter-clockwise and negative for clockwise travel, and it may exceed pi: a quarter turn left
// undone gives -3pi/2.
TEST(View, ArcsAndNumbersThatAreNotFinite) {
  using kavrin_inspect::Prim;
  const double nan = std::nan("");
  struct Case {
    std::string name;
    Prim::Arc arc;
    std::string expected;
  } cases[] = {
      {"counter-clockwise", {10, {10, 0}, {0, 10}, {-10, 0}, {0, 0}},
       R"({"a":[10.0,0.0],"b":[-10.0,0.0],"c":[0.0,0.0],"r":10.0,"start":0.0,"sweep":3.141592653589793,"t":"arc"})"},
      {"clockwise", {10, {-10, 0}, {0, 10}, {10, 0}, {0, 0}},
       R"({"a":[-10.0,0.0],"b":[10.0,0.0],"c":[0.0,0.0],"r":10.0,"start":3.141592653589793,"sweep":-3.141592653589793,"t":"arc"})"},
      {"counter-clockwise across the cut at pi", {1, {0, 1}, {-1, 0}, {0, -1}, {0, 0}},
       R"({"a":[0.0,1.0],"b":[0.0,-1.0],"c":[0.0,0.0],"r":1.0,"start":1.5707963267948966,"sweep":3.141592653589793,"t":"arc"})"},
      {"three quarters clockwise", {1, {0, 1}, {1, 0}, {-1, 0}, {0, 0}},
       R"({"a":[0.0,1.0],"b":[-1.0,0.0],"c":[0.0,0.0],"r":1.0,"start":1.5707963267948966,"sweep":-4.71238898038469,"t":"arc"})"},
      {"not a number", {nan, {nan, 0}, {0, 1}, {1, 0}, {0, 0}},
       R"({"a":[null,0.0],"b":[1.0,0.0],"c":[0.0,0.0],"r":null,"start":null,"sweep":null,"t":"arc"})"},
  };
  for (const Case& c : cases) {
    kavrin_inspect::Analysis analysis;
    kavrin_inspect::Contour contour;
    contour.prims = {Prim{c.arc}};
    // The box is made up and need not fit the arc, since shown takes it as given and does not
    // derive it from the segments.
    contour.bbox = {{-1, 0}, {1, 1}};
    contour.layer = "CUT";
    analysis.contours = {contour};
    const Value shown_view = shown(kavrin_geom::Drawing{}, analysis);
    const Value& path = (*at(shown_view, "paths").as_array())[0];
    EXPECT_EQ(text((*at(path, "segments").as_array())[0]), c.expected) << c.name;
  }

  // A coordinate that is not a number leaves the box alone; an infinite one is written as null.
  kavrin_inspect::Analysis analysis;
  kavrin_inspect::Contour first, second;
  // The NaN is skipped, so the smallest x comes from the second contour (1) while the smallest y
  // falls from 0 to -1.
  first.bbox = {{nan, 0}, {5, 5}};
  // Infinity is not skipped: it wins the largest x and is then written as null. The largest y
  // stays 5, as 2 is smaller.
  second.bbox = {{1, -1}, {std::numeric_limits<double>::infinity(), 2}};
  second.process = kavrin_inspect::Process::Etch;
  first.prims = {Prim{Prim::Curve{{{nan, 1}, {2, 3}}}}};
  kavrin_inspect::Contour ignored;
  // Larger than both other boxes, so any leak of an ignored contour into the bounds would show at
  // once.
  ignored.bbox = {{-100, -100}, {100, 100}};
  ignored.process = kavrin_inspect::Process::Ignore;
  analysis.contours = {first, ignored, second};
  const Value shown_view = shown(kavrin_geom::Drawing{}, analysis);
  EXPECT_EQ(text(at(shown_view, "bbox_mm")), "[1.0,-1.0,null,5.0]");
  EXPECT_EQ(text(at(shown_view, "unit")), "null");
  EXPECT_EQ(text((*at((*at(shown_view, "paths").as_array())[0], "segments").as_array())[0]),
            R"({"points":[[null,1.0],[2.0,3.0]],"t":"curve"})");
}

// Invisible texts and texts on a frozen layer are left out, while paper space texts are kept.
// Inches become millimetres: (1, 2) gives 25.4 and 50.8, and height 0.1 gives 2.54.
TEST(View, TextsThatAreShown) {
  const std::string dxf = plate(10, 10)
                              .inch()
                              .layer("FROZEN", true)
                              .text({1, 2}, "shown", 0.1)
                              .text({3, 3}, "invisible").invisible()
                              .text({4, 4}, "frozen", 1, "FROZEN")
                              .text({5, 5}, "paper").paper_space()
                              .dxf();
  const auto shown = view_of(dxf);
  ASSERT_TRUE(shown);
  EXPECT_EQ(text(at(*shown, "unit")), R"("inch")");
  EXPECT_EQ(text(at(*shown, "texts")),
            R"([{"at":[25.4,50.8],"content":"shown","height":2.54,"layer":"TEXT","rotation_deg":0.0},)"
            R"({"at":[127.0,127.0],"content":"paper","height":63.5,"layer":"TEXT","rotation_deg":0.0}])");
}

// The plate has four segments: a limit of 4 is met exactly and passes, a limit of 3 gives no view
// at all rather than a shortened one.
TEST(View, NoViewPastTheSegmentBudget) {
  package::Package package;
  ASSERT_TRUE(package.add("p.dxf", plate(100, 50).dxf(), {}));
  const kavrin_model::contract::RunSpec spec = default_spec(nullptr, package);
  EXPECT_TRUE(view(spec, Side::B, package, "p.dxf", 4).has_value());
  EXPECT_FALSE(view(spec, Side::B, package, "p.dxf", 3).has_value());
}

TEST(View, WhichFilesHaveAView) {
  // Without units there is still a view, but with no paths and no box; only the texts remain, in
  // drawing units.
  const std::string bare = plate(10, 10).no_units().text({1, 1}, "t", 2).dxf();
  const kavrin_model::contract::UnitOverride inch{Side::B, "p.dxf", kavrin_model::contract::LengthUnit::Inch};
  const auto unknown = view_of(bare);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(text(at(*unknown, "unit")), "null");
  EXPECT_EQ(text(at(*unknown, "paths")), "[]");
  EXPECT_EQ(text(at(*unknown, "bbox_mm")), "null");
  EXPECT_EQ(text(at((*at(*unknown, "texts").as_array())[0], "height")), "2.0");  // drawing units
  // The temporary view lives until the end of the full expression, long enough for text to read
  // the reference.
  EXPECT_EQ(text(at(*view_of(bare, Side::B, inch), "unit")), R"("inch")");
  EXPECT_EQ(text(at(*view_of(bare, Side::A, inch), "unit")), "null");  // another side's override

  // view reads its input as DXF only, so the head of a DWG file gives no view.
  EXPECT_FALSE(view_of("AC1015" + std::string(100, '\0')));  // DWG bytes
  // The coordinate after group code 10 is not a number, so reading fails and there is no view.
  EXPECT_FALSE(view_of("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n"));
  package::Package package;
  ASSERT_TRUE(package.add("p.dxf", bare, {}));
  // The package holds p.dxf; a name that differs only in case is not found.
  EXPECT_FALSE(view(default_spec(nullptr, package), Side::B, package, "P.dxf"));
}

}  // namespace
}  // namespace kavrin_engine::view
