/*
 * Tests the SVG text for sizes, path data, circles, marks, numbers that are not finite, and the
 * escaping of XML text. Sheets are put together by hand, so the writer is tested without building
 * a report. Most checks look for exact fragments, so a change in the format of numbers or the
 * order of attributes shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "kavrin_report/markup/writers.hpp"

namespace kavrin_report::markup {
namespace {

using drawing::Contour;
using drawing::Segment;
using drawing::View;
using kavrin_model::contract::Transform;

constexpr double kPi = std::numbers::pi;

// The box is the same whatever the segments are; the writer takes its sizes from the sheet and
// does not read it.
View view_of(std::vector<Segment> segments, std::string process = "cut", bool closed = false) {
  View view;
  view.bbox_mm = drawing::Box{0, 0, 100, 50};
  Contour contour;
  contour.process = std::move(process);
  contour.closed = closed;
  contour.segments = std::move(segments);
  view.paths.push_back(std::move(contour));
  return view;
}

// Keeps only the pointer, so the view must live as long as the sheet.
Sheet sheet_of(const View* b, std::vector<std::string> notes = {"note", "title"}) {
  Sheet sheet;
  sheet.b = b;
  sheet.notes = std::move(notes);
  sheet.min = {0, 0};
  sheet.max = {100, 50};
  return sheet;
}

Segment line(drawing::Point a, drawing::Point b) { return Segment{Segment::Line{a, b}}; }
// The end points stay at (10, 0) and (-10, 0) for any sweep. That is enough here, because only the
// flags derived from the sweep are tested.
Segment half_circle(double sweep) {
  return Segment{Segment::Arc{{0, 0}, 10, 0, sweep, {10, 0}, {-10, 0}}};
}

// A refused document fails the test but yields an empty string, so the checks that follow can
// still run.
std::string svg(const Sheet& sheet) {
  auto text = svg_document(sheet);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MarkupSvg, SizesOfASheet) {
  // A contour without segments must leave no path behind, only the empty group.
  const View b = view_of({});
  const std::string text = svg(sheet_of(&b));
  // The margin is 6 on each side, so 100 becomes 112 wide and the view starts at -6 and -56.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                       "width=\"112mm\" height=\"73.375mm\" viewBox=\"-6 -56 112 73.375\" data-kavrin=\"review\">\n"
                       "<title>title</title>\n<desc>note</desc>\n",
                       0),
            0u)
      << text;
  EXPECT_TRUE(has(text, "<g id=\"KAVRIN_B\" fill=\"none\" stroke=\"#14171a\" stroke-width=\"0.25\">\n</g>\n"));
  EXPECT_FALSE(has(text, "KAVRIN_A"));
  EXPECT_TRUE(has(text, "<g id=\"KAVRIN_CHANGES\" fill=\"none\" stroke=\"#c2410c\" stroke-width=\"0.35\">\n</g>\n"));
  // The notes start one margin and one line below the drawing: 6 + 4.55 = 10.55, then 4.55 more
  // for the second.
  EXPECT_TRUE(has(text, "<g id=\"KAVRIN_NOTE\" font-size=\"3.5000000000000004\" font-family=\"sans-serif\" "
                        "fill=\"#5b6570\">\n<text x=\"0\" y=\"10.55\">note</text>\n"
                        "<text x=\"0\" y=\"15.100000000000001\">title</text>\n</g>\n</svg>\n"))
      << text;

  // The stroke of 0.0025 and the margin of 0.06 both belong to an s of 1, although the sheet is
  // only 0.5 wide.
  Sheet tiny = sheet_of(&b);
  tiny.max = {0.5, 0.25};
  const std::string small = svg(tiny);
  EXPECT_TRUE(has(small, "stroke-width=\"0.0025\"")) << small;
  EXPECT_TRUE(has(small, "viewBox=\"-0.06 -0.31")) << small;
}

TEST(MarkupSvg, PathData) {
  struct Case {
    std::vector<Segment> segments;
    std::string path;
  };
  // Segments that touch share one move, while a gap of 0.001 is wider than the joining tolerance
  // and starts a new one. The "-0" comes from negating a y of zero. An empty curve after a full
  // one adds nothing.
  const Case cases[] = {
      {{line({0, 0}, {10, 0})}, "d=\"M0 -0L10 -0\""},
      {{line({0, 0}, {10, 0}), line({10, 0}, {10, 5})}, "d=\"M0 -0L10 -0L10 -5\""},
      {{line({0, 0}, {10, 0}), line({10, 0.001}, {10, 5})}, "d=\"M0 -0L10 -0M10 -0.001L10 -5\""},
      {{half_circle(kPi)}, "d=\"M10 -0A10 10 0 0 0 -10 -0\""},
      {{half_circle(-kPi)}, "d=\"M10 -0A10 10 0 0 1 -10 -0\""},
      {{half_circle(1.5 * kPi)}, "d=\"M10 -0A10 10 0 1 0 -10 -0\""},
      {{Segment{Segment::Curve{{{0, 0}, {1, 1}, {2, 0}}}}, Segment{Segment::Curve{}}}, "d=\"M0 -0L1 -1L2 -0\""},
  };
  for (const Case& c : cases) {
    const View b = view_of(c.segments);
    const std::string text = svg(sheet_of(&b));
    EXPECT_TRUE(has(text, "<path data-process=\"cut\" " + c.path + "/>")) << c.path << "\n" << text;
  }
  // A mirrored placement of drawing A inverts the sweep flag.
  const View a = view_of({half_circle(kPi)});
  Sheet sheet = sheet_of(nullptr);
  sheet.a = &a;
  sheet.placement = Transform{0, {0, 0}, true};
  EXPECT_TRUE(has(svg(sheet), "A10 10 0 0 1 -10 ")) << svg(sheet);
}

TEST(MarkupSvg, CirclesEtchingAndMarks) {
  // The contour is marked closed, yet with only a circle in it no path and no "Z" may appear.
  const View circle = view_of({Segment{Segment::Circle{{5, 5}, 2}}}, "etch", true);
  Sheet sheet = sheet_of(&circle);
  sheet.marks.push_back({1, {10, 10, 20, 15}});
  const std::string text = svg(sheet);
  EXPECT_FALSE(has(text, "<path"));
  EXPECT_TRUE(has(text, "<circle data-process=\"etch\" stroke-dasharray=\"1 0.75\" cx=\"5\" cy=\"-5\" r=\"2\"/>\n"))
      << text;
  EXPECT_TRUE(has(text, "<rect x=\"8.8\" y=\"-16.2\" width=\"12.4\" height=\"7.4\"/>\n<text x=\"21.8\" y=\""))
      << text;
  EXPECT_TRUE(has(text, "font-family=\"sans-serif\" fill=\"#c2410c\" stroke=\"none\">1</text>\n")) << text;
  // The line back to the start is written in full before the "Z".
  const View closed = view_of({line({0, 0}, {1, 0}), line({1, 0}, {0, 0})}, "cut", true);
  EXPECT_TRUE(has(svg(sheet_of(&closed)), "d=\"M0 -0L1 -0L0 -0Z\""));
}

TEST(MarkupSvg, RefusesSizesThatAreNotFinite) {
  // The distance between the two ends is 2e308, more than a double can hold, so the width becomes
  // infinite.
  const View b = view_of({line({-1e308, 0}, {1e308, 0})});
  Sheet sheet = sheet_of(&b);
  sheet.min = {-1e308, 0};
  sheet.max = {1e308, 50};
  EXPECT_FALSE(svg_document(sheet).has_value());
  sheet.min = {0, 0};
  // The margins add 0.12 * 1.7e308, which takes the width to about 1.9e308, past the limit of
  // about 1.8e308.
  sheet.max = {1.7e308, 50};  // S is finite, the width with its margins is not
  sheet.b = nullptr;
  EXPECT_FALSE(svg_document(sheet).has_value());
  // A point carried by the placement overflows.
  const View a = view_of({line({1.5e308, 1.5e308}, {0, 0})});
  Sheet carried = sheet_of(nullptr);
  carried.a = &a;
  // The sheet itself is of normal size. Turned by 45 degrees, the point gets a y of about 2.1e308
  // and overflows.
  carried.placement = Transform{kPi / 4, {0, 0}, false};
  EXPECT_FALSE(svg_document(carried).has_value());
}

TEST(MarkupXml, Escaping) {
  EXPECT_EQ(xml(""), "");
  EXPECT_EQ(xml("a<b & \"c\" > d"), "a&lt;b &amp; &quot;c&quot; &gt; d");
  // Each white space control character becomes one space, so the length stays the same.
  EXPECT_EQ(xml("tab\tline\nreturn\r"), "tab line return ");
  EXPECT_EQ(xml("it's \xC3\x9F \xF0\x9F\x98\x80"), "it's \xC3\x9F \xF0\x9F\x98\x80");
  // U+FFFE and U+FFFF are valid UTF-8 but not allowed in XML 1.0, so U+FFFD takes their place.
  EXPECT_EQ(xml("\xEF\xBF\xBE\xEF\xBF\xBF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // A stray byte and a sequence cut off at the end each become one U+FFFD. The literals are split
  // because a hex escape would otherwise take in the "b".
  EXPECT_EQ(xml("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kavrin_report::markup
