#pragma once
// Text lines of a page joined from its text items, text normalised for comparison, plain
// numbers, and the kind of statement a changed text makes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_sheets/model.hpp"

namespace kavrin_sheets::text {

struct Line {
  std::string text;  // joined and normalised, never empty
  double x = 0;      // origin, size and angle of the line's first item
  double y = 0;
  double size = 0;
  double angle = 0;
  Box box{};         // bounds of all its items' rectangles
  bool operator==(const Line&) const = default;
};

// What a changed text states; a smaller value takes precedence.
enum class Statement : std::uint8_t {
  Fit = 0,
  Tolerance = 1,
  Diameter = 2,
  Thread = 3,
  Surface = 4,
  Dimension = 5,
  Revision = 6,
  Number = 7,
  SheetNumber = 8,
  Material = 9,
  Thickness = 10,
  Scale = 11,
  Date = 12,
  Note = 13,
};

// The finding code of each statement, by value.
inline constexpr std::array<std::string_view, 14> kStatementCodes = {
    "sheet.fit",       "sheet.tolerance", "sheet.diameter",     "sheet.thread",
    "sheet.surface",   "sheet.dimension", "sheet.revision",     "sheet.number",
    "sheet.sheet_number", "sheet.material", "sheet.thickness", "sheet.scale",
    "sheet.date",      "sheet.note",
};
inline std::string_view code_of(Statement s) { return kStatementCodes[static_cast<std::size_t>(s)]; }

// Joining text items into lines: the open lines are tried from the latest back, and an item
// joins the first whose angle is within kAngleDegrees, whose across-coordinate is within
// kAcross·v, whose smaller size is at least kLeastSize·v, and whose end lies within
// kGapBefore·v before and kGapAfter·v after the item (v the larger size); a gap past kSpace·v
// is written as one space.
inline constexpr double kAngleDegrees = 0.5;
inline constexpr double kAcross = 0.3;
inline constexpr double kLeastSize = 0.7;
inline constexpr double kGapBefore = 0.4;
inline constexpr double kGapAfter = 1.5;
inline constexpr double kSpace = 0.15;

// The lines of a page's texts, top to bottom, then left to right, then by text.
std::vector<Line> lines(const std::vector<Text>& texts);

// White space runs as one space, none at the ends; hyphens, en dashes and minus signs as "-";
// the small o with stroke, the empty set and the diameter sign as "Ø".
std::string plain(std::string_view text);

// Digits with "." and ",", an optional sign, "mm" and trailing quotes or degree signs.
bool number(std::string_view token);

// The statement of a text that changed from `a` to `b`.
Statement changed(std::string_view a, std::string_view b);

// The text without control characters (U+0000 to U+001F, U+007F to U+009F), cut after
// `most` characters kept.
std::string without_controls(std::string_view text, std::size_t most);

// The number of characters (scalar values) of valid UTF-8.
std::size_t characters(std::string_view utf8);

// |a − b| on the circle of degrees: the smaller way round.
double angle_apart(double a, double b);

}  // namespace kavrin_sheets::text
