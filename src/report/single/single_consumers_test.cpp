// The single-drawing files as qpdf, poppler-utils, mupdf-tools, ghostscript, fontTools, xmllint
// and rsvg-convert read them.
#include <gtest/gtest.h>

#include <numbers>

#include "kavrin_report/single/single.hpp"
#include "pdf_testing.hpp"

namespace kavrin_report::single {
namespace {

using drawing::Segment;
using kavrin_pdf_out::testing::run;
using kavrin_pdf_out::testing::Scratch;

// A plate of 100 × 50 mm with a hole, an etched mark and labels in four scripts.
drawing::View plate() {
  drawing::View view;
  view.unit = "mm";
  // Set by hand, so it must be kept in step with the outline below. The page sizes expected in the
  // PDF test follow from it.
  view.bbox_mm = drawing::Box{0, 0, 100, 50};
  drawing::Contour outline;
  outline.process = "cut";
  outline.closed = true;
  // The arc's stored ends repeat the ends of the lines beside it, so the outline is one unbroken
  // stroke.
  outline.segments = {Segment{drawing::segment::Line{{0, 0}, {90, 0}}},
                      Segment{drawing::segment::Arc{{90, 10}, 10, -std::numbers::pi / 2, std::numbers::pi / 2, {90, 0}, {100, 10}}},
                      Segment{drawing::segment::Line{{100, 10}, {100, 50}}},
                      Segment{drawing::segment::Line{{100, 50}, {0, 50}}},
                      Segment{drawing::segment::Line{{0, 50}, {0, 0}}}};
  drawing::Contour hole;
  hole.process = "cut";
  hole.closed = true;
  hole.segments = {Segment{drawing::segment::Circle{{25, 25}, 8}}};
  drawing::Contour mark;
  mark.process = "etch";
  mark.segments = {Segment{drawing::segment::Curve{{{50, 10}, {60, 20}, {70, 10}, {80, 20}}}}};
  view.paths = {outline, hole, mark};
  const std::pair<const char*, double> labels[] = {
      {"Zażółć gęślą jaźń", 0}, {"Ωμέγα δ", 0}, {"Жёлтый щит", 0}, {"Blech 2 mm", 30}};
  double y = 42;
  for (auto [text, rotation] : labels) {
    drawing::Label label;
    // The upright labels step down from y = 42 at x = 40, clear of the hole, which ends at x = 33.
    // The turned one starts near the lower left corner.
    label.at = {rotation == 0 ? 40.0 : 5.0, rotation == 0 ? y : 5.0};
    label.height = 3.5;
    label.rotation_deg = rotation;
    label.content = text;
    view.texts.push_back(label);
    y -= 8;
  }
  return view;
}

TEST(SingleDrawingConsumers, PdfPagesReadEverywhere) {
  Scratch scratch;
  // The plate plus 10 mm on each side is 120 × 70 mm, or 340.157 × 198.425 pt. On A4 it is wider
  // than high, so the page lies in landscape: 297 × 210 mm.
  const std::pair<Choice, const char*> cases[] = {{Choice::Drawing, "340.157 x 198.425 pts"},
                                                  {Choice::A4, "841.89 x 595.276 pts"}};
  for (auto [choice, size] : cases) {
    const std::string path = scratch.put("plate.pdf", write(plate(), choice)->bytes);
    const auto check = run(scratch, "qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const auto info = run(scratch, "pdfinfo '" + path + "'");
    // The runs of blanks belong to the column layout of pdfinfo. The producer line further down
    // carries the engine version and has to change with it.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(size), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Creator:         Kavrin\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Producer:        Kavrin 0.1.0\n"), std::string::npos) << info.out;
    const auto text = run(scratch, "pdftotext -enc UTF-8 '" + path + "' -");
    // Finding the labels again shows that the glyphs map back to their characters in Latin, Greek
    // and Cyrillic. The turned label is not searched for.
    for (const char* label : {"Zażółć gęślą jaźń", "Ωμέγα δ", "Жёлтый щит"}) {
      EXPECT_NE(text.out.find(label), std::string::npos) << label << "\n" << text.out;
    }
    // The page that follows the drawing carries no note.
    if (choice == Choice::A4) {
      EXPECT_NE(text.out.find("1:1 · 100.00 × 50.00 mm"), std::string::npos) << text.out;
    }
    const auto fonts = run(scratch, "pdffonts '" + path + "'");
    // The three yes columns of pdffonts stand for embedded, subset and a Unicode map.
    for (const char* line : {"IBMPlexSans-Regular", "CID TrueType", "Identity-H", "yes yes yes"}) {
      EXPECT_NE(fonts.out.find(line), std::string::npos) << fonts.out;
    }
    const auto draw = run(scratch, "mutool draw -q -o /dev/null '" + path + "'");
    EXPECT_EQ(draw.status, 0);
    // A reader can complain and still exit with 0, so its messages must be empty as well.
    EXPECT_EQ(kavrin_pdf_out::testing::without_icc_notice(draw.err), "");
    const auto gs = run(scratch, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'");
    EXPECT_EQ(gs.status, 0);
    EXPECT_EQ(gs.out + gs.err, "");
  }
}

TEST(SingleDrawingConsumers, SvgReadsAndRenders) {
  Scratch scratch;
  const std::string path = scratch.put("plate.svg", write(plate(), Choice::Svg)->bytes);
  // With --noout the tool prints problems and nothing else, so the error stream has to stay empty.
  const auto lint = run(scratch, "xmllint --noout '" + path + "'");
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
  const auto png = scratch.folder() + "/plate.png";
  const auto render = run(scratch, "rsvg-convert -o '" + png + "' '" + path + "'");
  EXPECT_EQ(render.status, 0) << render.err;
  // The size merely shows that a picture was written; its content is not compared.
  EXPECT_GT(kavrin_pdf_out::testing::read_file(png).size(), 100u);
}

}  // namespace
}  // namespace kavrin_report::single
