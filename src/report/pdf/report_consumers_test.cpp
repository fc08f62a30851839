// The PDF report as qpdf, poppler-utils and mupdf-tools read it.
#include <gtest/gtest.h>

#include "pdf_testing.hpp"
#include "report_test_support.hpp"

namespace kavrin_report::pdf {
namespace {

using namespace testing;
using contract::Side;
using kavrin_pdf_out::testing::run;
using kavrin_pdf_out::testing::Scratch;

// A report of one changed position in the report's language, both drawings shown, and a
// finding in Polish, Greek and Cyrillic letters.
std::string report_pdf(Paper paper, const std::string& locale = "en") {
  // The finding moves 2 mm to the right between the sides: its boxes, delta and unit agree, and
  // the plates are 100 and 102 wide. Delta and unit give the "(Delta (B − A): +2 mm)" that the
  // reader test looks for.
  model::Part block = part("Zażółć gęślą jaźń", model::Group::Changed, "a.dxf", "b.dxf");
  model::FindingLine moved = line("Ωμέγα δ Жёлтый щит");
  moved.bbox_a = contract::Box{10, 10, 30, 30};
  moved.bbox_b = contract::Box{12, 10, 32, 30};
  moved.delta = 2;
  moved.unit = "mm";
  block.findings = {moved};
  model::Report made = report({block}, locale);
  model::Input in;
  in.locale = locale;
  in.reference = "PO 4711";
  in.drawings = {{Side::A, "a.dxf", plate(100, 50)}, {Side::B, "b.dxf", plate(102, 50)}};
  auto pages = layout(in, made, paper);
  EXPECT_TRUE(pages.ok());
  auto bytes = write(*pages, made);
  EXPECT_TRUE(bytes.ok()) << bytes.error().display();
  return bytes.ok() ? *bytes : std::string();
}

TEST(ReportConsumers, ReadByEveryReader) {
  Scratch scratch;
  const std::tuple<Paper, const char*, float> cases[] = {{Paper::A4, "595.276 x 841.89 pts", 595.276f},
                                                         {Paper::Letter, "612 x 792 pts", 612.0f}};
  for (const auto& [paper, size, width] : cases) {
    const std::string bytes = report_pdf(paper);
    // The document takes its creation date from the report, not from the clock, so a second write
    // must match byte for byte.
    EXPECT_EQ(bytes, report_pdf(paper));  // equal inputs, equal bytes
    const std::string path = scratch.put("report.pdf", bytes);
    const auto check = run(scratch, "qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const auto info = run(scratch, "pdfinfo -isodates '" + path + "'");
    for (const std::string& expected : {std::string("Pages:           1\n"), std::string(size),
                                       std::string("Title:           Comparison report\n"),
                                       std::string("Producer:        Kavrin 0.1.0\n"),
                                       std::string("CreationDate:    2026-12-31T12:00:00")}) {
      EXPECT_NE(info.out.find(expected), std::string::npos) << expected << "\n" << info.out;
    }
    const auto fonts = run(scratch, "pdffonts '" + path + "'");
    // pdffonts prints one row per font; the three yes stand under its columns for embedded, subset
    // and mapped to Unicode, the last of which helps text extraction.
    for (const char* expected : {"IBMPlexSans-Regular", "IBMPlexSans-SemiBold", "CID TrueType",
                                 "Identity-H", "yes yes yes"}) {
      EXPECT_NE(fonts.out.find(expected), std::string::npos) << fonts.out;
    }
    const auto text = run(scratch, "pdftotext -enc UTF-8 '" + path + "' -");
    // Each search starts where the last hit was found, so the strings must also come in this
    // order. A miss leaves the position alone, and the later strings are still looked for.
    std::size_t at = 0;
    for (const char* expected : {"Comparison report", "Positions with findings", "Zażółć gęślą jaźń",
                                 "Ωμέγα δ Жёлтый щит (Delta (B − A): +2 mm)",
                                 "Cost assumptions and estimates", "Page 1 of 1"}) {
      const std::size_t found = text.out.find(expected, at);
      EXPECT_NE(found, std::string::npos) << expected << "\n" << text.out;
      if (found != std::string::npos) at = found;
    }
    // The page text ends at the right margin, 28 pt above the bottom edge.
    const auto boxes = run(scratch, "pdftotext -bbox-layout '" + path + "' -");
    const std::size_t word = boxes.out.find(">Page</word>");
    ASSERT_NE(word, std::string::npos) << boxes.out;
    // The box of the whole line is wanted, since the label ends with its last word: the search
    // goes back from Page to the tag that opens its line.
    const std::size_t line = boxes.out.rfind("<line ", word);
    float x_max = 0, y_max = 0;
    std::sscanf(boxes.out.c_str() + boxes.out.find("xMax=\"", line), "xMax=\"%f\" yMax=\"%f\"", &x_max, &y_max);
    // On A4 the expected edge is 595.276 - 42 = 553.276, with half a point of tolerance.
    EXPECT_NEAR(x_max, width - 42, 0.5) << boxes.out.substr(line, 200);
    const auto draw = run(scratch, "mutool draw -q -o /dev/null '" + path + "'");
    EXPECT_EQ(draw.status, 0);
    EXPECT_EQ(kavrin_pdf_out::testing::without_icc_notice(draw.err), "");
  }
}

TEST(ReportConsumers, PolishReportAndAnEmptyPage) {
  Scratch scratch;
  const std::string path = scratch.put("raport.pdf", report_pdf(Paper::A4, "pl"));
  const auto text = run(scratch, "pdftotext -enc UTF-8 '" + path + "' -");
  EXPECT_NE(text.out.find("Strona 1 z 1"), std::string::npos) << text.out;
  ASSERT_EQ(run(scratch, "pdftoppm -r 60 -png -f 1 -l 1 '" + path + "' '" + scratch.folder() + "/page'").status, 0);

  const model::Report made = report();
  // A page without items must still give a valid file of the right size; a width of 0 is refused
  // by write itself before any page is added.
  const std::string empty = scratch.put("empty.pdf", *write(Pages{{Page{}}, 595.276f, 841.89f}, made));
  EXPECT_EQ(run(scratch, "qpdf --check '" + empty + "'").status, 0);
  EXPECT_NE(run(scratch, "pdfinfo '" + empty + "'").out.find("595.276 x 841.89 pts"), std::string::npos);
  EXPECT_EQ(write(Pages{{Page{}}, 0, 841.89f}, made).error(), model::ReportError::write("page size"));
}

// Rules keep their height; a rectangle of height 0 is drawn 0.01 pt high.
TEST(ReportConsumers, RectanglesHaveAHeight) {
  Scratch scratch;
  const Page page = {Rect{std::nullopt, colour::ink, 42, 100, 500, 0.3f},
                     Rect{std::nullopt, colour::ink, 42, 200, 500, 0}};
  const std::string path = scratch.put("rules.pdf", *write(Pages{{page}, 600, 800}, report()));
  // The content stream is unpacked into plain text here, as the drawing operators could not be
  // searched for in compressed form.
  const std::string plain = scratch.folder() + "/plain.pdf";
  ASSERT_EQ(run(scratch, "qpdf --qdf --object-streams=disable '" + path + "' '" + plain + "'").status, 0);
  const std::string content = kavrin_pdf_out::testing::read_file(plain);
  // PDF measures y from the bottom edge, so y = 100 on a page 800 high becomes 700 and the rule's
  // lower edge 100.3 becomes 699.7. The flat rectangle ends at 200.01, hence 599.99.
  for (const char* corner : {"42 700 m", "542 699.7 l", "42 600 m", "542 599.99 l"}) {
    EXPECT_NE(content.find(corner), std::string::npos) << corner;
  }
}

}  // namespace
}  // namespace kavrin_report::pdf
