// The PDF reader on the painter's sheets and scans.
#include <gtest/gtest.h>

#include <algorithm>

#include "answer_view.hpp"
#include "interpreted.hpp"
#include "kavrin_sheets/text.hpp"
#include "kavrin_sheets/title.hpp"
#include "kavrin_readers/pdf.hpp"
#include "painter.hpp"
#include "programs.hpp"
#include "scan.hpp"

namespace kavrin_readers::pdf {
namespace {

using testing::AnswerView;

std::vector<std::string> texts_of(const AnswerView& view) {
  std::vector<std::string> texts;
  for (const auto& t : view.list("texts")) texts.push_back(AnswerView::string_of(t, "s"));
  return texts;
}

// Compares whole items, so a value split over two text items is not found.
bool has(const std::vector<std::string>& texts, const std::string& s) {
  return std::find(texts.begin(), texts.end(), s) != texts.end();
}

TEST(PdfSheets, VectorSheetGivesItsTitleBlockAndLineWork) {
  // The default sheet is A3 landscape, as the sizes checked below show.
  const std::string pdf = testing::sheet_pdf({});
  EXPECT_EQ(pdf, testing::sheet_pdf({}));  // the painter is byte-for-byte repeatable
  const auto answer = testing::ask_program(KAVRIN_PDF_PROGRAM, pdf);
  ASSERT_TRUE(answer.has_value());
  const AnswerView view(*answer);
  ASSERT_EQ(view.status(), "ok");
  const auto texts = texts_of(view);
 // The literals are split after the escaped bytes because a hex escape takes in every hex digit
 // that follows: without the break, the 1 and 0 of "10 H7" would become part of the escape.
 for (const char* s : {"S235JR", "KV-1001", "B", "3 mm", "1:1", "Werkstoff", "Maßstab", "\xc3\x98" "10 H7", "M8x1.25", "Ra 3.2",
                        "\xc2\xb1" "0.1", "Krawędzie stępione."}) {
    EXPECT_TRUE(has(texts, s)) << s << " in " << ::testing::PrintToString(texts);
  }
  EXPECT_GT(view.list("paths").size(), 20u);
  // The box is in points: 420 mm are 420 × 72 / 25.4 = 1190.55.
  EXPECT_NEAR(AnswerView::numbers(view.page(), "box")[2], 420 * 72 / 25.4, 0.01);
  // The separate program and the reading inside this process must agree byte for byte.
  EXPECT_EQ(*answer, pdf::answer(pdf));

  // The page model checks out against what was painted.
  const auto document = testing::interpreted(pdf, *answer);
  ASSERT_TRUE(document);
  const kavrin_sheets::Page& page = document->pages.at(0);
  // A sheet of line work has to be classed as Drawn; the scans further down must come out as Scan.
  EXPECT_EQ(page.kind, kavrin_sheets::PageKind::Drawn);
  EXPECT_NEAR(page.width, 420, 0.01);
  EXPECT_NEAR(page.height, 297, 0.01);
}

TEST(PdfSheets, TitleBlocksReadInEveryLanguage) {
  using kavrin_sheets::title::TitleField;
  // The language changes from sheet to sheet while the three expected values stay the same, so the
  // title block must be recognised whatever language its labels are in.
  for (const char* language : {"de", "en", "fr", "it", "es", "pl"}) {
    const std::string pdf = testing::sheet_pdf({.language = language});
    const auto document = testing::interpreted(pdf, pdf::answer(pdf));
    ASSERT_TRUE(document) << language;
    const auto& texts = document->pages.at(0).texts;
    const auto title = kavrin_sheets::title::read(kavrin_sheets::text::lines(texts));
    for (const auto& [field, value] : {std::pair{TitleField::Material, "S235JR"},
                                       std::pair{TitleField::Revision, "B"},
                                       std::pair{TitleField::Number, "KV-1001"}}) {
      const auto said = title.said(field);
      // This has to be an ASSERT: said.first is dereferenced next, and only a single found value
      // is accepted here.
      ASSERT_EQ(said.kind, kavrin_sheets::title::Said::Kind::One)
          << language << " " << kavrin_sheets::title::name_of(field);
      EXPECT_EQ(said.first->value, value) << language;
    }
  }
}

TEST(PdfSheets, ScansAreOnePictureFillingThePage) {
  // A4 landscape: 297 / 25.4 × 150 gives 1754 pixels across, and 210 mm give 1240 down.
  const testing::Grey picture = testing::sheet_picture({.a3 = false}, 150);
  EXPECT_EQ(picture.w, 1754u);  // 297 mm at 150 dpi
  const testing::Grey turned =
      testing::degrade(picture, 150, {.quarter_turns = 1, .specks = 10, .blur = 1});
  // The expected w and h are those of the stored raster, not of the page as displayed. The turned
  // scan therefore expects 1240 × 1754 together with a rotate of 90. The last case puts invisible
  // text over a one-bit picture, and that text must still be reported.
  struct Case {
    std::string pdf;
    std::uint64_t rotate, w, h;
    std::vector<std::string> texts;
  } cases[] = {
      {testing::scan_pdf(picture, 150), 0, 1754, 1240, {}},
      {testing::scan_pdf(turned, 150, {.rotate_90 = true, .one_bit = false, .invisible_text = ""}),
       90, 1240, 1754, {}},
      {testing::scan_pdf(picture, 150, {.rotate_90 = false, .one_bit = true,
                                        .invisible_text = "S235JR"}),
       0, 1754, 1240, {"S235JR"}},
  };
  for (const Case& c : cases) {
    const auto answer = testing::ask_program(KAVRIN_PDF_PROGRAM, c.pdf);
    ASSERT_TRUE(answer.has_value());
    const AnswerView view(*answer);
    ASSERT_EQ(view.status(), "ok");
    EXPECT_EQ(AnswerView::number(view.page(), "rotate"), c.rotate);
    EXPECT_EQ(texts_of(view), c.texts);
    // Checked before element 0 is used. With one picture on the page, the raster area holds its
    // pixels alone, so the count below needs no offset.
    ASSERT_EQ(view.list("images").size(), 1u);
    const auto& grey = *view.list("images")[0].as_object()->find("grey");
    EXPECT_EQ(AnswerView::number(grey, "w"), c.w);
    EXPECT_EQ(AnswerView::number(grey, "h"), c.h);
    // The picture's ink survives: the raster has dark pixels and is mostly white.
    const auto dark = std::count_if(view.rasters.begin(), view.rasters.end(),
                                    [](char p) { return static_cast<unsigned char>(p) < 128; });
    // Pixels are cast to unsigned char before the comparison, since a signed char would make
    // white, 255, negative and count it as dark. Of 1754 × 1240 = 2,174,960 pixels, more than
    // 1,000 and fewer than 217,496 must be dark.
    EXPECT_GT(dark, 1000);
    EXPECT_LT(dark, static_cast<long>(view.rasters.size() / 10));
    const auto document = testing::interpreted(c.pdf, *answer);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pages[0].kind, kavrin_sheets::PageKind::Scan);
    // The raster must survive interpretation too, not just appear in the raw answer.
    EXPECT_TRUE(document->pages[0].images[0].grey.has_value());
  }
}

}  // namespace
}  // namespace kavrin_readers::pdf
