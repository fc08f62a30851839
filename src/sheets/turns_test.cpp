/*
 * Tests quarter turns of pages, rasters and regions against results worked out by hand, and checks
 * that turns adding up to a full circle give back what they started from.
 */
#include "kavrin_sheets/turns.hpp"

#include <gtest/gtest.h>

namespace kavrin_sheets {
namespace {

Page sample() {
  Page p;
  p.width = 420;
  p.height = 297;
  // The second text has fractions that binary cannot hold exactly, so turning it there and back
  // may leave a rounding error.
  p.texts = {Text{"A", 10, 20, 3, 5, 300}, Text{"B", 0.1, 0.7, 2, 1, 359.9}};
  p.strokes = {Stroke{0, 0, 10, 0}};
  p.images = {Image{Grey{3, 2, {1, 2, 3, 4, 5, 6}}, {10, 20, 30, 60}, 3, 2, true}};
  p.fills = 2;
  p.skipped = {{"shading", 3}};
  p.turn = 90;
  p.kind = PageKind::Scan;
  return p;
}

TEST(SheetsTurns, WholeTurnsGiveTheSamePage) {
  const Page p = sample();
  EXPECT_EQ(p.turned(0), p);
  EXPECT_EQ(p.turned(4), p);
  const Page back = p.turned(1).turned(3);
  ASSERT_EQ(back.texts.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(back.texts[i].x, p.texts[i].x, 1e-9);
    EXPECT_NEAR(back.texts[i].y, p.texts[i].y, 1e-9);
    EXPECT_NEAR(back.texts[i].angle, p.texts[i].angle, 1e-9);
  }
  // The image boxes are whole numbers, so they come back exactly, unlike the texts compared within
  // 1e-9 above.
  EXPECT_EQ(back.images, p.images);
  EXPECT_EQ(back.width, p.width);
}

TEST(SheetsTurns, PageContents) {
  const Page p = sample();
  const Page q = p.turned(1);
  EXPECT_EQ(q.width, 297);
  EXPECT_EQ(q.height, 420);
  // 297 - 20 = 277, and the old x becomes y; the angle 300 + 90 wraps to 30.
  EXPECT_EQ(q.texts[0].x, 277);
  EXPECT_EQ(q.texts[0].y, 10);
  EXPECT_EQ(q.texts[0].angle, 30);
  EXPECT_EQ(q.texts[0].size, 3);
  EXPECT_EQ(q.fills, 2u);
  EXPECT_EQ(q.skipped, p.skipped);
  // The page's recorded turn is carried over, not added to.
  EXPECT_EQ(q.turn, 90);
  EXPECT_EQ(q.kind, PageKind::Scan);
  EXPECT_EQ(q.images[0].w, 2u);
  EXPECT_EQ(q.images[0].h, 3u);
  EXPECT_TRUE(q.images[0].upright);

  Page small;
  small.width = 100;
  small.height = 50;
  small.strokes = {Stroke{0, 0, 10, 0}};
  EXPECT_EQ(small.turned(3).strokes[0], (Stroke{0, 100, 0, 90}));

  Page tall;
  tall.width = 100;
  tall.height = 200;
  tall.images = {Image{std::nullopt, {10, 20, 30, 60}, 7, 5, false}};
  const Image half = tall.turned(2).images[0];
  // The corners land on (90, 180) and (70, 140) and are put back in order; a half turn keeps the
  // pixel counts.
  EXPECT_EQ(half.box, (Box{70, 140, 90, 180}));
  EXPECT_EQ(half.w, 7u);
  EXPECT_EQ(half.h, 5u);
}

TEST(SheetsTurns, GreyRasters) {
  const Grey g{3, 2, {'a', 'b', 'c', 'd', 'e', 'f'}};
  auto rows = [](const Grey& r) { return std::string(r.bytes.begin(), r.bytes.end()); };
  const Grey one = g.turned(1);
  EXPECT_EQ(one.w, 2u);
  EXPECT_EQ(one.h, 3u);
  // Columns are read from the right, each from the top: c f, b e, a d.
  EXPECT_EQ(rows(one), "cfbead");
  EXPECT_EQ(rows(g.turned(2)), "fedcba");
  EXPECT_EQ(rows(g.turned(3)), "daebfc");
  EXPECT_EQ(g.turned(4), g);
}

TEST(SheetsTurns, Regions) {
  EXPECT_EQ(turn_region({10, 20, 30, 40}, 100, 200, 1), (Box{160, 10, 180, 30}));
  EXPECT_EQ(turn_region({10, 20, 30, 40}, 100, 200, 3), (Box{20, 70, 40, 90}));
  // Six quarter turns act as two.
  EXPECT_EQ(turn_region({10, 20, 30, 40}, 100, 200, 6), (Box{70, 160, 90, 180}));
}

}  // namespace
}  // namespace kavrin_sheets
