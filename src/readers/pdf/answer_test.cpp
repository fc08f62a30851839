// The PDF reader's answers on the object writer's fixtures.
#include "kavrin_readers/pdf.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "answer_view.hpp"
#include "fixtures.hpp"
#include "interpreted.hpp"
#include "pdf_writer.hpp"

namespace kavrin_readers::pdf {
namespace {

using testing::AnswerView;
using testing::writer_fixture;
using Numbers = std::vector<double>;

// The answer, checked as the sheets module reads it.
AnswerView read(const std::string& pdf) {
  // The answer also goes through testing::interpreted with its PDF, so whatever that helper checks
  // covers the tests that call read(). Its result is dropped here, as the error cases have no
  // document to hand back.
  const std::string bytes = answer(pdf);
  testing::interpreted(pdf, bytes);
  AnswerView view(bytes);
  // These are EXPECT checks since gtest's ASSERT macros return without a value and do not compile
  // in a function that returns one. A failure here is reported and the test goes on with the view.
  EXPECT_TRUE(view.framed);
  EXPECT_EQ(view.text("format"), "kavrin.pdf/1");
  EXPECT_EQ(view.text("reader"), "mupdf 1.21.1");
  return view;
}

// The sizes are compared first, as the loop indexes `want` by the length of `got`. A failing
// ASSERT leaves just this helper; the calling test goes on. The tolerance of 1e-4 absorbs the
// rounding of coordinates that were computed as floats.
void expect_near(const Numbers& got, const Numbers& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " #" << i;
}

// Pins the page limit from both sides, 400 accepted and 401 refused, and the error word of each
// refusal. An error answer lists no pages; an accepted one has an empty error.
TEST(PdfAnswer, ErrorsAndWholeDocuments) {
  struct Case {
    std::string pdf, status, error;
    std::size_t pages;
  } cases[] = {
      {"", "error", "empty", 0},
      {writer_fixture("no-pdf"), "error", "damaged", 0},
      {testing::pages(401), "error", "too_large", 0},
      {testing::pages(400), "ok", "", 400},
      {writer_fixture("user-password"), "error", "encrypted", 0},
      {writer_fixture("owner-password"), "ok", "", 1},
      {writer_fixture("too-long"), "error", "too_large", 0},
  };
  for (const Case& c : cases) {
    const AnswerView view = read(c.pdf);
    EXPECT_EQ(view.status(), c.status) << c.error;
    EXPECT_EQ(view.error(), c.error);
    EXPECT_EQ(view.page_count(), c.pages);
  }
}

TEST(PdfAnswer, PagesTogetherOver100SquareMetresAreTooLarge) {
  // 14,400 points are 5,080 mm: 25.8 m² a page.
  testing::Document document;
  document.pages_entries = "/MediaBox [0 0 14400 14400]";
  for (int i = 0; i < 3; ++i) document.pages.push_back({"", "", ""});
  EXPECT_EQ(read(testing::write(document)).status(), "ok");
  // Three pages add up to 77.4 m² and pass; the fourth brings the sum to 103.2 m². The limit is on
  // the sum, as no page alone comes near it.
  document.pages.push_back({"", "", ""});
  EXPECT_EQ(read(testing::write(document)).error(), "too_large");
}

// The box is expected unturned: with a rotation of 90 it is still 595 × 842, and a unit of 2 does
// not scale it. Rotations are brought into the range from 0 to below 360: 450 − 360 = 90 and −90 +
// 360 = 270.
TEST(PdfAnswer, PageFrames) {
  struct Case {
    const char* fixture;
    Numbers box;
    double rotate, unit;
  } cases[] = {
      {"plain", {0, 0, 595, 842}, 0, 1},
      {"crop-box", {10, 10, 585, 832}, 0, 1},
      {"rotate-450", {0, 0, 595, 842}, 90, 1},
      {"rotate-minus-90", {0, 0, 595, 842}, 270, 1},
      {"rotate-45", {0, 0, 595, 842}, 90, 1},  // snapped as a viewer shows it
      {"user-unit-2", {0, 0, 595, 842}, 0, 2},
      {"inherited", {0, 0, 842, 595}, 180, 1},
  };
  for (const Case& c : cases) {
    const AnswerView view = read(writer_fixture(c.fixture));
    ASSERT_EQ(view.status(), "ok") << c.fixture;
    EXPECT_EQ(AnswerView::numbers(view.page(), "box"), c.box) << c.fixture;
    EXPECT_EQ(AnswerView::number(view.page(), "rotate"), c.rotate) << c.fixture;
    EXPECT_EQ(AnswerView::number(view.page(), "unit"), c.unit) << c.fixture;
    // Integer fields are written as integers: the answer reader refuses 90.0 for them.
    EXPECT_EQ(view.page().as_object()->find("rotate")->as_number()->kind,
              kavrin_model::json::Number::Kind::Unsigned);
  }
}

// A path is a flat list of codes with their points: 0 moves, 1 draws a line, 2 a curve with three
// points, 4 closes and has none. {0, 10, 20, 1, 30, 20} is a move to (10, 20) and a line to (30,
// 20). In "curves" the second curve's first control point is the current point (30, 0), and the
// third's last control point is its end (70, 0). "fill-then-stroke" stays two paths although the
// numbers are equal.
TEST(PdfAnswer, PaintedPaths) {
  struct Case {
    const char* fixture;
    std::vector<std::pair<std::string, Numbers>> paths;
  } cases[] = {
      {"line", {{"S", {0, 10, 20, 1, 30, 20}}}},
      {"rect-fill", {{"F", {0, 10, 10, 1, 110, 10, 1, 110, 60, 1, 10, 60, 4}}}},
      {"fill-stroke-B", {{"B", {0, 0, 0, 1, 10, 0, 1, 10, 10}}}},
      {"fill-stroke-B*", {{"B", {0, 0, 0, 1, 10, 0, 1, 10, 10}}}},
      {"fill-stroke-b", {{"B", {0, 0, 0, 1, 10, 0, 1, 10, 10, 4}}}},
      {"fill-stroke-b*", {{"B", {0, 0, 0, 1, 10, 0, 1, 10, 10, 4}}}},
      {"fill-then-stroke",
       {{"F", {0, 0, 0, 1, 10, 0, 1, 10, 10}}, {"S", {0, 0, 0, 1, 10, 0, 1, 10, 10}}}},
      {"curves",
       {{"S", {0, 0, 0, 2, 10, 10, 20, 10, 30, 0, 2, 30, 0, 40, 10, 50, 0, 2, 60, 10, 70, 0,
               70, 0}}}},
      {"unpainted", {}},
  };
  for (const Case& c : cases) {
    const AnswerView view = read(writer_fixture(c.fixture));
    const auto& paths = view.list("paths");
    // Fatal, because the loop below indexes the expected paths by the number of paths found.
    ASSERT_EQ(paths.size(), c.paths.size()) << c.fixture;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(AnswerView::string_of(paths[i], "p"), c.paths[i].first) << c.fixture;
      expect_near(AnswerView::numbers(paths[i], "d"), c.paths[i].second, c.fixture);
    }
    EXPECT_EQ(view.skipped(), "") << c.fixture;
  }
  const AnswerView width = read(writer_fixture("width"));
  // The device multiplies the line width by the scale of the matrix, so "w" is a width in page
  // space, not the operand of the width operator.
  EXPECT_EQ(AnswerView::number(width.list("paths").at(0), "w"), 6);
}

TEST(PdfAnswer, Texts) {
  const AnswerView hello = read(writer_fixture("hello"));
  ASSERT_EQ(hello.list("texts").size(), 1u);
  const auto& text = hello.list("texts")[0];
  EXPECT_EQ(AnswerView::string_of(text, "s"), "Hello");
  // Size 12 at the origin (100, 700). The width is the sum of the glyph advances, 2278 thousandths
  // of the font size: 12 × 2.278 = 27.336.
  expect_near(AnswerView::numbers(text, "m"), {12, 0, 0, 12, 100, 700}, "m");
  EXPECT_NEAR(AnswerView::number(text, "w"), 12 * 2278 / 1000.0, 1e-4);
  EXPECT_EQ(AnswerView::number(text, "h"), 12);

  struct Case {
    const char* fixture;
    std::vector<std::string> texts;
  } cases[] = {
      {"tj-gap", {"Material", "S235"}},  // a wide gap cuts the span
      {"tj-kern", {"Material"}},         // kerning does not
      {"invisible", {"Hidden"}},
      {"fill-stroke-text", {"Twice"}},  // shown twice by MuPDF, kept once
      {"clip-text", {"Clip"}},
      {"two-texts", {"Same", "Same"}},  // two text objects stay two
  };
  // The texts are compared as ordered lists, so a change in the order of records fails as well as
  // a missing or doubled one.
  for (const Case& c : cases) {
    const AnswerView view = read(writer_fixture(c.fixture));
    std::vector<std::string> got;
    for (const auto& t : view.list("texts")) got.push_back(AnswerView::string_of(t, "s"));
    EXPECT_EQ(got, c.texts) << c.fixture;
  }
}

// One text past the limit is left out and counted; the page keeps its first 60,000 texts and the
// document is not refused.
TEST(PdfAnswer, TextsPerPageAreLimited) {
  const AnswerView view = read(testing::many_texts(60'001));
  EXPECT_EQ(view.list("texts").size(), 60'000u);
  EXPECT_EQ(view.skipped(), "texts_over_limit=1");
}

// The raster of the first image of the first page.
std::string raster_of(const AnswerView& view, std::uint64_t& w, std::uint64_t& h) {
  const auto& record = *view.list("images").at(0).as_object()->find("grey");
  w = record.as_object()->find("w")->as_number()->u;
  h = record.as_object()->find("h")->as_number()->u;
  // "at" is an offset into the raster bytes behind the records. A raster has one byte a pixel, so
  // it is w × h bytes long; substr returns fewer if the bytes run out, which the comparison with
  // the expected string then shows.
  const auto at = record.as_object()->find("at")->as_number()->u;
  return view.rasters.substr(at, w * h);
}

TEST(PdfAnswer, Images) {
  const AnswerView grey = read(writer_fixture("grey-image"));
  ASSERT_EQ(grey.list("images").size(), 1u);
  const auto& image = grey.list("images")[0];
  EXPECT_EQ(AnswerView::numbers(image, "m"), (Numbers{100, 0, 0, 50, 10, 20}));
  // "w" and "h" of the image record are the picture's own size. The raster's size is in the nested
  // "grey" record and can be smaller.
  EXPECT_EQ(AnswerView::number(image, "w"), 4);
  EXPECT_EQ(AnswerView::number(image, "h"), 2);

  struct Case {
    const char* fixture;
    std::uint64_t w, h;
    // Built with explicit lengths where a byte is zero: a plain literal would end at "\x00" and
    // compare too short.
    std::string bytes;
  } cases[] = {
      {"grey-image", 4, 2, std::string("\x00\x40\x80\xff\x10\x20\x30\x40", 8)},
      {"rgb-image", 1, 1, std::string(1, 76)},                    // 0.299 × 255
      {"bit-image", 3, 1, std::string("\xff\x00\xff", 3)},        // set bits are white
      {"mask-image", 3, 1, std::string("\xff\x00\xff", 3)},       // 0 where the mask paints
      {"inline-image", 2, 1, std::string("\x11\x22", 2)},
  };
  for (const Case& c : cases) {
    const AnswerView view = read(writer_fixture(c.fixture));
    ASSERT_EQ(view.list("images").size(), 1u) << c.fixture;
    std::uint64_t w = 0, h = 0;
    EXPECT_EQ(raster_of(view, w, h), c.bytes) << c.fixture;
    EXPECT_EQ(w, c.w) << c.fixture;
    EXPECT_EQ(h, c.h) << c.fixture;
  }
  std::uint64_t w = 0, h = 0;
  const std::string black = raster_of(read(writer_fixture("cmyk-image")), w, h);
  ASSERT_EQ(black.size(), 1u);
  // The colour conversion decides the exact level, so just a dark one is asked for. Without the
  // cast a byte above 127 would be negative where char is signed and would pass.
  EXPECT_LT(static_cast<unsigned char>(black[0]), 64);
}

// The step is 5000 / 2400 rounded up, 3, which gives 5000 / 3 = 1666 by 3000 / 3 = 1000; the two
// columns left over are dropped. A uniform picture must keep its level of 77 through the
// averaging.
TEST(PdfAnswer, LargePicturesAreReducedByWholeSteps) {
  const AnswerView view = read(testing::big_grey_image(5000, 3000, 77));
  std::uint64_t w = 0, h = 0;
  const std::string raster = raster_of(view, w, h);
  EXPECT_EQ(w, 1666u);
  EXPECT_EQ(h, 1000u);
  EXPECT_EQ(raster, std::string(1666 * 1000, 77));
  EXPECT_EQ(AnswerView::number(view.list("images")[0], "w"), 5000);
}

TEST(PdfAnswer, FormsPatternsAndShadings) {
  const AnswerView view = read(writer_fixture("form-pattern-shading"));
  // The form's line is page content under its matrix; the pattern's line is not.
  ASSERT_EQ(view.list("paths").size(), 1u);
  expect_near(AnswerView::numbers(view.list("paths")[0], "d"), {0, 5, 5, 1, 25, 5}, "form");
  // The pattern is counted once when its tile begins, and what is drawn inside it adds neither
  // paths nor counts.
  EXPECT_EQ(view.skipped(), "pattern=1 shading=1");
}

// A document that had to be repaired is still answered with its content, and the note in skipped()
// is the one sign of it. The sound fixture shows that the note does not appear without cause.
TEST(PdfAnswer, RepairedDocumentsSayso) {
  const AnswerView view = read(writer_fixture("shifted-xref"));
  ASSERT_EQ(view.status(), "ok");
  EXPECT_EQ(view.skipped(), "repaired=1");
  EXPECT_EQ(view.list("paths").size(), 1u);
  EXPECT_EQ(read(writer_fixture("plain")).skipped(), "");
}

TEST(PdfAnswer, AnswersPastTheSizeLimitAreTooLarge) {
  const std::string pdf = testing::many_texts(100);
  EXPECT_EQ(AnswerView(answer(pdf, 1000)).error(), "too_large");
  EXPECT_EQ(AnswerView(answer(pdf, 100'000)).status(), "ok");
  // One input byte allows 64 bytes on top of a fixed 256 MiB, 268,435,520 in all. For a huge input
  // the limit must stay at the largest value and not wrap round to a small one.
  EXPECT_EQ(answer_limit(1), 64u + (256u << 20));
  EXPECT_EQ(answer_limit(UINT64_MAX / 8), UINT64_MAX);
}

TEST(PdfAnswer, EveryFixtureReadsAsTheSheetsModuleReadsIt) {
  for (const auto& fixture : testing::writer_fixtures()) {
    const std::string bytes = answer(fixture.pdf);
    // The second call runs in the same process, so state left over from the first would show up as
    // a difference.
    EXPECT_EQ(bytes, answer(fixture.pdf)) << fixture.name;  // the same on every run
    SCOPED_TRACE(fixture.name);
    testing::interpreted(fixture.pdf, bytes);
  }
  // "%PDF-" from offset 1019 still counts as a PDF, from 1020 it does not.
  EXPECT_TRUE(testing::interpreted(writer_fixture("junk-1019"), answer(writer_fixture("junk-1019"))));
  const auto turned = testing::interpreted(writer_fixture("rotate-450"), answer(writer_fixture("rotate-450")));
  // Fatal, since the lines below dereference the result.
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->pages[0].turn, 90);
  // After a quarter turn the page's height of 842 points is its width: 842 × 25.4 / 72 = 297.04
  // mm.
  EXPECT_NEAR(turned->pages[0].width, 842 * 25.4 / 72, 1e-9);
}

}  // namespace
}  // namespace kavrin_readers::pdf
