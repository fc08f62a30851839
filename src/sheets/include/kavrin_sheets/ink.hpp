#pragma once
// Ink rasters: the drawn content of a page as a grid of square cells, each holding the share of
// the cell covered by ink; how two rasters agree, how sharp a scan is, and the overlay of two
// rasters with its shift search and the regions of ink found on one side only.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kavrin_sheets/model.hpp"

namespace kavrin_sheets::ink {

// A cell holds ink from this value on, compared as 32-bit floats, in every raster operation.
inline constexpr float kInk = 0.3f;
// The most cells a page's raster may have (an A0 sheet at 0.25 mm has 16 million).
inline constexpr std::uint64_t kMostCells = 33'554'432;

struct Grid {
  std::vector<float> cells;  // row after row from the bottom; cell (x, y) at y·cols + x
  std::uint64_t cols = 0;
  std::uint64_t rows = 0;
  double cell_mm = 0;

  // An ink cell; positions outside hold none.
  bool ink(std::int64_t x, std::int64_t y) const {
    return x >= 0 && y >= 0 && static_cast<std::uint64_t>(x) < cols &&
           static_cast<std::uint64_t>(y) < rows &&
           cells[static_cast<std::size_t>(static_cast<std::uint64_t>(y) * cols +
                                          static_cast<std::uint64_t>(x))] >= kInk;
  }

  // The raster of a page: of its largest upright picture for a scan, else of its line work;
  // none for a scan without such a picture or raster, or past kMostCells cells.
  static std::optional<Grid> of_page(const Page& page, double cell);
  // The dark share of each cell under a picture's grey raster placed in `box` on a page of
  // width × height.
  static Grid of_picture(const Image& picture, const Box& box, double width, double height,
                         double cell);
  // Every cell a stroke passes through, sampled at half-cell steps.
  static Grid of_strokes(const Page& page, double cell);
  // Cells `factor` times larger, each the largest of its block.
  static Grid coarse(const Grid& grid, std::uint64_t factor);
  // Lone ink cells and lone pairs cleared.
  static Grid despeckled(const Grid& grid);
  bool operator==(const Grid&) const = default;
};

// The paper and ink levels of a grey raster from its histogram.
struct Levels {
  float paper;
  float ink;
};
Levels levels(const Grey& grey);

// The ink cells of a raster as rows of bits, and the same widened by one cell every way: what
// likeness counts with, made once where a raster is compared many times.
struct InkBits {
  std::uint64_t cols = 0, rows = 0;
  std::size_t words = 0;  // per row
  std::vector<std::uint64_t> ink, near;

  static InkBits of(const Grid& grid);
};

// The share of the ink cells of either raster that find ink on the other within one cell.
double likeness(const Grid& a, const Grid& b);
double likeness(const InkBits& a, const InkBits& b);

// How sharp the dark pixels of a scan are, 0 to 1; none for too little to judge.
std::optional<double> sharpness(const Grey& grey);

struct OverlaySettings {
  std::uint64_t match_radius = 1;  // cells
  double slack_mm = 0;
  std::uint32_t least_cells = 2;
  bool search = false;
};

// The settings of the two overlays the sheet step makes: line work, and two scans.
inline constexpr OverlaySettings kLineWork{1, 0.0, 2, false};
inline constexpr OverlaySettings kPictures{1, 0.5, 4, true};

// Cells x0..x1 − 1 of rows y0..y1 − 1.
struct CellWindow {
  std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A region of ink on one side only, in mm of A's frame.
struct Difference {
  double left = 0, bottom = 0, right = 0, top = 0;
  std::uint32_t only_a = 0;
  std::uint32_t only_b = 0;
  bool operator==(const Difference&) const = default;
};

struct Overlay {
  std::vector<Difference> differences;  // topmost first, then left to right
  double shift_x_mm = 0;  // B's ink lies at A's position plus the shift
  double shift_y_mm = 0;
  double displacement_mm = 0;  // how far the local shift departs from the global one
  double agreement = 1;        // share of the ink cells that found ink on the other side
};

struct Shift {
  std::int64_t dx = 0, dy = 0;
  bool operator==(const Shift&) const = default;
};

// The shift within `radius` of `centre` that makes the fewest cells of the window differ.
Shift best_shift(const Grid& a, const Grid& b, const CellWindow& window, Shift centre,
                 std::int64_t radius);

// B laid onto A: its shift, and the regions where their ink differs.
Overlay overlay(const Grid& a, const Grid& b, const OverlaySettings& settings);

}  // namespace kavrin_sheets::ink
