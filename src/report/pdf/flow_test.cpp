// The flow on its item lists: where pieces land, when pages break and what a new page repeats.
#include <gtest/gtest.h>

#include "kavrin_report/pdf/flow.hpp"

namespace kavrin_report::pdf {
namespace {

const Fonts& fonts() {
  static const Fonts loaded = *Fonts::load();
  return loaded;
}

std::vector<std::string> texts(const Page& page) {
  std::vector<std::string> out;
  for (const Item& item : page) {
    if (const auto* text = std::get_if<Text>(&item)) out.push_back(text->text);
  }
  return out;
}

std::vector<Rect> rects(const Page& page) {
  std::vector<Rect> out;
  for (const Item& item : page) {
    if (const auto* rect = std::get_if<Rect>(&item)) out.push_back(*rect);
  }
  return out;
}

// `n` words, each on a line of its own in a column 26 pt wide at 8 pt.
std::string words(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? " w" : "w") + std::to_string(i);
  return text;
}

TEST(Flow, NeedBreaksOnlyPastTheBottomLimit) {
  Flow flow(fonts(), 600, 800, 100);
  flow.y = 700;
  flow.need(52);  // ends exactly at 800 − 48
  EXPECT_EQ(flow.pages.size(), 1u);
  EXPECT_EQ(flow.y, 700.0f);
  flow.need(52.5f);
  EXPECT_EQ(flow.pages.size(), 2u);
  EXPECT_EQ(flow.y, 100.0f);
}

TEST(Flow, ParagraphLinesStepByLineHeight) {
  Flow flow(fonts(), 600, 800, 100);
  flow.paragraph("alpha\tbeta", false, colour::muted, 50, 1000, 10);
  ASSERT_EQ(flow.pages[0].size(), 1u);
  EXPECT_EQ(std::get<Text>(flow.pages[0][0]), (Text{"alpha beta", 50, 110, 10, false, colour::muted}));
  EXPECT_EQ(flow.y, 100 + 1.38f * 10);
  flow.paragraph("", true, colour::ink, 42, 100, 8);  // an empty text still takes a line
  EXPECT_EQ(flow.pages[0].size(), 2u);
  EXPECT_EQ(flow.y, 100 + 1.38f * 10 + 1.38f * 8);
}

TEST(Flow, HeadingMovesToANewPageBelowSixtyPoints) {
  for (auto [start, pages] : {std::pair{692.0f, 1u}, std::pair{692.5f, 2u}}) {
    Flow flow(fonts(), 600, 800, 100);
    flow.y = start;
    flow.heading("Data sources");
    ASSERT_EQ(flow.pages.size(), pages) << start;
    const float top = pages == 1 ? start : 100.0f;
    const Page& page = flow.pages.back();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(std::get<Text>(page[0]).y, top + 10 + 12);
    const float rule = top + 10 + 1.38f * 12 + 1;
    EXPECT_EQ(std::get<Rect>(page[1]), (Rect{std::nullopt, colour::ink, 42, rule, 516, 0.8f}));
    EXPECT_EQ(flow.y, top + 10 + 1.38f * 12 + 7);
  }
}

TEST(Flow, TableWithoutRowsIsItsHeadAndRule) {
  Flow flow(fonts(), 600, 800, 100);
  flow.table({0.5f, 0.5f}, {"Item", "Value"}, {}, 8);
  const Page& page = flow.pages[0];
  EXPECT_EQ(texts(page), (std::vector<std::string>{"Item", "Value"}));
  EXPECT_EQ(std::get<Text>(page[0]), (Text{"Item", 42, 110, 8, true, colour::ink}));
  EXPECT_EQ(std::get<Text>(page[1]).x, 42 + 0.5f * 516);
  const float rule = 100 + 2 + 1.38f * 8 + 2;
  EXPECT_EQ(rects(page), (std::vector<Rect>{{std::nullopt, colour::ink, 42, rule, 516, 0.7f}}));
  EXPECT_EQ(flow.y, rule + 6);
  EXPECT_FALSE(flow.head);
}

TEST(Flow, RowCellsAndWidthsPairUp) {
  Flow flow(fonts(), 600, 800, 100);
  flow.row({100, 100}, {"a", "b", "c"}, false, 8);  // the third cell has no width
  flow.row({100, 100, 100}, {"x", ""}, false, 8);   // the third column has no cell; "" no Text
  flow.row({}, {}, false, 8);                       // one empty line
  EXPECT_EQ(texts(flow.pages[0]), (std::vector<std::string>{"a", "b", "x"}));
  const float lh = 1.38f * 8;
  EXPECT_FLOAT_EQ(flow.y, 100 + 3 * (2 + lh + 2));
  const std::vector<Rect> rules = rects(flow.pages[0]);
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0], (Rect{std::nullopt, colour::hairline, 42, 100 + 2 + lh + 2, 516, 0.3f}));
}

TEST(Flow, ShortRowMovesWholeBehindTheRepeatedHead) {
  Flow flow(fonts(), 600, 800, 100);
  const float lh = 1.38f * 8;
  // Room for two lines of three: the row moves to the next page.
  std::vector<Cells> rows = {{"r0"}, {words(3)}};
  // The table starts where head and two lines fit; after head and r0, 38.12 pt do not.
  flow.y = 700;
  flow.table({26.0f / 516}, {"H"}, rows, 8);
  ASSERT_EQ(flow.pages.size(), 2u);
  EXPECT_EQ(texts(flow.pages[0]), (std::vector<std::string>{"H", "r0"}));
  EXPECT_EQ(texts(flow.pages[1]), (std::vector<std::string>{"H", "w0", "w1", "w2"}));
  EXPECT_EQ(std::get<Text>(flow.pages[1][0]).y, 100 + 2 + 8);
  EXPECT_EQ(std::get<Text>(flow.pages[1][2]).y, 100 + 2 + lh + 2 + 2 + 8);
  EXPECT_FLOAT_EQ(3 * lh + 5, 38.12f);
}

TEST(Flow, TallRowSplitsLineByLineWithTheHeadOnEveryPage) {
  Flow flow(fonts(), 600, 300, 100);  // 152 pt of room per page
  flow.table({26.0f / 516}, {"H"}, {{words(20)}}, 8);
  EXPECT_FLOAT_EQ(20 * (1.38f * 8) + 5, 225.8f);
  ASSERT_GE(flow.pages.size(), 2u);
  std::size_t lines = 0;
  for (const Page& page : flow.pages) {
    const std::vector<std::string> shown = texts(page);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "H");
    for (const Item& item : page) {
      if (const auto* text = std::get_if<Text>(&item)) {
        EXPECT_LE(text->y, 300 - 48);
      }
    }
    lines += shown.size() - 1;
  }
  EXPECT_EQ(lines, 20u);
  EXPECT_FALSE(flow.head);
}

}  // namespace
}  // namespace kavrin_report::pdf
