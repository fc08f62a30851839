/*
 * Checks the PDF and SVG writers for single drawings against exact numbers and texts. Small
 * helpers build segments, contours, labels and views by hand. The PDF tests read the page's
 * content stream back and compare or count its operators, while the SVG tests compare the text
 * itself. Because a view is put together freely, its box and its paths need not agree, and several
 * tests swap the paths of a plain rectangle while keeping its box.
 */
#include "kavrin_report/single/single.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pdf_structure.hpp"

namespace kavrin_report::single {
namespace {

using drawing::Segment;

Segment line(double x0, double y0, double x1, double y1) {
  return Segment{drawing::segment::Line{{x0, y0}, {x1, y1}}};
}
// Derives both end points from the centre, radius and angles in radians, so the segment agrees
// with itself. A radius of 5 about (0, 0) from 0 with a sweep of π / 2 runs from (5, 0) to (0, 5),
// up to rounding.
Segment arc_of(double cx, double cy, double r, double start, double sweep) {
  const drawing::Point a{cx + r * std::cos(start), cy + r * std::sin(start)};
  const drawing::Point b{cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep)};
  return Segment{drawing::segment::Arc{{cx, cy}, r, start, sweep, a, b}};
}
Segment circle(double cx, double cy, double r) { return Segment{drawing::segment::Circle{{cx, cy}, r}}; }

drawing::Contour contour(std::vector<Segment> segments, std::string process = "cut",
                         bool closed = false) {
  drawing::Contour c;
  c.process = std::move(process);
  c.closed = closed;
  c.segments = std::move(segments);
  return c;
}

drawing::Label label(double x, double y, double height, std::string content, double rotation = 0) {
  drawing::Label l;
  l.at = {x, y};
  l.height = height;
  l.rotation_deg = rotation;
  l.content = std::move(content);
  return l;
}

// A view of a w × h rectangle from (0, 0).
drawing::View rectangle(double w, double h) {
  drawing::View view;
  view.unit = "mm";
  view.bbox_mm = drawing::Box{0, 0, w, h};
  // Each side starts where the one before ended, and the last returns to (0, 0), so the PDF needs
  // a single move for all four.
  view.paths.push_back(contour({line(0, 0, w, 0), line(w, 0, w, h), line(w, h, 0, h), line(0, h, 0, 0)},
                               "cut", true));
  return view;
}

std::string error_text(const model::ReportError& error) { return error.display(); }

// Relies on stream 5 being the page's content; the number has to follow if the document is laid
// out differently.
std::string content_of(const std::string& pdf) { return kavrin_pdf_out::testing::stream(pdf, 5); }

// Goes on one character after each hit, so overlapping hits count too. The callers include the
// line end in an operator, as in a blank, m and a newline, to keep the same letter elsewhere from
// being counted.
int count(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SingleDrawing, PagesScalesAndNotes) {
  struct Case {
    double w, h;
    Choice choice;
    double scale, page_w, page_h;
    const char* note;  // none for the page drawing
  };
  // On A4 a 300 mm width has 297 - 20 = 277 mm to fit in, hence 277 / 300 and a note of 1:1.083. A
  // square is not wider than high and keeps the page upright. 50 × 400 on Letter is limited by its
  // height: 259.4 / 400, noted as 1:1.542.
  const Case cases[] = {
      {100, 50, Choice::Drawing, 1, 120, 70, nullptr},
      {100, 50, Choice::A4, 1, 297, 210, "1:1 \xC2\xB7 100.00 \xC3\x97 50.00 mm"},
      {300, 150, Choice::A4, 277.0 / 300, 297, 210, "1:1.083 \xC2\xB7 300.00 \xC3\x97 150.00 mm"},
      {100, 100, Choice::A4, 1, 210, 297, "1:1 \xC2\xB7 100.00 \xC3\x97 100.00 mm"},
      {100, 100, Choice::A3, 1, 297, 420, "1:1 \xC2\xB7 100.00 \xC3\x97 100.00 mm"},
      {50, 400, Choice::Letter, 259.4 / 400, 215.9, 279.4, "1:1.542 \xC2\xB7 50.00 \xC3\x97 400.00 mm"},
      {500, 500, Choice::A3, 277.0 / 500, 297, 420, "1:1.805 \xC2\xB7 500.00 \xC3\x97 500.00 mm"},
  };
  for (const Case& c : cases) {
    auto written = pdf(rectangle(c.w, c.h), c.choice);
    ASSERT_TRUE(written.ok()) << c.w;
    EXPECT_DOUBLE_EQ(written->page.scale, c.scale) << c.w;
    EXPECT_DOUBLE_EQ(written->page.width_mm, c.page_w) << c.w;
    EXPECT_DOUBLE_EQ(written->page.height_mm, c.page_h) << c.w;
    const std::string content = content_of(written->bytes);
    // The rectangles have no labels, so a text block on the page can only be the note. The table's
    // text serves here to tell whether one is expected.
    EXPECT_EQ(content.find("BT\n") != std::string::npos, c.note != nullptr) << content;
  }
}

TEST(SingleDrawing, ThePartLiesTenMillimetresFromEveryEdge) {
  const std::string content = content_of(pdf(rectangle(100, 50), Choice::Drawing)->bytes);
  // 10 mm = 28.346457 pt; in page space (y up) the bottom edge is the page height less the
  // top-left y, both single-precision.
  ASSERT_NE(content.find("28.346457 28.346466 m"), std::string::npos) << content;
  // Compares everything up to the end of the stream, so neither a note nor a second path may
  // follow the stroke. The last line step returns to the start; the contour's closed flag adds no
  // closing operator.
  EXPECT_EQ(content.substr(content.find("28.346457 28.346466 m")),
            "28.346457 28.346466 m\n311.81104 28.346466 l\n311.81104 170.07875 l\n28.346457 170.07875 l\n"
            "28.346457 28.346466 l\nS\n")
      << content;
  EXPECT_NE(content.find("0 0 0 RG\n0.25 w\n10 M\n0 J\n0 j\n[] 0 d\n"), std::string::npos);
}

TEST(SingleDrawing, RefusesWhatItCannotShow) {
  drawing::View texts_only;
  texts_only.unit = "mm";
  texts_only.bbox_mm = drawing::Box{0, 0, 10, 10};
  // The box is good and there is something to write, but a view without paths still counts as
  // empty.
  texts_only.texts.push_back(label(0, 0, 2, "A"));
  drawing::View no_unit = rectangle(10, 10);
  no_unit.unit.reset();
  drawing::View no_box = rectangle(10, 10);
  no_box.bbox_mm.reset();
  drawing::View upright_line;
  upright_line.unit = "mm";
  // Both x bounds are 5, so the box has no width.
  upright_line.bbox_mm = drawing::Box{5, 0, 5, 10};
  upright_line.paths.push_back(contour({line(5, 0, 5, 10)}));
  drawing::View not_finite = rectangle(10, 10);
  (*not_finite.bbox_mm)[2] = std::numeric_limits<double>::infinity();
  // a finite box whose width is not
  drawing::View overflowing = rectangle(10, 10);
  // Each bound is finite, but their distance of 2e308 is above the largest double, about 1.8e308.
  overflowing.bbox_mm = drawing::Box{-1e308, 0, 1e308, 10};
  const std::pair<const drawing::View*, const char*> cases[] = {
      {&texts_only, "not available: empty"},     {&no_unit, "not available: unit"},
      {&no_box, "not available: empty"},         {&upright_line, "not available: empty"},
      {&not_finite, "not available: empty"},     {&overflowing, "not available: size"}};
  for (auto [view, text] : cases) {
    // Both formats start with extent and must refuse with the same text.
    for (Choice choice : {Choice::Svg, Choice::Drawing, Choice::A4}) {
      auto written = write(*view, choice);
      ASSERT_FALSE(written.ok()) << text;
      EXPECT_EQ(error_text(written.error()), text);
    }
  }
}

TEST(SingleDrawing, RefusesMoreThanTwoMillionSegments) {
  drawing::View view = rectangle(10, 10);
  // The rectangle brings four segments of its own, so this fills the view to exactly the limit,
  // which passes. The one added below goes over it.
  view.paths.push_back(contour(std::vector<Segment>(2'000'000 - 4, line(0, 0, 1, 1))));
  EXPECT_TRUE(extent(view).ok());
  view.paths.back().segments.push_back(line(0, 0, 1, 1));
  EXPECT_EQ(error_text(extent(view).error()), "not available: size");
}

TEST(SingleDrawing, ArcsAreCubicCurvesInThePdf) {
  // One curve for each quarter turn begun, whatever the direction: π / 2 gives one, -π two, 1.5π
  // three and a circle four.
  const std::pair<Segment, int> cases[] = {
      {arc_of(0, 0, 10, 0, std::numbers::pi / 2), 1},
      {arc_of(0, 0, 10, 0, -std::numbers::pi), 2},
      {arc_of(0, 0, 10, 0, 1.5 * std::numbers::pi), 3},
      {circle(0, 0, 10), 4}};
  for (const auto& [segment, curves] : cases) {
    // The rectangle lends its unit and its 10 × 10 box. The arcs reach outside that box, which
    // does not matter here, as only operators are counted.
    drawing::View view = rectangle(10, 10);
    view.paths = {contour({segment})};
    const std::string content = content_of(pdf(view, Choice::Drawing)->bytes);
    EXPECT_EQ(count(content, " c\n"), curves) << content;
    EXPECT_EQ(count(content, " m\n"), 1) << content;
    EXPECT_EQ(count(content, "h\n"), std::holds_alternative<drawing::segment::Circle>(segment.variant) ? 1 : 0);
  }
  // A quarter arc of radius 10 about (0, 0) on a 20 × 20 page: from (10, 0) to (0, 10).
  kavrin_pdf_out::Path path;
  const Mapping map{0, 0, 1, 0, 0};
  // No move comes first, so the one step counted is the curve itself.
  arc(path, map, 0, 0, 10, 0, std::numbers::pi / 2, drawing::Point{0, 10});
  EXPECT_EQ(path.steps(), 1u);
}

TEST(SingleDrawing, SegmentsWithinTheJoinToleranceContinueOneStroke) {
  // The tolerance is 1e-9 mm: a gap of 1e-10 continues the stroke, a gap of 1e-6 begins a new
  // figure.
  const std::pair<double, int> cases[] = {{0, 1}, {1e-10, 1}, {1e-6, 2}};
  for (auto [gap, moves] : cases) {
    drawing::View view = rectangle(10, 10);
    view.paths = {contour({line(0, 0, 10, 0), line(10, gap, 10, 10)})};
    const std::string content = content_of(pdf(view, Choice::Drawing)->bytes);
    EXPECT_EQ(count(content, " m\n"), moves) << gap;
    // Even two figures share one path, so a contour is stroked once.
    EXPECT_EQ(count(content, "S\n"), 1) << gap;
  }
}

TEST(SingleDrawing, SmallLabelsAreLeftOutOfThePdfOnly) {
  drawing::View view = rectangle(2770, 100);  // scale 0.1 on a4
  // At a scale of 0.1 this label is about 0.28 pt high and falls under half a point, while the 20
  // mm label below comes to about 5.7 pt.
  view.texts.push_back(label(10, 10, 1, "tiny"));
  view.texts.push_back(label(10, 50, 20, "big"));
  auto written = pdf(view, Choice::A4);
  ASSERT_TRUE(written.ok());
  EXPECT_DOUBLE_EQ(written->page.scale, 0.1);
  EXPECT_EQ(count(content_of(written->bytes), "Tj\n"), 1 + 1);  // "big" and the note
  const std::string text = *svg(view);
  // The SVG is not scaled to a paper, so the tiny label stays in.
  EXPECT_NE(text.find("\ntiny</text>"), std::string::npos);
}

TEST(SingleDrawing, SvgNumbersHaveSixDecimals) {
  // -0.0000001 rounds to minus zero and loses its sign. 0.0000005 is exactly half a step and goes
  // away from zero on both sides. Large values are written without an exponent.
  const std::pair<double, const char*> cases[] = {
      {-0.0000001, "0"},       {12.3456789, "12.345679"}, {0.0000005, "0.000001"},
      {-0.0000005, "-0.000001"}, {1e13, "10000000000000"}, {2.5, "2.5"}};
  for (auto [value, text] : cases) {
    drawing::View view = rectangle(10, 10);
    // The y of 0 is negated on the way out and must still read 0, not -0.
    view.paths = {contour({line(value, 0, 10, 10)})};
    const std::string out = *svg(view);
    EXPECT_NE(out.find("d=\"M" + std::string(text) + " 0L10 -10\""), std::string::npos) << out;
  }
  // Past about 1.8e302 scaling overflows: such a value is whole and written as it is.
  drawing::View huge = rectangle(10, 10);
  huge.bbox_mm = drawing::Box{0, 0, 1e303, 10};
  huge.paths = {contour({line(0, 0, 1e303, 10)})};
  const std::string out = *svg(huge);
  // The digit 1 is followed by zeros up to the full length, with no exponent and no stray digits
  // of the binary value.
  EXPECT_NE(out.find("L1" + std::string(303, '0') + " -10"), std::string::npos) << out.substr(0, 200);
}

TEST(SingleDrawing, SvgArcFlags) {
  // After the rotation of 0 come the large-arc flag and the direction flag. More than half a turn
  // sets the first, so π itself does not; a negative sweep sets the second.
  const std::pair<double, const char*> cases[] = {{-std::numbers::pi / 2, " 0 0 1 "},
                                                  {1.5 * std::numbers::pi, " 0 1 0 "},
                                                  {std::numbers::pi, " 0 0 0 "}};
  for (auto [sweep, flags] : cases) {
    drawing::Contour c = contour({arc_of(0, 0, 5, 0, sweep)});
    const std::string d = path_data(c);
    EXPECT_EQ(d.substr(0, 9), "M5 0A5 5 ") << d;
    EXPECT_NE(d.find(std::string("A5 5") + flags), std::string::npos) << d;
  }
}

TEST(SingleDrawing, SvgDocument) {
  drawing::View view;
  view.unit = "mm";
  view.bbox_mm = drawing::Box{0, 0, 100, 50};
  // The last line already returns to (0, 0); the Z comes from the closed flag alone.
  view.paths.push_back(contour({line(0, 0, 100, 0), line(100, 0, 100, 50), line(100, 50, 0, 0)}, "cut", true));
  view.paths.push_back(contour({circle(50, 25, 5)}, "cut"));
  // The gap between x = 20 and x = 30 shows up as a second M inside the same path element.
  view.paths.push_back(contour({line(10, 10, 20, 10), line(30, 10, 40, 10)}, "etch"));
  // This process has no group, so the expected text below holds no trace of the contour.
  view.paths.push_back(contour({line(0, 0, 1, 1)}, "bend"));
  view.texts.push_back(label(5, 45, 3.5, "A & <B>"));
  // A turn of 90 about (60, 5) is written as -90 about (60, -5), because y is negated.
  view.texts.push_back(label(60, 5, 2, "x", 90));
  EXPECT_EQ(*svg(view),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
            "viewBox=\"0 -50 100 50\" overflow=\"visible\">\n"
            "<g id=\"cut\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.1\">\n"
            "<path d=\"M0 0L100 0L100 -50L0 0Z\"/>\n"
            "<circle cx=\"50\" cy=\"-25\" r=\"5\"/>\n"
            "</g>\n"
            "<g id=\"etch\" fill=\"none\" stroke=\"#1d4ed8\" stroke-width=\"0.1\">\n"
            "<path d=\"M10 -10L20 -10M30 -10L40 -10\"/>\n"
            "</g>\n"
            "<g id=\"text\" fill=\"#000000\" font-family=\"sans-serif\">\n"
            "<text x=\"5\" y=\"-45\" font-size=\"3.5\">\nA &amp; &lt;B&gt;</text>\n"
            "<text x=\"60\" y=\"-5\" font-size=\"2\" transform=\"rotate(-90 60 -5)\">\nx</text>\n"
            "</g>\n"
            "</svg>\n");
  // a group without paths is left out
  drawing::View etch_only = rectangle(10, 10);
  etch_only.paths.front().process = "etch";
  const std::string text = *svg(etch_only);
  EXPECT_EQ(text.find("id=\"cut\""), std::string::npos);
  EXPECT_NE(text.find("id=\"etch\""), std::string::npos);
}

TEST(SingleDrawing, EqualViewsGiveEqualBytes) {
  drawing::View view = rectangle(100, 50);
  // Three scripts and a turned label bring the font parts into the comparison as well.
  view.texts.push_back(label(5, 5, 3, "Zażółć gęślą jaźń Ωμέγα Жук", 15));
  // Nothing that differs from one call to the next, such as the time of writing, may get into the
  // bytes.
  EXPECT_EQ(write(view, Choice::A4)->bytes, write(view, Choice::A4)->bytes);
  EXPECT_EQ(write(view, Choice::Svg)->bytes, write(view, Choice::Svg)->bytes);
  const auto rendered = write(view, Choice::Svg);
  EXPECT_EQ(rendered->ending, "svg");
  EXPECT_EQ(rendered->media_type, "image/svg+xml");
  // Scale and page size are reported for a PDF; an SVG has no page.
  EXPECT_FALSE(rendered->page.has_value());
  const auto document = write(view, Choice::Letter);
  EXPECT_EQ(document->ending, "pdf");
  EXPECT_EQ(document->media_type, "application/pdf");
}

}  // namespace
}  // namespace kavrin_report::single
