/*
 * Checks frame estimation, line comparison, piece splitting and the candidate budget on small
 * made-up sheets. Most cases derive B from A by a known scale, shift, turn or edit, then expect
 * that difference back, or an empty list once the frame accounts for it.
 */
#include "kavrin_sheets/delta.hpp"

#include <gtest/gtest.h>


namespace kavrin_sheets::delta {
namespace {

using text::Line;
using text::Statement;

// The box is 0.6 of the letter size wide per byte, so "100" at 3.5 is 6.3 wide. The width is
// computed before the text is moved from.
Line line(std::string text, double x, double y, double size = 3.5) {
  const double w = 0.6 * size * static_cast<double>(text.size());
  return Line{std::move(text), x, y, size, 0, {x, y, x + w, y + size}};
}

// Five distinct texts, 20 apart before scaling, so that each can be an anchor. Position and letter
// size scale together and the shift comes last, which makes the arguments the very frame that
// frame() should find.
std::vector<Line> sheet(double scale = 1, double dx = 0, double dy = 0) {
  std::vector<Line> out;
  const char* texts[] = {"PLATE", "S235JR", "NOTE: DEBURR", "100", "50"};
  double y = 250;
  for (const char* t : texts) {
    out.push_back(line(t, 30 * scale + dx, y * scale + dy, 3.5 * scale));
    y -= 20;
  }
  return out;
}

TEST(SheetsDelta, Frames) {
  const Frame same = frame(sheet(), sheet(), 210, 297, 0);
  EXPECT_EQ(same.scale, 1);
  EXPECT_EQ(same.offset_x_mm, 0);
  EXPECT_EQ(same.anchors, 5u);
  EXPECT_TRUE(compare(sheet(), sheet(), 210, 297, same)->empty());

  const Frame big = frame(sheet(), sheet(1.5, 4, -2), 315, 445.5, 0);
  EXPECT_DOUBLE_EQ(big.scale, 1.5);
  EXPECT_NEAR(big.offset_x_mm, 4, 1e-9);
  EXPECT_NEAR(big.offset_y_mm, -2, 1e-9);
  Page b;
  b.width = 315;
  b.height = 445.5;
  const Page laid = lay(b, big);
  EXPECT_DOUBLE_EQ(laid.width, 210);
  EXPECT_DOUBLE_EQ(laid.height, 297);
  EXPECT_TRUE(compare(sheet(), sheet(1.5, 4, -2), 315, 445.5, big)->empty());

  std::vector<Line> two = sheet(), two_big = sheet(1.5);
  // Two anchors are too few, so the frame stays at its defaults although the true scale is 1.5.
  two.resize(2), two_big.resize(2);
  const Frame few = frame(two, two_big, 315, 445.5, 0);
  EXPECT_EQ(few.scale, 1);
  EXPECT_EQ(few.offset_x_mm, 0);
  // Half a percent counts as noise, and the factor six below lies beyond the accepted range. Both
  // leave the scale at 1.
  EXPECT_EQ(frame(sheet(), sheet(1.005), 210, 297, 0).scale, 1);
  EXPECT_EQ(frame(sheet(), sheet(6), 210, 297, 0).scale, 1);

  // Turned: B is A turned a quarter turn counter-clockwise, brought back by three.
  const std::vector<Line> b_turned = turned(sheet(), 1, 210, 297);
  // B's page is 297 by 210 here, because the quarter turn swapped the sides.
  const Frame back = frame(sheet(), b_turned, 297, 210, 3);
  EXPECT_EQ(back.anchors, 5u);
  EXPECT_EQ(back.scale, 1);
  EXPECT_TRUE(compare(sheet(), b_turned, 297, 210, back)->empty());
  const Box on_a = back.to_a(b_turned[0].box, 297, 210);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(on_a[k], sheet()[0].box[k], 1e-9);
}

TEST(SheetsDelta, Changes) {
  std::vector<Line> a = sheet(), b = sheet();
  b[3].text = "120";
  auto d = compare(a, b, 210, 297, Frame{});
  ASSERT_EQ(d->size(), 1u);
  EXPECT_EQ((*d)[0].delta_class, DeltaClass::Changed);
  EXPECT_EQ((*d)[0].statement, Statement::Dimension);
  EXPECT_EQ((*d)[0].text_a, "100");
  EXPECT_FALSE((*d)[0].cut);

  a = {line("A; B; C", 10, 10)};
  b = {line("A; X; C", 10, 10)};
  d = compare(a, b, 210, 297, Frame{});
  ASSERT_EQ(d->size(), 1u);
  EXPECT_EQ((*d)[0].text_a, "B");
  EXPECT_EQ((*d)[0].text_b, "X");
  // Three pieces against two cannot be paired by position, so the whole lines are reported.
  d = compare(a, {line("A; X", 10, 10)}, 210, 297, Frame{});
  ASSERT_EQ(d->size(), 1u);
  EXPECT_EQ((*d)[0].text_a, "A; B; C");
  // Splitting discards the spacing around separators, so these lines differ as strings but yield
  // no delta.
  EXPECT_TRUE(compare(a, {line("A ;B;  C", 10, 10)}, 210, 297, Frame{})->empty());

  EXPECT_TRUE(compare({line("ABCDEFG", 10, 10)}, {line("ABCDEFGH", 10, 10)}, 210, 297, Frame{})->at(0).cut);
  EXPECT_FALSE(compare({line("AB", 10, 10)}, {line("ABC", 10, 10)}, 210, 297, Frame{})->at(0).cut);

  // A title field decides the statement.
  d = compare({line("Werkstoff: S235", 10, 10)}, {line("Werkstoff: S355", 10, 10)}, 210, 297, Frame{});
  EXPECT_EQ(d->at(0).statement, Statement::Material);
}

TEST(SheetsDelta, MovesRemovalsAndOrder) {
  std::vector<Line> a = sheet(), b = sheet();
  // The note stood at (30, 210), so moving it to x = 80 gives a distance of exactly 50, too far
  // for the first round.
  b[2] = line("NOTE: DEBURR", 80, 210);
  auto d = compare(a, b, 210, 297, Frame{});
  ASSERT_EQ(d->size(), 1u);
  EXPECT_EQ((*d)[0].delta_class, DeltaClass::Moved);
  EXPECT_NEAR((*d)[0].distance_mm, 50, 1e-9);

  b = sheet();
  b.push_back(line("ADDED", 100, 280));
  Frame shifted{5, 0, 1, 0, 0};
  d = compare(sheet(), b, 210, 297, shifted);
  ASSERT_FALSE(d->empty());
  // The frame does not fit these sheets, so other deltas may appear as well; the loop looks for
  // the addition alone.
  bool found = false;
  for (const Delta& x : *d)
    if (x.delta_class == DeltaClass::Added) {
      found = true;
      EXPECT_FALSE(x.box_a);
      EXPECT_EQ(x.text_b, "ADDED");
    }
  EXPECT_TRUE(found);

  // Both lines share one place, so their texts decide the order and A comes before B.
  d = compare({line("B", 10, 10), line("A", 10, 10)}, {}, 210, 297, Frame{});
  ASSERT_EQ(d->size(), 2u);
  EXPECT_EQ((*d)[0].text_a, "A");
  EXPECT_EQ((*d)[0].delta_class, DeltaClass::Removed);
  EXPECT_EQ(d->at(1).text_a, "B");
}

TEST(SheetsDelta, Pieces) {
  // The bytes C2 B7 are a middle dot in UTF-8, a separator like the semicolon and the bar.
  EXPECT_EQ(pieces(" a ; b|c \xC2\xB7 d;; "), (std::vector<std::string_view>{"a", "b", "c", "d"}));
}

TEST(SheetsDelta, CandidateBudget) {
  // Equal lines in one place make every pair a candidate: 60,000 squared is 3.6 billion, while the
  // 4,000 below give 16 million.
  std::vector<Line> many(60000, line("10", 50, 50));
  EXPECT_FALSE(compare(many, many, 210, 297, Frame{}));
  // Below the budget nothing changes: 4,000 equal lines in one place pair off one to one.
  std::vector<Line> some(4000, line("10", 50, 50));
  EXPECT_TRUE(compare(some, some, 210, 297, Frame{})->empty());
}

}  // namespace
}  // namespace kavrin_sheets::delta
