/*
 * Checks how page pictures and strokes become grids of ink, how those grids are cleaned and made
 * coarser, and how two of them are compared. Each test builds its own input with the small helpers
 * at the top, so no state passes from one test to the next. Cells lie row by row, x fastest, and
 * row 0 is at the low y edge of the page. Most grids use cells of 0.5 mm, so a cell index halved
 * gives the place in millimetres that the expected values are written in.
 */
#include "kavrin_sheets/ink.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kavrin_sheets::ink {
namespace {

Grid empty(std::uint64_t cols, std::uint64_t rows, double cell = 0.5) {
  return Grid{std::vector<float>(cols * rows, 0.0f), cols, rows, cell};
}
// No bounds check: the caller keeps x below cols and y below rows. An x that is too large but
// still within the vector would ink a cell of a later row.
void put(Grid& g, std::uint64_t x, std::uint64_t y, float v = 1) { g.cells[y * g.cols + x] = v; }
std::uint64_t inked(const Grid& g) {
  std::uint64_t n = 0;
  // A NaN cell is not counted, since its comparison with kInk is false.
  for (float v : g.cells) n += v >= kInk;
  return n;
}

Page scan_page(std::vector<Image> images) {
  Page p;
  p.width = 100;
  p.height = 50;
  p.kind = PageKind::Scan;
  p.images = std::move(images);
  return p;
}

Grey grey(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
  return Grey{w, h, std::vector<std::uint8_t>(std::size_t{w} * h, v)};
}

TEST(SheetsInk, PagesAndPictures) {
  Grey half = grey(100, 50, 255);
  // At 1 mm a cell this picture has one pixel per cell, so the column inks one cell in each of the
  // 50 rows.
  for (std::uint32_t y = 0; y < 50; ++y) half.bytes[y * 100 + 10] = 0;  // a dark column
  const Image upright{half, {0, 0, 100, 50}, 100, 50, true};
  Image turned = upright;
  turned.upright = false;
  // A scan whose one picture is turned, or has no grey pixels, gives no grid at all, which is not
  // the same as a grid without ink.
  EXPECT_FALSE(Grid::of_page(scan_page({turned}), 1));
  EXPECT_FALSE(Grid::of_page(scan_page({Image{std::nullopt, {0, 0, 100, 50}, 0, 0, true}}), 1));

  // Of two upright pictures of equal area the later is used.
  Image blank{grey(100, 50, 255), {0, 0, 100, 50}, 100, 50, true};
  EXPECT_EQ(inked(*Grid::of_page(scan_page({blank, upright}), 1)), 50u);
  EXPECT_EQ(inked(*Grid::of_page(scan_page({upright, blank}), 1)), 0u);

  // Paper white throughout: paper and ink level 255, nothing dark.
  const Levels white = levels(grey(10, 10, 255));
  EXPECT_EQ(white.paper, 255);
  EXPECT_EQ(white.ink, 255);
  EXPECT_EQ(inked(Grid::of_picture(blank, blank.box, 100, 50, 1)), 0u);

  // A byte count that does not match: all cells 0.
  Image wrong = upright;
  wrong.grey = Grey{100, 50, std::vector<std::uint8_t>(4999, 0)};
  const Grid zero = Grid::of_picture(wrong, wrong.box, 100, 50, 1);
  // 4999 bytes stand against 100 × 50 = 5000 pixels. The grid still has its full size, so only the
  // ink count shows that the picture was not used.
  EXPECT_EQ(zero.cols, 100u);
  EXPECT_EQ(inked(zero), 0u);

  // Over the left half of the page only: 2 pixels a cell, the column at pixel 10 inks x = 5.
  const Grid left = Grid::of_picture(upright, {0, 0, 50, 25}, 100, 50, 1);
  EXPECT_EQ(left.cols, 100u);
  EXPECT_EQ(left.rows, 50u);
  // The box is 25 mm high, so its 50 pixel rows fall on 25 cell rows, 0 to 24, and row 30 stays
  // blank.
  EXPECT_EQ(inked(left), 25u);
  // A cell holds the dark share of its pixels: pixel 10 is dark and pixel 11 is not in both pixel
  // rows of the cell, so 2 of 4 gives 0.5.
  for (std::uint64_t y = 0; y < 25; ++y) EXPECT_EQ(left.cells[y * 100 + 5], 0.5f);
  EXPECT_EQ(left.cells[30 * 100 + 5], 0.0f);

  Page thin;
  thin.width = 0.2;
  thin.height = 3;
  const Grid one = Grid::of_strokes(thin, 0.5);
  // 0.2 / 0.5 is less than one cell, yet a page gets at least one column; 3 / 0.5 gives the 6
  // rows.
  EXPECT_EQ(one.cols, 1u);
  EXPECT_EQ(one.rows, 6u);
}

TEST(SheetsInk, RastersHaveASizeBound) {
  Page huge;
  huge.width = 20000;
  huge.height = 20000;
  huge.strokes = {Stroke{0, 0, 10, 10}};
  EXPECT_FALSE(Grid::of_page(huge, 0.5));  // 1.6 billion cells
  Page a0;
  a0.width = 1189;
  a0.height = 841;
  EXPECT_TRUE(Grid::of_page(a0, 0.25));  // 16 million
  Page edge;
  edge.width = 8192 * 0.5;
  edge.height = 4096 * 0.5;
  EXPECT_TRUE(Grid::of_page(edge, 0.5));  // exactly 2^25
  // One more row makes 8192 × 4097 = 33,562,624 cells, just over the 33,554,432 that were still
  // accepted.
  edge.height += 0.5;
  EXPECT_FALSE(Grid::of_page(edge, 0.5));
}

TEST(SheetsInk, Strokes) {
  Page p;
  p.width = 10;
  p.height = 10;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In order: a segment of no length, one far too long to draw, one with an undefined end, and a
  // plain horizontal one.
  p.strokes = {Stroke{2.2, 3.3, 2.2, 3.3}, Stroke{0, 9.5, 1e9, 9.5}, Stroke{nan, 1, 5, 1},
               Stroke{0.25, 0.25, 4.75, 0.25}};
  const Grid g = Grid::of_strokes(p, 0.5);
  // 2.2 / 0.5 = 4.4 falls in column 4 and 3.3 / 0.5 = 6.6 in row 6, of a grid 20 cells wide.
  EXPECT_EQ(g.cells[6 * 20 + 4], 1.0f);  // the point
  EXPECT_EQ(g.cells[19 * 20 + 0], 0.0f);  // too long a segment
  for (std::uint64_t x = 0; x < 10; ++x) EXPECT_EQ(g.cells[x], 1.0f) << x;
  // Ten cells of the last stroke and one of the point: the overlong and the undefined stroke leave
  // no ink.
  EXPECT_EQ(inked(g), 11u);
}

TEST(SheetsInk, CoarseAndDespeckled) {
  Grid g = empty(10, 10);
  put(g, 9, 9, 0.25f);
  put(g, 8, 1, 0.5f);
  put(g, 0, 0, std::numeric_limits<float>::quiet_NaN());
  // Ten cells at a factor of 8 make two blocks each way, the second holding only the two cells
  // left over.
  const Grid c = Grid::coarse(g, 8);
  EXPECT_EQ(c.cols, 2u);
  EXPECT_EQ(c.rows, 2u);
  EXPECT_EQ(c.cell_mm, 4);
  // A block takes its largest value, not the mean: the single 0.5 at (8, 1) comes through whole in
  // block (1, 0). The NaN in block (0, 0) counts as 0.
  EXPECT_EQ(c.cells, (std::vector<float>{0, 0.5f, 0, 0.25f}));
  EXPECT_DEATH(Grid::coarse(g, 0), "factor of 0");

  Grid s = empty(20, 10);
  put(s, 1, 1);              // lone
  put(s, 5, 5), put(s, 6, 6);  // a lone diagonal pair
  put(s, 10, 2), put(s, 11, 2), put(s, 11, 3);  // an L
  const Grid d = Grid::despeckled(s);
  // Only the group of three survives. The diagonal pair goes even if its cells count as joined, so
  // two cells are still a speck.
  EXPECT_EQ(inked(d), 3u);
  EXPECT_EQ(d.cells[2 * 20 + 10], 1.0f);
}

TEST(SheetsInk, Likeness) {
  Grid a = empty(20, 20);
  for (std::uint64_t x = 2; x < 18; ++x) put(a, x, 10);
  Grid up = empty(20, 20);
  for (std::uint64_t x = 2; x < 18; ++x) put(up, x, 11);
  EXPECT_EQ(likeness(a, a), 1);
  EXPECT_EQ(likeness(empty(5, 5), empty(5, 5)), 1);
  EXPECT_EQ(likeness(a, empty(20, 20)), 0);
  // The lines lie one row apart, and ink in a neighbouring cell counts as a match, so every cell
  // is matched.
  EXPECT_EQ(likeness(a, up), 1);
}

// The bit-row count gives what a cell-by-cell look at each 3 × 3 block gives.
TEST(SheetsInk, LikenessAgreesWithTheCellByCellCount) {
  // The plain reference count: of the cells inked in either grid, the share with ink of the other
  // grid in the 3 × 3 block around them. Two grids without ink count as fully alike.
  const auto by_cells = [](const Grid& a, const Grid& b) {
    // The larger size each way is covered, so ink beyond the smaller grid is still considered. The
    // coordinates are signed because the block around cell 0 reaches to -1.
    const auto w = static_cast<std::int64_t>(std::max(a.cols, b.cols));
    const auto h = static_cast<std::int64_t>(std::max(a.rows, b.rows));
    const auto near = [](const Grid& g, std::int64_t x, std::int64_t y) {
      for (std::int64_t j = -1; j <= 1; ++j)
        for (std::int64_t i = -1; i <= 1; ++i)
          if (g.ink(x + i, y + j)) return true;
      return false;
    };
    std::uint64_t considered = 0, matched = 0;
    for (std::int64_t y = 0; y < h; ++y)
      for (std::int64_t x = 0; x < w; ++x) {
        const bool in_a = a.ink(x, y), in_b = b.ink(x, y);
        if (!in_a && !in_b) continue;
        ++considered;
        matched += in_a ? near(b, x, y) : near(a, x, y);
      }
    return considered == 0 ? 1.0 : static_cast<double>(matched) / static_cast<double>(considered);
  };
  // A fixed seed, so a failing round can be run again with the same numbers.
  std::mt19937 random(17);
  for (int round = 0; round < 100; ++round) {
    Grid a = empty(1 + random() % 150, 1 + random() % 40), b = empty(1 + random() % 150, 1 + random() % 40);
    for (Grid* g : {&a, &b})
      for (float& v : g->cells) v = random() % 9 == 0 ? 0.3f : random() % 11 == 0 ? 0.29f : 0.0f;
    EXPECT_EQ(likeness(a, b), by_cells(a, b)) << round;
  }
}

TEST(SheetsInk, Sharpness) {
  // Too small a picture has no sharpness, however dark it is.
  EXPECT_FALSE(sharpness(grey(3, 3, 0)));
  // Black squares on white: sharp edges, blurred edges, and too few dark pixels.
  Grey sharp = grey(100, 100, 255);
  for (std::uint32_t y = 10; y < 90; ++y)
    for (std::uint32_t x = 10; x < 90; ++x)
      if ((x / 10 + y / 10) % 2 == 0) sharp.bytes[y * 100 + x] = 0;
  const auto s = sharpness(sharp);
  ASSERT_TRUE(s);
  EXPECT_GT(*s, 0.3);
  Grey blurred = sharp;
  // Each pass replaces the inner pixels by the mean of their 3 × 3 block. The result goes to a
  // copy, so that a pass reads only values of the pass before.
  for (int pass = 0; pass < 6; ++pass) {
    Grey next = blurred;
    for (std::uint32_t y = 1; y < 99; ++y)
      for (std::uint32_t x = 1; x < 99; ++x) {
        int sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += blurred.bytes[(y + j) * 100 + x + i];
        next.bytes[y * 100 + x] = static_cast<std::uint8_t>(sum / 9);
      }
    blurred = next;
  }
  const auto b = sharpness(blurred);
  ASSERT_TRUE(b);
  EXPECT_LT(*b, 0.35);
  // The two bounds above overlap between 0.3 and 0.35, so the order of the two values needs its
  // own check.
  EXPECT_LT(*b, *s);
  Grey few = grey(100, 100, 255);
  for (std::uint32_t x = 10; x < 60; ++x) few.bytes[50 * 100 + x] = 0;
  EXPECT_FALSE(sharpness(few));
}

// A frame and two crosses, away from the edges.
Grid drawing(std::uint64_t cols, std::uint64_t rows, std::int64_t dx = 0, std::int64_t dy = 0) {
  Grid g = empty(cols, rows);
  // Moves the point by the shift and drops it if it leaves the grid, so a large shift would lose
  // ink.
  auto ink = [&](std::int64_t x, std::int64_t y) {
    x += dx, y += dy;
    if (x >= 0 && y >= 0 && x < std::int64_t(cols) && y < std::int64_t(rows)) put(g, x, y);
  };
  for (std::int64_t x = 40; x < std::int64_t(cols) - 40; ++x) ink(x, 40), ink(x, rows - 41);
  for (std::int64_t y = 40; y < std::int64_t(rows) - 40; ++y) ink(40, y), ink(cols - 41, y);
  // Two diagonals that cross at (100, 100), and a third from (160, 40) to (239, 119).
  for (std::int64_t k = 60; k < 140; ++k) ink(k, k), ink(k, 200 - k), ink(k + 100, k - 20);
  return g;
}

TEST(SheetsInk, OverlayWithoutSearch) {
  const Grid a = drawing(300, 220);
  Overlay same = overlay(a, a, kLineWork);
  EXPECT_TRUE(same.differences.empty());
  EXPECT_EQ(same.agreement, 1);
  EXPECT_EQ(same.shift_x_mm, 0);
  EXPECT_EQ(same.displacement_mm, 0);
  EXPECT_EQ(overlay(empty(5, 5), empty(5, 5), kLineWork).agreement, 1);
  // A shift of one cell is within what line work tolerates; three cells are not.
  EXPECT_TRUE(overlay(a, drawing(300, 220, 1, 0), kLineWork).differences.empty());
  const Overlay three = overlay(a, drawing(300, 220, 3, 0), kLineWork);
  EXPECT_FALSE(three.differences.empty());
  EXPECT_LT(three.agreement, 1);

  Grid one = a;
  // Row 200 lies past the frame's last row, 179, so none of the drawing's ink is near enough to
  // match the added cells.
  put(one, 250, 200);
  EXPECT_TRUE(overlay(a, one, kLineWork).differences.empty());
  put(one, 252, 201);
  const Overlay two = overlay(a, one, kLineWork);
  ASSERT_EQ(two.differences.size(), 1u);
  // Columns 250 to 252 and rows 200 to 201, outer edges in millimetres: 250 × 0.5 = 125, 253 × 0.5
  // = 126.5, 202 × 0.5 = 101. The two added cells are only in the second grid, hence 0 and 2.
  EXPECT_EQ(two.differences[0], (Difference{125, 100, 126.5, 101, 0, 2}));

  // Groups 10 cells apart are two regions, 4 apart one; equal tops come left to right.
  Grid groups = a;
  put(groups, 100, 205), put(groups, 101, 205), put(groups, 110, 205), put(groups, 111, 205);
  const Overlay apart = overlay(a, groups, kLineWork);
  ASSERT_EQ(apart.differences.size(), 2u);
  EXPECT_LT(apart.differences[0].left, apart.differences[1].left);
  Grid close = a;
  put(close, 100, 205), put(close, 101, 205), put(close, 105, 205), put(close, 106, 205);
  EXPECT_EQ(overlay(a, close, kLineWork).differences.size(), 1u);
}

TEST(SheetsInk, OverlayWithSearch) {
  const Grid a = drawing(400, 300);
  // The frame keeps 40 cells from the edges, so a shift of 20 loses no ink and full agreement can
  // be reached.
  const Overlay moved = overlay(a, drawing(400, 300, 20, -20), kPictures);  // 10 mm each way
  EXPECT_EQ(moved.shift_x_mm, 10);
  EXPECT_EQ(moved.shift_y_mm, -10);
  EXPECT_TRUE(moved.differences.empty());
  EXPECT_EQ(moved.agreement, 1);
  EXPECT_EQ(moved.displacement_mm, 0);

  // A feature of B two cells further than the rest: the slack absorbs it.
  Grid b = a;
  for (std::uint64_t x = 300; x < 330; ++x) put(b, x, 252);
  Grid with = a;
  for (std::uint64_t x = 300; x < 330; ++x) put(with, x, 250);
  EXPECT_TRUE(overlay(with, b, kPictures).differences.empty());
  OverlaySettings strict = kPictures;
  // Without slack and match radius the line in row 250 finds nothing in row 252, while the rest of
  // the drawing fixes the shift at none.
  strict.slack_mm = 0;
  strict.match_radius = 0;
  EXPECT_FALSE(overlay(with, b, strict).differences.empty());
}

TEST(SheetsInk, BestShift) {
  Grid a = empty(20, 20), b = empty(20, 20);
  put(a, 5, 5), put(b, 7, 4);
  // The ink at (5, 5) is found again at (7, 4), so the shift leads from the first grid to the
  // second.
  EXPECT_EQ(best_shift(a, b, {0, 0, 20, 20}, {0, 0}, 3), (Shift{2, -1}));
  // A negative search radius, or below a region without width, leaves nothing to compare, and the
  // centre comes back as given.
  EXPECT_EQ(best_shift(a, b, {0, 0, 20, 20}, {1, 1}, -1), (Shift{1, 1}));
  EXPECT_EQ(best_shift(a, b, {5, 5, 5, 9}, {1, 1}, 3), (Shift{1, 1}));
  // Equal cost: the nearer to the centre.
  EXPECT_EQ(best_shift(empty(4, 4), empty(4, 4), {0, 0, 4, 4}, {0, 0}, 2), (Shift{0, 0}));
}

}  // namespace
}  // namespace kavrin_sheets::ink
