/*
 * Feeds short JSON texts to the `View` reader and checks the members that come out or a part of
 * the error message. The texts pass through `read`, which reads them both directly and from an
 * already parsed value, so a disagreement between the two ways fails the test. Two small builders
 * wrap a contour or a segment in its surrounding members, which leaves a case showing just the
 * part under test.
 */
#include "kavrin_report/drawing/view.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kavrin_report::drawing {
namespace {

// Reads a view from text and, parsed first, from a value: both sources must agree.
kavrin_model::Result<View, json::Error> read(const std::string& text) {
  auto from_text = View::from_text(text);
  auto value = json::parse(text);
  // Even the texts meant to be refused must be well-formed JSON: the refusal under test concerns
  // the shape of the view, not the syntax.
  EXPECT_TRUE(value.ok()) << text;
  if (value.ok()) {
    // A parsed value keeps one member per key, so only the text shows a repeated key.
    const bool repeated = !from_text.ok() && from_text.error().message.starts_with("duplicate field");
    if (!repeated) {
      // Only acceptance is compared, not the two error texts; callers see the result read from the
      // text.
      EXPECT_EQ(from_text.ok(), View::from_value(*value).ok()) << text;
    }
  }
  return from_text;
}

std::string view_with_path(const std::string& contour) {
  return R"({"paths": [)" + contour + "]}";
}

// Leaves out `depth` and `layer`, which have defaults, so a refusal can come only from the
// segment.
std::string contour_with(const std::string& segment) {
  return R"({"process": "cut", "closed": false, "segments": [)" + segment + "]}";
}

TEST(View, MinimalViewAndDefaults) {
  auto view = read(R"({"paths": []})");
  ASSERT_TRUE(view.ok()) << view.error().message;
  EXPECT_FALSE(view->unit);
  EXPECT_FALSE(view->bbox_mm);
  EXPECT_TRUE(view->paths.empty());
  EXPECT_TRUE(view->texts.empty());

  // `a` stands before the tag `t`, so the reader must not depend on the tag coming first. An
  // unknown key sits in each kind of object, and null for an optional member counts as absent.
  auto full = read(
      R"({"unit": null, "bbox_mm": null, "colour": 3, "paths": [{"process": "etch", "closed": true,
          "colour": 3, "segments": [{"a": [0, 0], "t": "line", "colour": 3, "b": [10, 0]}]}],
          "texts": [{"at": [1, 2], "height": 3.5, "rotation_deg": 90, "content": "A", "colour": 3}]})");
  ASSERT_TRUE(full.ok()) << full.error().message;
  EXPECT_FALSE(full->unit);
  ASSERT_EQ(full->paths.size(), 1u);
  const Contour& contour = full->paths[0];
  EXPECT_EQ(contour.depth, 0u);
  EXPECT_EQ(contour.layer, "");
  EXPECT_EQ(contour.process, "etch");
  ASSERT_EQ(contour.segments.size(), 1u);
  const auto* line = std::get_if<Segment::Line>(&contour.segments[0].variant);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->b, (Point{10, 0}));
  ASSERT_EQ(full->texts.size(), 1u);
  EXPECT_EQ(full->texts[0].layer, "");
  EXPECT_EQ(full->texts[0].height, 3.5);
}

TEST(View, ArrayForms) {
  // Array elements follow the order of `json_fields`, with the tag first in a segment: the arc
  // reads as c [0, 0], r 10, start 0, sweep 3.14, then a and b.
  auto view = read(view_with_path(R"(["cut", true, 2, "L1", [["circle", [5, 5], 2],
      ["arc", [0, 0], 10, 0, 3.14, [10, 0], [-10, 0]], ["curve", [[0, 0], [1, 1]]]]])"));
  ASSERT_TRUE(view.ok()) << view.error().message;
  const Contour& contour = view->paths[0];
  EXPECT_EQ(contour.depth, 2u);
  EXPECT_EQ(contour.layer, "L1");
  const auto* circle = std::get_if<Segment::Circle>(&contour.segments[0].variant);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->c, (Point{5, 5}));
  EXPECT_EQ(circle->r, 2);
  EXPECT_EQ(std::get<Segment::Arc>(contour.segments[1].variant).sweep, 3.14);
  EXPECT_EQ(std::get<Segment::Curve>(contour.segments[2].variant).points.size(), 2u);

  // A label may leave off its layer at the end, and nothing else.
  auto label = read(R"({"paths": [], "texts": [[[0, 0], 2.5, 0, "x"]]})");
  ASSERT_TRUE(label.ok()) << label.error().message;
  EXPECT_FALSE(read(R"({"paths": [], "texts": [[[0, 0], 2.5, 0]]})").ok());
  EXPECT_FALSE(read(R"({"paths": [], "texts": [[[0, 0], 2.5, 0, "x", "L", 1]]})").ok());
}

TEST(View, Refusals) {
  struct Case {
    std::string text;
    std::string message;  // a part of the error text
  };
  // A default covers a missing member, not a null one, hence the refused null `layer`. `depth`
  // must be written as an integer from 0 to 4294967295: 2.0 fails despite its whole value, and
  // 4294967296 is one too many. In the array form a missing element names the struct, a surplus
  // one gives `invalid length`.
  const Case cases[] = {
      {R"({"paths": [], "paths": []})", "duplicate field `paths`"},
      {R"({"texts": []})", "missing field `paths`"},
      {view_with_path(R"({"process": "cut", "closed": null, "segments": []})"), "invalid type: null"},
      {R"({"paths": [], "texts": [{"at": [0, 0], "height": null, "rotation_deg": 0, "content": ""}]})",
       "invalid type: null"},
      {view_with_path(contour_with(R"({"t": "spline", "a": [0, 0]})")), "unknown variant `spline`"},
      {view_with_path(contour_with(R"({"t": 3, "a": [0, 0], "b": [1, 1]})")), "invalid type"},
      {view_with_path(contour_with(R"({"a": [0, 0], "b": [1, 1]})")), "missing field `t`"},
      {view_with_path(contour_with(R"({"t": "line", "a": [0, 0, 0], "b": [1, 1]})")), "invalid length"},
      {view_with_path(contour_with(R"({"t": "line", "a": [0, 0]})")), "missing field `b`"},
      {view_with_path(R"({"process": "cut", "closed": true, "depth": 2.0, "segments": []})"),
       "expected u32"},
      {view_with_path(R"({"process": "cut", "closed": true, "depth": 4294967296, "segments": []})"),
       "expected u32"},
      {view_with_path(R"({"process": "cut", "closed": true, "depth": -1, "segments": []})"),
       "expected u32"},
      {view_with_path(R"({"process": "cut", "closed": true, "layer": null, "segments": []})"),
       "invalid type: null"},
      {R"({"paths": [3]})", "struct Contour"},
      {R"({"paths": [], "texts": [3]})", "struct Label"},
      {R"(3)", "struct View"},
      {view_with_path(contour_with(R"(["circle", [5, 5]])")), "struct variant Segment::Circle"},
      {view_with_path(contour_with(R"(["line", [5, 5], [1, 1], 3])")), "invalid length"},
  };
  for (const Case& c : cases) {
    auto view = read(c.text);
    // Ends the test at the first accepted text, which has no error to read; a wrong message below
    // lets the remaining cases run.
    ASSERT_FALSE(view.ok()) << c.text;
    EXPECT_NE(view.error().message.find(c.message), std::string::npos)
        << c.text << "\n  gave: " << view.error().message;
  }
}

}  // namespace
}  // namespace kavrin_report::drawing
