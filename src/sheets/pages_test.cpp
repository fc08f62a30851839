#include "kavrin_sheets/pages.hpp"

#include <gtest/gtest.h>

namespace kavrin_sheets::pages {
namespace {

// A drawn A4 page: a few lines of text at `angle` and some line work.
Page drawn(std::vector<std::string> words, double angle = 0, double dx = 0) {
  Page p;
  p.width = 210;
  p.height = 297;
  double y = 250;
  for (const std::string& w : words) {
    p.texts.push_back(Text{w, 30 + dx, y, 3.5, 2.1 * static_cast<double>(w.size()), angle});
    y -= 12;
  }
  for (double x = 20; x < 190; x += 30) p.strokes.push_back(Stroke{x + dx, 20, x + dx + 10, 280});
  p.strokes.push_back(Stroke{20, 100, 190, 100});
  return p;
}

TEST(SheetsPages, OnePairOfTheSameContent) {
  const Sheet s = Sheet::of(drawn({"PLATE", "S235JR", "t = 3"}));
  ASSERT_TRUE(s.grids);
  EXPECT_EQ((*s.grids)[0].cell_mm, 4);
  EXPECT_EQ((*s.grids)[1].cols, (*s.grids)[0].rows);
  EXPECT_EQ(s.line_counts.at("PLATE"), 1u);
  const Pairing p = pair({s}, {s});
  ASSERT_EQ(p.pairs.size(), 1u);
  EXPECT_EQ(p.pairs[0].score, 1.0);  // 0.7 for the text, 0.3 for the ink
  EXPECT_EQ(p.pairs[0].quarter_turns, 0);
  EXPECT_FALSE(p.pairs[0].ambiguous);
  EXPECT_FALSE(p.pairs[0].by_place);
  EXPECT_FALSE(p.reordered());
  EXPECT_TRUE(p.lone_a.empty());
}

TEST(SheetsPages, TurnedRasters) {
  ink::Grid g{{1, 2, 3, 4, 5, 6}, 3, 2, 4};  // rows from the bottom: 1 2 3 / 4 5 6
  const ink::Grid one = turned(g, 1);
  EXPECT_EQ(one.cols, 2u);
  EXPECT_EQ(one.rows, 3u);
  // Old (x, y) goes to (rows − 1 − y, x).
  EXPECT_EQ(one.cells, (std::vector<float>{4, 1, 5, 2, 6, 3}));
  EXPECT_EQ(turned(turned(g, 3), 1), g);
}

TEST(SheetsPages, QuarterTurnedPageFindsItsTurn) {
  const Page a = drawn({"PLATE 1", "S235JR", "t = 3", "DRAWN BY X"});
  const Page b = a.turned(1);  // B is A turned a quarter turn counter-clockwise
  const Pairing p = pair({Sheet::of(a)}, {Sheet::of(b)});
  ASSERT_EQ(p.pairs.size(), 1u);
  EXPECT_EQ(p.pairs[0].quarter_turns, 3);  // three more bring B back onto A
  EXPECT_GT(p.pairs[0].score, 0.9);
}

TEST(SheetsPages, PlaceLoneAndOrder) {
  const Sheet p = Sheet::of(drawn({"ALPHA", "ONE"}));
  const Sheet q = Sheet::of(drawn({"BETA", "TWO", "THREE"}, 0, 5));
  const Pairing swapped = pair({p, q}, {q, p});
  ASSERT_EQ(swapped.pairs.size(), 2u);
  EXPECT_EQ(swapped.pairs[0].a, 1u);
  EXPECT_EQ(swapped.pairs[0].b, 0u);
  EXPECT_TRUE(swapped.reordered());

  // Nothing alike: paired by place when one page is left on each side.
  Page blank;
  blank.width = 210;
  blank.height = 297;
  blank.kind = PageKind::Blank;
  const Sheet other = Sheet::of(blank);
  const Pairing by_place = pair({p}, {other});
  ASSERT_EQ(by_place.pairs.size(), 1u);
  EXPECT_TRUE(by_place.pairs[0].by_place);
  EXPECT_LT(by_place.pairs[0].score, kLeastScore);

  // Three pages of A against one: two stay lone.
  const Sheet r = Sheet::of(drawn({"GAMMA"}, 0, 9));
  const Pairing lone = pair({p, q, r}, {q});
  ASSERT_EQ(lone.pairs.size(), 1u);
  EXPECT_EQ(lone.pairs[0].a, 1u);
  EXPECT_EQ(lone.lone_a, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_TRUE(lone.lone_b.empty());

  // Two identical pages of B do not make the pair ambiguous.
  const Pairing twins = pair({p}, {p, p});
  ASSERT_EQ(twins.pairs.size(), 1u);
  EXPECT_FALSE(twins.pairs[0].ambiguous);
}

TEST(SheetsPages, BlankAndTitleBlocks) {
  Page blank;
  blank.width = 210;
  blank.height = 297;
  blank.kind = PageKind::Blank;
  const Sheet drawn_sheet = Sheet::of(drawn({"X", "Y"}));
  EXPECT_EQ(alike(Sheet::of(blank), drawn_sheet, 0), 0);  // no ink, text not used

  auto titled = [](const char* number, const char* sheet) {
    Page p = drawn({"COMMON LINE"});
    p.texts.push_back(Text{std::string("Zeichnungsnummer: ") + number, 120, 30, 2.5, 40, 0});
    p.texts.push_back(Text{std::string("Blatt ") + sheet, 120, 20, 2.5, 20, 0});
    return Sheet::of(p);
  };
  // One of the three lines on each side alike (0.7 · 1 / 5), the same line work (0.3).
  const double base = 0.7 / 5 + 0.3;
  EXPECT_NEAR(alike(titled("AB-1", "1"), titled("ab-1", "2"), 0), base - 0.15, 1e-9);
  EXPECT_NEAR(alike(titled("AB-1", "1/2"), titled("ab-1", "1"), 0), base + 0.15, 1e-9);
  EXPECT_NEAR(alike(titled("AB-1", "1"), titled("ZZ-9", "2"), 0), base, 1e-9);
}


// The bound holds for every turn, and pages without a shared line stay below the least score
// of drawn content (0.45).
TEST(SheetsPages, AlikeAtMostBoundsEveryTurn) {
  Page blank;
  blank.width = 210;
  blank.height = 297;
  blank.kind = PageKind::Blank;
  Page scan = drawn({"PLATE"});
  scan.kind = PageKind::Scan;
  Page titled = drawn({"PLATE", "S235JR"});
  titled.texts.push_back(Text{"Zeichnungsnummer: AB-1", 120, 30, 2.5, 40, 0});
  Page titled_again = drawn({"OTHER", "LINES"});
  titled_again.texts.push_back(Text{"Zeichnungsnummer: ab-1", 120, 30, 2.5, 40, 0});
  const std::vector<Page> pages = {drawn({"PLATE", "S235JR", "t = 3"}), drawn({"PLATE", "S235JR", "t = 3"}, 0, 5),
                                   drawn({"ALPHA", "ONE"}), drawn({"PLATE", "PLATE", "X"}, 90), drawn({}),
                                   blank, scan, titled, titled_again};
  for (const Page& pa : pages) {
    for (const Page& pb : pages) {
      const Sheet a = Sheet::of(pa), b = Sheet::of(pb);
      for (unsigned q = 0; q < 4; ++q) EXPECT_LE(alike(a, b, q), alike_at_most(a, b));
    }
  }
  EXPECT_NEAR(alike_at_most(Sheet::of(pages[0]), Sheet::of(pages[2])), 0.45, 1e-12);
  EXPECT_NEAR(alike_at_most(Sheet::of(pages[0]), Sheet::of(pages[1])), 1, 1e-12);
  EXPECT_EQ(alike_at_most(Sheet::of(scan), Sheet::of(pages[0])), 1);
  EXPECT_EQ(alike_at_most(Sheet::of(pages[4]), Sheet::of(pages[4])), 1);  // no lines: ink alone
}

}  // namespace
}  // namespace kavrin_sheets::pages
