#include "kavrin_sheets/ink.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_sheets::ink {
namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::total_order_less;

struct Size {
  std::uint64_t cols, rows;
};

// max(⌈extent / cell⌉, 1) cells along each side; none past kMostCells in all.
std::optional<Size> size_of(double width, double height, double cell) {
  const double cols = std::max(std::ceil(width / cell), 1.0);
  const double rows = std::max(std::ceil(height / cell), 1.0);
  const double most = static_cast<double>(kMostCells);
  if (!(cols <= most) || !(rows <= most) || !(cols * rows <= most)) return std::nullopt;
  return Size{static_cast<std::uint64_t>(cols), static_cast<std::uint64_t>(rows)};
}

// A blank raster of the page's size, or an empty one (no cells) for a size past the limit.
Grid blank(double width, double height, double cell) {
  Grid g;
  g.cell_mm = cell;
  if (auto size = size_of(width, height, cell)) {
    g.cols = size->cols;
    g.rows = size->rows;
    g.cells.assign(static_cast<std::size_t>(g.cols * g.rows), 0.0f);
  }
  return g;
}

// The smallest level whose cumulative count exceeds `share` of the pixels, else 255.
float level(const std::array<std::uint64_t, 256>& histogram, std::uint64_t pixels, double share) {
  const auto limit = static_cast<std::uint64_t>(share * static_cast<double>(pixels));
  std::uint64_t sum = 0;
  for (int v = 0; v < 256; ++v) {
    sum += histogram[static_cast<std::size_t>(v)];
    if (sum > limit) return static_cast<float>(v);
  }
  return 255.0f;
}

// The pixel range first..end − 1 of one cell along one side, or none; a and b are the cell's
// edges in pixels, n the pixels along that side.
struct Span {
  std::uint64_t first, end;
};
std::optional<Span> span(double a, double b, std::uint64_t n) {
  const double count = static_cast<double>(n);
  if (!(b > 0) || !(a < count)) return std::nullopt;
  const double first = std::floor(std::max(a, 0.0));
  const double end = std::min(std::max(std::min(std::ceil(b), count), first + 1), count);
  if (!(first < end)) return std::nullopt;
  return Span{static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(end)};
}

// The count of each grey value. Four tables of counters, one for each byte position in a group
// of four, so that runs of one value (paper) do not wait on the same counter; each block is
// small enough for 32-bit counters.
std::array<std::uint64_t, 256> histogram(std::span<const std::uint8_t> bytes) {
  std::array<std::uint64_t, 256> out{};
  constexpr std::size_t kBlock = std::size_t{1} << 30;
  std::array<std::array<std::uint32_t, 256>, 4> tables;
  for (std::size_t start = 0; start < bytes.size(); start += kBlock) {
    for (auto& table : tables) table.fill(0);
    const std::uint8_t* p = bytes.data() + start;
    const std::size_t n = std::min(kBlock, bytes.size() - start);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      ++tables[0][p[i]], ++tables[1][p[i + 1]], ++tables[2][p[i + 2]], ++tables[3][p[i + 3]];
      ++tables[0][p[i + 4]], ++tables[1][p[i + 5]], ++tables[2][p[i + 6]], ++tables[3][p[i + 7]];
    }
    for (; i < n; ++i) ++tables[0][p[i]];
    for (std::size_t v = 0; v < 256; ++v)
      out[v] += std::uint64_t{tables[0][v]} + tables[1][v] + tables[2][v] + tables[3][v];
  }
  return out;
}

}  // namespace

Levels levels(const Grey& grey) {
  const auto histogram = ink::histogram(grey.bytes);
  const std::uint64_t n = grey.bytes.size();
  return {level(histogram, n, 0.9), level(histogram, n, 0.0005)};
}

std::optional<Grid> Grid::of_page(const Page& page, double cell) {
  if (!size_of(page.width, page.height, cell)) return std::nullopt;
  if (page.kind != PageKind::Scan) return of_strokes(page, cell);
  const Image* chosen = nullptr;
  double largest = 0;
  for (const Image& image : page.images) {
    if (!image.upright) continue;
    const double area = std::max(image.box[2] - image.box[0], 0.0) *
                        std::max(image.box[3] - image.box[1], 0.0);
    if (!chosen || !total_order_less(area, largest)) {
      chosen = &image;
      largest = area;
    }
  }
  if (!chosen || !chosen->grey) return std::nullopt;
  return of_picture(*chosen, chosen->box, page.width, page.height, cell);
}

Grid Grid::of_picture(const Image& picture, const Box& box, double width, double height,
                      double cell) {
  Grid g = blank(width, height, cell);
  if (!picture.grey || g.cells.empty()) return g;
  const Grey& grey = *picture.grey;
  const std::uint64_t w = grey.w, h = grey.h;
  if (w == 0 || h == 0 || grey.bytes.size() != w * h) return g;
  const Levels l = levels(grey);
  const float threshold = l.paper - 0.5f * std::max(l.paper - l.ink, 40.0f);
  const double sx = static_cast<double>(w) / (box[2] - box[0]);
  const double sy = static_cast<double>(h) / (box[3] - box[1]);

  // The column spans of the cells, then per cell row the dark pixels of each pixel column
  // summed over the row's pixel rows, as prefix sums.
  std::vector<std::optional<Span>> columns(static_cast<std::size_t>(g.cols));
  for (std::uint64_t c = 0; c < g.cols; ++c) {
    const double cd = static_cast<double>(c);
    columns[static_cast<std::size_t>(c)] =
        span((cd * cell - box[0]) * sx, ((cd + 1) * cell - box[0]) * sx, w);
  }
  std::vector<std::uint32_t> prefix(static_cast<std::size_t>(w) + 1);
  for (std::uint64_t r = 0; r < g.rows; ++r) {
    const double rd = static_cast<double>(r);
    const auto rows = span((box[3] - (rd + 1) * cell) * sy, (box[3] - rd * cell) * sy, h);
    if (!rows) continue;
    std::fill(prefix.begin(), prefix.end(), 0u);
    const auto wide = static_cast<std::size_t>(w);
    for (std::uint64_t y = rows->first; y < rows->end; ++y) {
      const std::uint8_t* line = grey.bytes.data() + y * w;
      for (std::size_t x = 0; x < wide; ++x) prefix[x + 1] += static_cast<float>(line[x]) < threshold;
    }
    for (std::size_t x = 0; x < wide; ++x) prefix[x + 1] += prefix[x];
    const std::uint64_t height_px = rows->end - rows->first;
    float* out = g.cells.data() + r * g.cols;
    for (std::uint64_t c = 0; c < g.cols; ++c) {
      const auto& cs = columns[static_cast<std::size_t>(c)];
      if (!cs) continue;
      const std::uint32_t dark =
          prefix[static_cast<std::size_t>(cs->end)] - prefix[static_cast<std::size_t>(cs->first)];
      out[c] = static_cast<float>(dark) / static_cast<float>(height_px * (cs->end - cs->first));
    }
  }
  return g;
}

Grid Grid::of_strokes(const Page& page, double cell) {
  Grid g = blank(page.width, page.height, cell);
  if (g.cells.empty()) return g;
  const double cols = static_cast<double>(g.cols), rows = static_cast<double>(g.rows);
  const double most = 4 * (cols + rows);
  // Cells are marked in a bit raster first: the marks of strokes all over the page then stay in
  // the cache, where the cells themselves would not. The marked cells are written in order.
  std::vector<std::uint64_t> marked((g.cells.size() + 63) / 64);
  for (const Stroke& s : page.strokes) {
    const double px = s.x1 / cell, py = s.y1 / cell;
    const double dx = s.x2 / cell - px, dy = s.y2 / cell - py;
    const double n = max_skip_nan(std::ceil(2 * max_skip_nan(std::fabs(dx), std::fabs(dy))), 1.0);
    if (!(n <= most)) continue;
    const auto samples = static_cast<std::uint64_t>(n);
    for (std::uint64_t i = 0; i <= samples; ++i) {
      const double t = static_cast<double>(i) / n;
      // The cell is (⌊x⌋, ⌊y⌋); as cols and rows are whole, ⌊x⌋ lies in 0..cols − 1 exactly when
      // x lies in [0, cols), and there truncation is the floor.
      const double x = px + t * dx, y = py + t * dy;
      if (x >= 0 && x < cols && y >= 0 && y < rows) {
        const std::uint64_t at = static_cast<std::uint64_t>(y) * g.cols + static_cast<std::uint64_t>(x);
        marked[static_cast<std::size_t>(at / 64)] |= std::uint64_t{1} << (at % 64);
      }
    }
  }
  for (std::size_t k = 0; k < marked.size(); ++k)
    for (std::uint64_t bits = marked[k]; bits != 0; bits &= bits - 1)
      g.cells[k * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = 1.0f;
  return g;
}

Grid Grid::coarse(const Grid& grid, std::uint64_t factor) {
  if (factor == 0) kavrin_model::fatal("a raster made coarser by a factor of 0");
  Grid out;
  out.cols = (grid.cols + factor - 1) / factor;
  out.rows = (grid.rows + factor - 1) / factor;
  out.cell_mm = static_cast<double>(factor) * grid.cell_mm;
  out.cells.assign(static_cast<std::size_t>(out.cols * out.rows), 0.0f);
  for (std::uint64_t y = 0; y < grid.rows; ++y) {
    const float* row = grid.cells.data() + y * grid.cols;
    float* into = out.cells.data() + (y / factor) * out.cols;
    for (std::uint64_t x = 0; x < grid.cols; ++x) {
      float& c = into[x / factor];
      if (row[x] > c) c = row[x];  // NaN never replaces
    }
  }
  return out;
}

Grid Grid::despeckled(const Grid& grid) {
  Grid out = grid;
  const auto cols = static_cast<std::int64_t>(grid.cols), rows = static_cast<std::int64_t>(grid.rows);
  auto neighbours = [&](std::int64_t x, std::int64_t y, std::int64_t* nx, std::int64_t* ny) {
    int count = 0;
    for (std::int64_t j = -1; j <= 1; ++j)
      for (std::int64_t i = -1; i <= 1; ++i)
        if ((i || j) && grid.ink(x + i, y + j)) {
          ++count;
          if (nx) *nx = x + i, *ny = y + j;
        }
    return count;
  };
  for (std::int64_t y = 0; y < rows; ++y) {
    for (std::int64_t x = 0; x < cols; ++x) {
      if (!grid.ink(x, y)) continue;
      std::int64_t nx = 0, ny = 0;
      const int count = neighbours(x, y, &nx, &ny);
      if (count == 0 || (count == 1 && neighbours(nx, ny, nullptr, nullptr) <= 1))
        out.cells[static_cast<std::size_t>(y * cols + x)] = 0.0f;
    }
  }
  return out;
}

InkBits InkBits::of(const Grid& g) {
  InkBits out;
  out.cols = g.cols;
  out.rows = g.rows;
  out.words = static_cast<std::size_t>((g.cols + 63) / 64);
  const std::size_t words = out.words, rows = static_cast<std::size_t>(g.rows);
  out.ink.assign(rows * words, 0);
  for (std::uint64_t y = 0; y < g.rows; ++y)
    for (std::uint64_t x = 0; x < g.cols; ++x)
      if (g.cells[static_cast<std::size_t>(y * g.cols + x)] >= kInk)
        out.ink[static_cast<std::size_t>(y) * words + static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
  // Widened one column each way (carrying across words), then one row each way. The widened
  // rows reach one word and one row past the raster, where the other raster may still have ink.
  const std::size_t wide = words + 1, tall = rows + 1;
  std::vector<std::uint64_t> across(rows * wide);
  for (std::size_t y = 0; y < rows; ++y) {
    const std::uint64_t* row = out.ink.data() + y * words;
    for (std::size_t k = 0; k < wide; ++k) {
      const std::uint64_t here = k < words ? row[k] : 0;
      const std::uint64_t before = k > 0 ? row[k - 1] >> 63 : 0;
      const std::uint64_t after = k + 1 < words ? row[k + 1] << 63 : 0;
      across[y * wide + k] = here | here << 1 | before | here >> 1 | after;
    }
  }
  out.near.assign(tall * wide, 0);
  for (std::size_t y = 0; y < tall; ++y)
    for (std::size_t k = 0; k < wide; ++k)
      for (std::size_t from = y == 0 ? 0 : y - 1; from <= y && from < rows; ++from)
        out.near[y * wide + k] |= across[from * wide + k] | (from + 1 < rows ? across[(from + 1) * wide + k] : 0);
  return out;
}

namespace {

// A word of a bit raster, 0 outside it; `near` rows are one word wider and two rows taller.
std::uint64_t ink_word(const InkBits& m, std::size_t y, std::size_t k) {
  return y < m.rows && k < m.words ? m.ink[y * m.words + k] : 0;
}
std::uint64_t near_word(const InkBits& m, std::size_t y, std::size_t k) {
  const std::size_t wide = m.words + 1;
  return y < m.rows + 1 && k < wide ? m.near[y * wide + k] : 0;
}

}  // namespace

double likeness(const InkBits& a, const InkBits& b) {
  const std::uint64_t w = std::max(a.cols, b.cols), h = std::max(a.rows, b.rows);
  if (w == 0 || h == 0) return 1;
  const std::size_t words = std::max(a.words, b.words), rows = static_cast<std::size_t>(h);
  std::uint64_t considered = 0, matched = 0;
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t k = 0; k < words; ++k) {
      const std::uint64_t ia = ink_word(a, y, k), ib = ink_word(b, y, k);
      considered += static_cast<std::uint64_t>(std::popcount(ia | ib));
      matched += static_cast<std::uint64_t>(std::popcount(ia & near_word(b, y, k)) +
                                            std::popcount(ib & ~ia & near_word(a, y, k)));
    }
  }
  return considered == 0 ? 1 : static_cast<double>(matched) / static_cast<double>(considered);
}

double likeness(const Grid& a, const Grid& b) { return likeness(InkBits::of(a), InkBits::of(b)); }

std::optional<double> sharpness(const Grey& grey) {
  const std::uint64_t w = grey.w, h = grey.h;
  if (w <= 2 || h <= 2 || grey.bytes.size() != w * h) return std::nullopt;
  const Levels l = levels(grey);
  const float range = l.paper - l.ink;
  if (range < 40) return std::nullopt;
  const float threshold = l.paper - 0.5f * range;
  double sum = 0;
  std::uint64_t count = 0;
  const std::uint8_t* p = grey.bytes.data();
  for (std::uint64_t y = 1; y + 1 < h; ++y) {
    for (std::uint64_t x = 1; x + 1 < w; ++x) {
      const std::uint8_t v = p[y * w + x];
      if (!(static_cast<float>(v) < threshold)) continue;
      const std::uint8_t most = std::max({p[(y - 1) * w + x], p[(y + 1) * w + x],
                                          p[y * w + x - 1], p[y * w + x + 1]});
      const float c = (static_cast<float>(most) - static_cast<float>(v)) / range;
      sum += std::clamp(c, 0.0f, 1.0f);
      ++count;
    }
  }
  if (count < 200) return std::nullopt;
  return sum / static_cast<double>(count);
}

}  // namespace kavrin_sheets::ink
