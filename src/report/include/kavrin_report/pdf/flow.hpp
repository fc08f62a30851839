#pragma once
// The flow of the PDF report: a cursor that moves down the page and starts a new page when the
// next piece would pass the bottom limit, recording every piece as a drawing instruction. Page
// coordinates are points from the top-left corner, y pointing down; all arithmetic is in floats
// in the order written, so page breaks are the same in every build.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_pdf_out/document.hpp"
#include "kavrin_report/pdf/fonts.hpp"

namespace kavrin_report::pdf {

using Rgb = kavrin_pdf_out::Rgb;

// The colours of the report.
namespace colour {
inline constexpr Rgb ink{20, 23, 26};
inline constexpr Rgb muted{91, 101, 112};
inline constexpr Rgb hairline{200, 205, 210};
inline constexpr Rgb marker{194, 65, 12};
inline constexpr Rgb notice{255, 224, 138};
inline constexpr Rgb side_a{29, 78, 216};
}  // namespace colour

// One line of cleaned text: x its left end, y its baseline; bold selects the semibold faces.
struct Text {
  std::string text;
  float x = 0, y = 0, size = 0;
  bool bold = false;
  Rgb colour;
  bool operator==(const Text&) const = default;
};

struct Line {
  Rgb colour;
  float width = 0;
  bool operator==(const Line&) const = default;
};

// A rectangle with its top-left corner at (x, y); rules and boxes are filled without stroke.
struct Rect {
  std::optional<Line> stroke;
  std::optional<Rgb> fill;
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// An open polyline, stroked; dashed lines are 2.5 pt on, 1.5 pt off.
struct Path {
  std::vector<std::array<float, 2>> points;
  float width = 0;
  bool dashed = false;
  Rgb colour;
  bool operator==(const Path&) const = default;
};

using Item = std::variant<Text, Rect, Path>;
using Page = std::vector<Item>;

// The head row of the table being laid out, repeated at the top of each page it continues on.
struct Head {
  std::vector<float> widths;
  std::vector<std::string> cells;
  float size = 0;
};

using Cells = std::vector<std::string>;

class Flow {
 public:
  // One empty page of `width` × `height` points, the cursor at `top`.
  Flow(const Fonts& fonts, float width, float height, float top);

  // Starts a new page unless `h` points fit between the cursor and the bottom limit.
  void need(float h);
  // The cleaned `text` wrapped within `within` points, one Text per line from the cursor down.
  void paragraph(std::string_view text, bool bold, Rgb colour, float x, float within, float size);
  // A section heading at 12 pt with its rule below.
  void heading(std::string_view text);
  // One table row and its rule; a body row shorter than 120 pt is never split across pages.
  void row(const std::vector<float>& widths, const Cells& cells, bool header, float size);
  // A whole table: widths as fractions of the content width, the head row, the body rows.
  void table(const std::vector<float>& fractions, const Cells& head, const std::vector<Cells>& rows,
             float size);

  // Appends an item to the last page.
  void push(Item item) { pages.back().push_back(std::move(item)); }
  const Fonts& fonts() const { return *fonts_; }

  std::vector<Page> pages;
  std::optional<Head> head;
  float width, height, top, y;

 private:
  const Fonts* fonts_;
};

// The line height of a size: 1.38 × size.
inline float line_height(float size) { return 1.38f * size; }

}  // namespace kavrin_report::pdf
