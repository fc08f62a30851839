/*
 * Tests the number and string syntax and the bytes of whole documents, without outside programs.
 * Most cases build a small document, finish it and look up objects by number, which works because
 * numbering is fixed: 1 to 3 for catalog, page tree and information, then a page and its content,
 * then the fonts. A change in the order of objects or operators therefore breaks several tests at
 * once. Further cases compare documents drawn in different ways, which must agree byte for byte,
 * and check which misuse is reported and which is skipped.
 */
#include "kavrin_pdf_out/document.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>


#include "kavrin_zip/deflate.hpp"
#include "pdf_structure.hpp"
#include "pdf_testing.hpp"
#include "syntax.hpp"

namespace kavrin_pdf_out {
namespace {

// PDF has no exponent notation, so tiny and huge values are written out in full. The digits are
// the fewest that read back as the same float: 123456789 is not a float, and its nearest one needs
// just 12345679 and a zero.
TEST(PdfSyntax, NumbersAreShortestPositionalAndNeverNegativeZero) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},          {-0.0f, "0"},           {1.0f, "1"},
      {0.1f, "0.1"},        {-2.5f, "-2.5"},        {1e-7f, "0.0000001"},
      {123456789.0f, "123456790"}, {340.15747f, "340.15747"}, {29.0f / 255.0f, "0.11372549"},
      {3e38f, "300000000000000000000000000000000000000"}};
  for (auto [value, text] : cases) {
    std::string out;
    syntax::number(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

// One character outside printable ASCII, even a tab, turns the whole string into UTF-16 hex after
// the mark FEFF. The last case lies beyond 16 bits and becomes the pair D83D DE00.
TEST(PdfSyntax, TextStringsAreLiteralWhenPrintableAsciiElseUtf16) {
  const std::pair<const char*, const char*> cases[] = {
      {"Kavrin 0.1.0", "(Kavrin 0.1.0)"},
      {"a (b) \\c", "(a \\(b\\) \\\\c)"},
      {"Łódź", "<FEFF014100F30064017A>"},
      {"tab\there", "<FEFF00740061006200090068006500720065>"},
      {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"}};
  for (auto [text, expected] : cases) {
    std::string out;
    syntax::text_string(out, text);
    EXPECT_EQ(out, expected) << text;
  }
}

// One page, one font, one line and one text: the smallest document with every kind of object. The
// tests below rely on its exact numbers, sizes and calls.
std::string one_line_document(float rotation = 0) {
  Document document;
  const FontId font = *document.add_font(testing::face_file(0));
  document.set_info({"Plan", "Kavrin", "Kavrin 0.1.0", DateTime{2025, 1, 31, 23, 59, 59}});
  EXPECT_TRUE(document.begin_page(100, 50).ok());
  Path line;
  line.move_to({10, 20});
  line.line_to({90, 20});
  document.draw_path(line, std::nullopt, Stroke{{29, 78, 216}, 0.25f, 10, LineCap::Butt, LineJoin::Miter, {}, 0});
  document.draw_text({10, 40}, font, 7, "Ab", {}, rotation);
  return *document.finish();
}

// The same five pages are drawn in turn and then apart under three runners; the files must be
// identical.
TEST(PdfDocument, PagesDrawnApartGiveTheBytesOfPagesDrawnInTurn) {
  // Page i: a filled and stroked path, a text in the page's own colour, and on some pages text in
  // a second font, so that pages differ in fonts, graphics state and characters.
  auto draw = [&](std::size_t i, auto& target) {
    Path line;
    line.move_to({10, 20 + static_cast<float>(i)});
    line.line_to({90, 20});
    target.draw_path(line, Fill{{1, 2, 3}}, Stroke{{29, 78, 216}, 0.25f, 10, LineCap::Butt, LineJoin::Miter, {2.5f, 1.5f}, 0});
    target.draw_text({10, 40}, 0, 7, "Page " + std::to_string(i), {static_cast<std::uint8_t>(i), 0, 0});
    // Pages 1 and 3 use the second font with different characters, so its glyph table has to be
    // merged from several pages.
    if (i % 2 == 1) target.draw_text({10, 30}, 1, 7, i == 1 ? "Ab" : "Ωμ", {});
  };
  auto document = [&] {
    Document d;
    d.add_font(testing::face_file(0));
    d.add_font(testing::face_file(2));
    d.set_info({"Plan", "Kavrin", "Kavrin 0.1.0", std::nullopt});
    return d;
  };
  constexpr std::size_t kPages = 5;
  Document in_turn = document();
  for (std::size_t i = 0; i < kPages; ++i) {
    ASSERT_TRUE(in_turn.begin_page(100, 50).ok());
    draw(i, in_turn);
  }
  const std::string expected = *in_turn.finish();

  const Runner backwards = [](std::size_t count, const std::function<void(std::size_t)>& job) {
    // Counts from count − 1 down to 0, so the last page is finished first and page order cannot
    // come from the order of the jobs.
    for (std::size_t i = count; i-- > 0;) job(i);
  };
  const Runner side_by_side = [](std::size_t count, const std::function<void(std::size_t)>& job) {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < count; ++i) threads.emplace_back(job, i);
    // Joined before returning, since add_pages reads the results as soon as the runner is back.
    for (std::thread& thread : threads) thread.join();
  };
  // The empty Runner makes add_pages run the jobs itself in a plain loop.
  for (const Runner& run : {Runner{}, backwards, side_by_side}) {
    // The first page begun and drawn on the document, the others apart.
    Document apart = document();
    ASSERT_TRUE(apart.begin_page(100, 50).ok());
    draw(0, apart);
    // Page 0 is already drawn on the document, so canvas i gets page i + 1.
    ASSERT_TRUE(apart.add_pages(kPages - 1, 100, 50, [&](std::size_t i, Canvas& canvas) { draw(i + 1, canvas); }, run).ok());
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole files.
    EXPECT_TRUE(*apart.finish() == expected);
  }
  Document refused = document();
  EXPECT_FALSE(refused.add_pages(1, 0, 50, [](std::size_t, Canvas&) {}).ok());
}

TEST(PdfDocument, ContentCompressedAsItIsDrawnIsTheStreamOfTheWholeContent) {
  // A page of some hundred kilobytes of content, most of it one path, compressed in many chunks
  // while it is drawn: its stream is the zlib stream of the content whole, on a begun page and
  // on pages drawn apart alike.
  auto draw = [](auto& target) {
    target.draw_text({10, 40}, 0, 7, "Before", {});
    Path zigzag;
    zigzag.move_to({0, 0});
    // Nearly 20,000 lines in one path, so chunks are cut in the middle of it and not just between
    // drawing calls.
    for (int i = 1; i < 20000; ++i) zigzag.line_to({static_cast<float>(i) * 0.013f, static_cast<float>(i % 7) * 1.1f});
    target.draw_path(zigzag, std::nullopt, Stroke{});
    for (int i = 0; i < 300; ++i) target.draw_text({10, 20}, 0, 7, "Line " + std::to_string(i), {});
  };
  const Runner on_a_thread = [](std::size_t count, const std::function<void(std::size_t)>& job) {
    std::thread thread([&] {
      for (std::size_t i = 0; i < count; ++i) job(i);
    });
    thread.join();
  };
  for (bool begun : {true, false}) {
    Document d;
    ASSERT_TRUE(d.add_font(testing::face_file(0)).ok());
    if (begun) {
      ASSERT_TRUE(d.begin_page(100, 50).ok());
      draw(d);
    } else {
      ASSERT_TRUE(d.add_pages(1, 100, 50, [&](std::size_t, Canvas& canvas) { draw(canvas); }, on_a_thread).ok());
    }
    const std::string pdf = *d.finish();
    const std::string content = testing::stream(pdf, 5);
    // Makes sure the case is large enough: 300,000 bytes are more than nine chunks of 32 KiB.
    ASSERT_GT(content.size(), 300000u);
    const std::string object = testing::object(pdf, 5);
    // Skips the ten characters of the searched text, to reach the first compressed byte.
    const std::size_t start = object.find(">>\nstream\n") + 10;
    // The level given here must be the one the canvas compresses with, or the bytes differ
    // although the content is the same.
    EXPECT_TRUE(object.substr(start, object.rfind("\nendstream") - start) == kavrin_zip::zlib_deflate(content, 1))
        << (begun ? "begun page" : "page drawn apart");
  }
}

// Compares whole objects as text, so the spacing and the order of keys are fixed as well.
TEST(PdfDocument, WritesTheDocumentStructure) {
  const std::string pdf = one_line_document();
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.7\n");
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  EXPECT_EQ(testing::object(pdf, 1), "<< /Type /Catalog /Pages 2 0 R >>");
  EXPECT_EQ(testing::object(pdf, 2), "<< /Type /Pages /Kids [ 4 0 R ] /Count 1 >>");
  EXPECT_EQ(testing::object(pdf, 3),
            "<< /Title (Plan) /Creator (Kavrin) /Producer (Kavrin 0.1.0) "
            "/CreationDate (D:20250131235959+00'00') >>");
  EXPECT_EQ(testing::object(pdf, 4),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Resources << /Font << /F0 6 0 R "
            ">> >> /Contents 5 0 R >>");
  // Page space has y up: the line 20 pt below the top edge is 30 pt above the bottom.
  EXPECT_EQ(testing::stream(pdf, 5),
            "0.11372549 0.30588236 0.84705883 RG\n0.25 w\n10 M\n0 J\n0 j\n[] 0 d\n10 30 m\n90 30 l\nS\n"
            "0 0 0 rg\nBT\n/F0 7 Tf\n1 0 0 1 10 10 Tm\n<001D0003> Tj\nET\n");
  // Every cross-reference entry points at its object.
  const auto xref = pdf.rfind("xref\n0 ");
  for (int n = 1; n <= 10; ++n) {
    // The table's heading "xref\n0 11\n" is 10 characters and an entry is 20, entry 0 being the
    // free one; object 1 is thus at +30, its offset in the first ten digits.
    const std::size_t offset = std::stoul(pdf.substr(xref + 10 + 20 * n, 10));
    EXPECT_EQ(pdf.substr(offset, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
  }
  // Size is 11 for ten objects plus entry 0: five for the structure and one page, five for the
  // font.
  EXPECT_NE(pdf.find("/Size 11 /Root 1 0 R /Info 3 0 R /ID [<"), std::string::npos);
}

TEST(PdfDocument, EqualCallsGiveEqualBytes) {
  EXPECT_EQ(one_line_document(), one_line_document());
  // A turned text must change the bytes, which shows that the comparison above can tell documents
  // apart.
  EXPECT_NE(one_line_document(), one_line_document(90));
}

TEST(PdfDocument, TextIsTurnedCounterClockwiseAboutItsStart) {
  const std::string content = testing::stream(one_line_document(90), 5);
  // The cosine of 90° is not exactly 0 in floating point and shows as a tiny number. The start
  // stays 10 10, as 50 − 40 is 10.
  EXPECT_NE(content.find("\n0.00000000000000006123234 1 -1 0.00000000000000006123234 10 10 Tm\n"), std::string::npos)
      << content;
}

TEST(PdfDocument, ToUnicodeMapsEveryGlyphToItsCharacter) {
  const std::string pdf = one_line_document();
  // Object 10 is the last of the font's five, which start at 6. The map is sorted by glyph, so b,
  // glyph 3, comes before A, glyph 1D.
  const std::string map = testing::stream(pdf, 10);
  EXPECT_NE(map.find("2 beginbfchar\n<0003> <0062>\n<001D> <0041>\nendbfchar\n"), std::string::npos)
      << map;
  // Widths are listed under decimal glyph numbers, so 29 here is the 001D of the map.
  EXPECT_NE(testing::object(pdf, 7).find("/W [ 3 [580] 29 [641] ]") , std::string::npos);
}

TEST(PdfDocument, RefusesMisuse) {
  {
    Document document;
    EXPECT_EQ(document.finish().error(), "a document without pages");
  }
  {
    Document document;
    Path path;
    path.move_to({0, 0});
    path.line_to({1, 1});
    document.draw_path(path, Fill{}, std::nullopt);
    ASSERT_TRUE(document.begin_page(10, 10).ok());
    // Beginning a page later does not clear the error: the drawing before it is lost, and finish
    // says so.
    EXPECT_EQ(document.finish().error(), "drawing before the first page");
  }
  Document document;
  const float inf = std::numeric_limits<float>::infinity();
  // Zero, negative, infinite and NaN, each paired with a valid side.
  for (auto [w, h] : {std::pair{0.0f, 10.0f}, {10.0f, -1.0f}, {inf, 10.0f}, {10.0f, std::nanf("")}}) {
    EXPECT_EQ(document.begin_page(w, h).error(), "page size");
  }
  EXPECT_EQ(document.add_font("not a font").error(), "not a font file");
}

// A path with a point that is not finite, or without a drawing step, draws nothing.
TEST(PdfDocument, SkipsPathsItCannotDraw) {
  Document document;
  ASSERT_TRUE(document.begin_page(10, 10).ok());
  Path moves, infinite;
  moves.move_to({1, 1});
  // Two moves are points without a step between them, so there is nothing to paint.
  moves.move_to({2, 2});
  infinite.move_to({1, 1});
  infinite.line_to({std::numeric_limits<float>::infinity(), 1});
  document.draw_path(moves, Fill{}, std::nullopt);
  document.draw_path(infinite, Fill{}, std::nullopt);
  // Not even a colour operator is written, because the path is turned away before the graphics
  // state is touched; the blank page still has a stream that inflates to nothing.
  EXPECT_EQ(testing::stream(*document.finish(), 5), "");
}

}  // namespace
}  // namespace kavrin_pdf_out
