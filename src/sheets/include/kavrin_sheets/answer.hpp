#pragma once
// Reading a PDF sheet through the outside PDF reader, and the strict reading of its answer
// "kavrin.pdf/1": a 32-bit little-endian length N, N bytes of JSON head, then the raster area.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_sheets/model.hpp"

namespace kavrin_sheets {

// Checks the PDF bytes, asks the reader and interprets its answer.
kavrin_model::Result<Document, PdfError> read(Reader& reader, std::string_view pdf);

namespace answer {

// What one answer may make the engine hold at most; past any of these it is TooLarge. The
// system's own readers stay within the defaults.
struct Budget {
  std::size_t pages = 400;
  double page_area_mm2 = 100'000'000;  // displayed area, summed over the pages
  std::size_t texts_per_page = 60'000;   // text records
  std::size_t pictures_per_page = 400;
  std::size_t skipped_per_page = 256;    // names in "skipped"
  std::uint64_t strokes = 33'554'432;    // of the whole answer, curves flattened
  std::uint64_t grey_bytes = 201'326'592;  // copied out, overlapping rasters counted each time
};

// The longest side a page may have, mm.
inline constexpr double kLongestSideMm = 20000;

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// Where a page's own units land on the displayed page.
struct PageFrame {
  double x0 = 0;
  double y0 = 0;
  double w = 0;  // box width and height, page units
  double h = 0;
  double scale = 0;  // mm per page unit
  std::uint16_t rotate = 0;

  Point map(double px, double py) const;
};

// "%PDF-" wholly within the first 1024 bytes of non-empty bytes; else the error.
std::optional<PdfError> check_pdf(std::string_view pdf);

// After the PDF check, the document the answer describes.
kavrin_model::Result<Document, PdfError> interpret(std::string_view pdf, std::string_view answer,
                                                   const Budget& budget = {});

// Appends the segments of one path's operation list; false when the list is malformed.
bool strokes(const PageFrame& frame, std::span<const double> numbers, std::vector<Stroke>& out);

// The kind of a page whose texts, strokes, images and size are in place.
PageKind kind(const Page& page);

}  // namespace answer
}  // namespace kavrin_sheets
