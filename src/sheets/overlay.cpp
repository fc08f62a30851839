/*
 * Compares two rasters that share a cell size and reports where their ink differs. Whole-cell
 * shifts are found by brute force, first on coarsened copies and then on finer ones; an optional
 * second pass repeats this tile by tile and fits a linear model, so that the shift may vary over
 * the sheet. Each cell of A is then compared with the cell of B its shift leads to, unmatched
 * cells are gathered into regions, and the regions become differences in millimetres. Throughout,
 * a shift (dx, dy) means that A's cell (x, y) belongs to B's cell (x + dx, y + dy).
 */
#include <algorithm>
#include <cmath>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_sheets/ink.hpp"

namespace kavrin_sheets::ink {
namespace {

using kavrin_geom::round_half_away;
using kavrin_geom::total_order_less;

// The ink cells of a raster as bytes, read directly by the searches.
struct Mask {
  std::vector<std::uint8_t> ink;
  std::int64_t cols = 0, rows = 0;

  explicit Mask(const Grid& g)
      : ink(g.cells.size()), cols(static_cast<std::int64_t>(g.cols)),
        rows(static_cast<std::int64_t>(g.rows)) {
    for (std::size_t i = 0; i < g.cells.size(); ++i) ink[i] = g.cells[i] >= kInk;
  }
  // Cells outside the raster read as no ink, so callers may pass shifted coordinates without
  // clipping them, and rasters of different sizes can be compared directly.
  bool at(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && x < cols && y < rows &&
           ink[static_cast<std::size_t>(y * cols + x)] != 0;
  }
  // Ink within `r` cells of (x, y) in both directions.
  bool near(std::int64_t x, std::int64_t y, std::int64_t r) const {
    for (std::int64_t j = -r; j <= r; ++j)
      for (std::int64_t i = -r; i <= r; ++i)
        if (at(x + i, y + j)) return true;
    return false;
  }
};

// Tries each shift in the square of `radius` around `centre` and counts the window's cells whose
// ink differs between A and B; the lowest count wins. An empty window or a negative radius gives
// `centre` back. The work grows with (2 · radius + 1)² times the window's area, which is why the
// callers use large radii on coarse rasters only.
Shift search(const Mask& a, const Mask& b, const CellWindow& w, Shift centre, std::int64_t radius) {
  if (radius < 0 || w.x0 >= w.x1 || w.y0 >= w.y1) return centre;
  const auto x0 = static_cast<std::int64_t>(w.x0), x1 = static_cast<std::int64_t>(w.x1);
  const auto y0 = static_cast<std::int64_t>(w.y0), y1 = static_cast<std::int64_t>(w.y1);
  Shift best = centre;
  std::uint64_t best_cost = 0;
  std::int64_t best_distance = 0;
  bool first = true;
  for (std::int64_t j = -radius; j <= radius; ++j) {
    for (std::int64_t i = -radius; i <= radius; ++i) {
      const std::int64_t dx = centre.dx + i, dy = centre.dy + j;
      std::uint64_t cost = 0;
      for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) cost += a.at(x, y) != b.at(x + dx, y + dy);
      const std::int64_t distance = i * i + j * j;
      // On equal cost the shift nearer to `centre` wins, so an area without ink in either raster,
      // where all costs are 0, keeps the centre. If the distance is equal too, the one met first
      // stays: lower dy, then lower dx.
      if (first || cost < best_cost || (cost == best_cost && distance < best_distance)) {
        best = {dx, dy};
        best_cost = cost;
        best_distance = distance;
        first = false;
      }
    }
  }
  return best;
}

// ⌊v / 2⌋ and ⌈v / 2⌉ for signed and unsigned cells.
std::int64_t floor_half(std::int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
std::uint64_t ceil_half(std::uint64_t v) { return (v + 1) / 2; }

// dx = ax·x + bx·y + cx, dy = ay·x + by·y + cy over columns and rows.
struct Model {
  double ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
  double dx(double x, double y) const { return ax * x + bx * y + cx; }
  double dy(double x, double y) const { return ay * x + by * y + cy; }
};

struct Tile {
  double x, y, dx, dy;
};

// The local model fitted to the tiles, at most twice, keeping the held model where a fit fails.
Model fit(std::vector<Tile> tiles, Model held) {
  constexpr double kMostSlope = 0.05;
  constexpr double kInlierCells = 2;
  for (int round = 1;; ++round) {
    // Least squares for two planes, one for dx and one for dy, which share the sums over x and y.
    // Coordinates are taken relative to their means, so the slopes can be solved without the
    // constants, which follow from the means afterwards.
    const double n = static_cast<double>(tiles.size());
    double mx = 0, my = 0, mdx = 0, mdy = 0;
    for (const Tile& t : tiles) mx += t.x, my += t.y, mdx += t.dx, mdy += t.dy;
    mx /= n, my /= n, mdx /= n, mdy /= n;
    double sxx = 0, syy = 0, sxy = 0, sxdx = 0, sydx = 0, sxdy = 0, sydy = 0;
    for (const Tile& t : tiles) {
      const double x = t.x - mx, y = t.y - my;
      sxx += x * x, syy += y * y, sxy += x * y;
      sxdx += x * (t.dx - mdx), sydx += y * (t.dx - mdx);
      sxdy += x * (t.dy - mdy), sydy += y * (t.dy - mdy);
    }
    const double d = sxx * syy - sxy * sxy;
    // With the tiles in a single row or column syy or sxx is 0, hence d is 0 and no slopes can be
    // solved. The test is relative to sxx · syy, and the floor of 1 keeps the threshold above
    // zero.
    if (std::fabs(d) < std::max(sxx * syy, 1.0) * 1e-6) return held;
    Model m;
    m.ax = (syy * sxdx - sxy * sydx) / d;
    m.bx = (sxx * sydx - sxy * sxdx) / d;
    m.ay = (syy * sxdy - sxy * sydy) / d;
    m.by = (sxx * sydy - sxy * sxdy) / d;
    m.cx = mdx - m.ax * mx - m.bx * my;
    m.cy = mdy - m.ay * mx - m.by * my;
    // A slope above 0.05, that is more than 5 cells of drift over 100, rejects the fit. The
    // negated comparisons reject NaN as well.
    if (!(std::fabs(m.ax) <= kMostSlope) || !(std::fabs(m.bx) <= kMostSlope) ||
        !(std::fabs(m.ay) <= kMostSlope) || !(std::fabs(m.by) <= kMostSlope))
      return held;
    std::vector<Tile> inliers;
    for (const Tile& t : tiles)
      if (std::hypot(t.dx - m.dx(t.x, t.y), t.dy - m.dy(t.x, t.y)) <= kInlierCells)
        inliers.push_back(t);
    // A second round runs only if some tiles lie more than 2 cells off the plane and at least 4
    // remain. The first model is then held, so a failing second fit falls back to it and not to
    // the constant shift.
    if (inliers.size() == tiles.size() || round == 2 || inliers.size() < 4) return m;
    held = m;
    tiles = std::move(inliers);
  }
}

// A model shift rounded to whole cells; one beyond any raster when it is undefined or huge.
std::int64_t whole(double v, std::int64_t beyond) {
  const double r = round_half_away(v);
  // Written as a negated less-than so that NaN also ends up as `beyond`; casting NaN or a huge
  // value to an integer would be undefined.
  if (!(std::fabs(r) < static_cast<double>(beyond))) return beyond;
  return static_cast<std::int64_t>(r);
}

struct Region {
  std::uint32_t only_a = 0, only_b = 0;
  std::int64_t x0, y0, x1, y1;  // smallest and largest column and row
};

}  // namespace

Shift best_shift(const Grid& a, const Grid& b, const CellWindow& window, Shift centre,
                 std::int64_t radius) {
  return search(Mask(a), Mask(b), window, centre, radius);
}

// Without the search the model stays all zero and cells are compared in place. Only A's cell size
// is read, so both grids must have the same one.
Overlay overlay(const Grid& a, const Grid& b, const OverlaySettings& settings) {
  const double cell = a.cell_mm;
  const auto W = static_cast<std::int64_t>(std::max(a.cols, b.cols));
  const auto H = static_cast<std::int64_t>(std::max(a.rows, b.rows));
  const Mask ma(a), mb(b);
  // More than the width and height together, so adding it to a column or row of the sheet lands
  // outside B, where `at` finds no ink.
  const std::int64_t beyond = 2 * (W + H) + 4;

  Shift s;
  Model model;
  bool fitted = false;
  if (settings.search) {
    const Grid a8 = Grid::coarse(a, 8), b8 = Grid::coarse(b, 8);
    const Mask m8a(a8), m8b(b8);
    // The coarsest level covers at least 16 mm each way. The finer levels only correct its answer:
    // one cell here is four cells of the next level, hence the factor 4 and the radius 4 below,
    // then the factor 2 and the radius 1 on the full raster.
    const Shift s8 = search(m8a, m8b, {0, 0, std::max(a8.cols, b8.cols), std::max(a8.rows, b8.rows)},
                            {0, 0}, static_cast<std::int64_t>(std::ceil(16 / a8.cell_mm)));
    const Grid a2 = Grid::coarse(a, 2), b2 = Grid::coarse(b, 2);
    const Mask m2a(a2), m2b(b2);
    const Shift s2 = search(m2a, m2b, {0, 0, std::max(a2.cols, b2.cols), std::max(a2.rows, b2.rows)},
                            {4 * s8.dx, 4 * s8.dy}, 4);
    s = search(ma, mb, {0, 0, static_cast<std::uint64_t>(W), static_cast<std::uint64_t>(H)},
               {2 * s2.dx, 2 * s2.dy}, 1);

    // Tiles are about 40 mm wide but at least 8 cells: 80 cells at 0.5 mm, 8 cells at 10 mm. Those
    // at the right and top edges are cut off at the raster.
    const auto g = static_cast<std::int64_t>(std::max(std::floor(40 / cell), 8.0));
    const auto r2 = static_cast<std::int64_t>(std::ceil(2 / a2.cell_mm));
    std::vector<Tile> tiles;
    for (std::int64_t y0 = 0; y0 < H; y0 += g) {
      for (std::int64_t x0 = 0; x0 < W; x0 += g) {
        const std::int64_t x1 = std::min(x0 + g, W), y1 = std::min(y0 + g, H);
        std::uint64_t inked = 0;
        for (std::int64_t y = y0; y < y1; ++y)
          for (std::int64_t x = x0; x < x1; ++x) inked += ma.at(x, y);
        // A tile with little ink in A would match almost any shift and mislead the fit.
        if (inked < 40) continue;
        const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
        // The window is halved outwards so that it still covers the whole tile: columns 5 to 10
        // become 2 to 5. The search starts from the sheet's own shift and strays about 2 mm from
        // it; the next search settles the odd cell lost by halving.
        const Shift t2 = search(m2a, m2b, {u(x0) / 2, u(y0) / 2, ceil_half(u(x1)), ceil_half(u(y1))},
                                {floor_half(s.dx), floor_half(s.dy)}, r2);
        const Shift t = search(ma, mb, {u(x0), u(y0), u(x1), u(y1)}, {2 * t2.dx, 2 * t2.dy}, 1);
        tiles.push_back({static_cast<double>(x0 + x1) / 2, static_cast<double>(y0 + y1) / 2,
                         static_cast<double>(t.dx), static_cast<double>(t.dy)});
      }
    }
    // The sheet's shift as a constant model, used as it is with fewer than 4 tiles and handed to
    // `fit` as its fallback.
    model.cx = static_cast<double>(s.dx);
    model.cy = static_cast<double>(s.dy);
    if (tiles.size() >= 4) {
      model = fit(std::move(tiles), model);
      fitted = true;
    }
  }

  // Marks: 1 for A's ink without B's, 2 for B's without A's.
  const auto r = static_cast<std::int64_t>(settings.match_radius);
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(W * H));
  // The model shift at a cell, in whole cells.
  const auto shift_at = [&](std::int64_t x, std::int64_t y) {
    const double fx = static_cast<double>(x), fy = static_cast<double>(y);
    return Shift{whole(model.dx(fx, fy), beyond), whole(model.dy(fx, fy), beyond)};
  };
  std::uint64_t considered = 0, matched = 0;
  for (std::int64_t y = 0; y < H; ++y) {
    for (std::int64_t x = 0; x < W; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * W + x);
      const Shift m = shift_at(x, y);
      // The loop runs over A's cells and looks up B through the model. A position inked in either
      // raster is considered once, even when both have ink there.
      const bool in_a = ma.at(x, y), in_b = mb.at(x + m.dx, y + m.dy);
      if (!in_a && !in_b) continue;
      ++considered;
      // Ink need not meet exactly: any ink of the other raster within r cells counts, which
      // absorbs small shifts and differences in line width.
      const bool found = in_a ? mb.near(x + m.dx, y + m.dy, r) : ma.near(x, y, r);
      if (found) ++matched;
      else marks[i] = in_a ? 1 : 2;
    }
  }

  // Regions of marks linked by steps of at most `link` cells, grown in row-major order.
  const auto link = static_cast<std::int64_t>(std::max(std::ceil(2 / cell), 1.0));
  std::vector<std::uint8_t> visited(marks.size());
  std::vector<std::int64_t> stack;
  std::vector<Region> regions;
  for (std::int64_t start = 0; start < W * H; ++start) {
    if (!marks[static_cast<std::size_t>(start)] || visited[static_cast<std::size_t>(start)]) continue;
    Region region{0, 0, start % W, start / W, start % W, start / W};
    visited[static_cast<std::size_t>(start)] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::int64_t at = stack.back();
      stack.pop_back();
      const std::int64_t x = at % W, y = at / W;
      (marks[static_cast<std::size_t>(at)] == 1 ? region.only_a : region.only_b) += 1;
      region.x0 = std::min(region.x0, x), region.x1 = std::max(region.x1, x);
      region.y0 = std::min(region.y0, y), region.y1 = std::max(region.y1, y);
      for (std::int64_t ny = std::max<std::int64_t>(y - link, 0); ny <= std::min(y + link, H - 1); ++ny) {
        for (std::int64_t nx = std::max<std::int64_t>(x - link, 0); nx <= std::min(x + link, W - 1); ++nx) {
          const auto n = static_cast<std::size_t>(ny * W + nx);
          if (marks[n] && !visited[n]) {
            // Set when the cell is pushed, not when it is popped; otherwise several neighbours
            // could push it and it would be counted more than once.
            visited[n] = 1;
            stack.push_back(ny * W + nx);
          }
        }
      }
    }
    regions.push_back(region);
  }

  const auto e = static_cast<std::int64_t>(round_half_away(settings.slack_mm / cell));
  Overlay out;
  for (Region& region : regions) {
    // Gives each region large enough to report a second chance: its box, widened by 2 cells, is
    // compared again under extra shifts of up to e cells each way. A detail that merely moved a
    // little then loses most of its count. A slack that rounds to 0 cells turns this off.
    if (e >= 1 && region.only_a + region.only_b >= settings.least_cells) {
      const std::int64_t x0 = std::max<std::int64_t>(region.x0 - 2, 0), x1 = std::min(region.x1 + 2, W - 1);
      const std::int64_t y0 = std::max<std::int64_t>(region.y0 - 2, 0), y1 = std::min(region.y1 + 2, H - 1);
      for (std::int64_t u = -e; u <= e; ++u) {
        for (std::int64_t v = -e; v <= e; ++v) {
          std::uint32_t only_a = 0, only_b = 0;
          for (std::int64_t y = y0; y <= y1; ++y) {
            for (std::int64_t x = x0; x <= x1; ++x) {
              const Shift m = shift_at(x, y);
              const std::int64_t bx = x + m.dx + v, by = y + m.dy + u;
              if (ma.at(x, y) && !mb.near(bx, by, r)) ++only_a;
              if (mb.at(bx, by) && !ma.near(x, y, r)) ++only_b;
            }
          }
          // Only a strictly smaller total replaces the counts, so a region can shrink but not
          // grow. Its box keeps the extent of the original marks.
          if (only_a + only_b < region.only_a + region.only_b) region.only_a = only_a, region.only_b = only_b;
        }
      }
    }
    // Tested after the slack search, so that a region whose count has just dropped goes too: with
    // a least of 10, one of 30 cells that falls to 6 is not reported.
    if (region.only_a + region.only_b < settings.least_cells) continue;
    // x1 and y1 are the last cells inside, so the far edges need + 1: columns 3 to 5 at 0.5 mm
    // span 1.5 to 3 mm.
    out.differences.push_back({static_cast<double>(region.x0) * cell, static_cast<double>(region.y0) * cell,
                               static_cast<double>(region.x1 + 1) * cell,
                               static_cast<double>(region.y1 + 1) * cell, region.only_a, region.only_b});
  }
  // Highest top edge first, then from left to right; equal ones keep the order in which they were
  // found.
  std::stable_sort(out.differences.begin(), out.differences.end(), [](const Difference& p, const Difference& q) {
    if (total_order_less(q.top, p.top)) return true;
    if (total_order_less(p.top, q.top)) return false;
    return total_order_less(p.left, q.left);
  });
  out.shift_x_mm = static_cast<double>(s.dx) * cell;
  out.shift_y_mm = static_cast<double>(s.dy) * cell;
  // Two rasters without ink agree fully; the test also avoids 0 / 0.
  out.agreement = considered == 0 ? 1 : static_cast<double>(matched) / static_cast<double>(considered);
  if (fitted) {
    double most = 0;
    // The deviation of a linear model from a constant shift is greatest at a corner, so the four
    // corners are enough.
    for (auto [x, y] : {std::pair{0.0, 0.0}, {double(W), 0.0}, {0.0, double(H)}, {double(W), double(H)}}) {
      const double dx = static_cast<double>(whole(model.dx(x, y), beyond) - s.dx);
      const double dy = static_cast<double>(whole(model.dy(x, y), beyond) - s.dy);
      most = std::max(most, std::hypot(dx, dy));
    }
    out.displacement_mm = cell * most;
  }
  return out;
}

}  // namespace kavrin_sheets::ink
