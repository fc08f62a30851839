#pragma once
// What the SVG and DXF writers share: one growing text with numbers in the plain shortest form,
// the sheet's size, the carry of drawing A's points, and the file made of a position's sheet.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/markup/sheet.hpp"

namespace kavrin_report::markup::detail {

// Text with numbers; remembers whether a number to be written was not finite, so the writer can
// refuse the whole file instead of writing one that no reader takes.
struct Output {
  std::string text;
  bool broken = false;

  Output& operator<<(std::string_view s) {
    text += s;
    return *this;
  }
  Output& operator<<(double v) {
    if (std::isfinite(v)) kavrin_model::json::write_plain(text, v);
    else broken = true;
    return *this;
  }
};

// The larger of the sheet's width and height, at least 1 mm.
inline double sheet_size(const Sheet& sheet) {
  return std::max({sheet.max[0] - sheet.min[0], sheet.max[1] - sheet.min[1], 1.0});
}

// How the points of one shown drawing reach the sheet: drawing A by the placement, when there
// is one; drawing B as it is.
class Carry {
 public:
  Carry() = default;
  explicit Carry(const std::optional<kavrin_model::contract::Transform>& placement) {
    if (placement) carrier_.emplace(*placement);
  }

  drawing::Point operator()(drawing::Point p) const { return carrier_ ? (*carrier_)(p) : p; }
  bool mirrored() const { return carrier_ && carrier_->mirrored(); }

 private:
  std::optional<drawing::Carrier> carrier_;
};

// The file of the sheet of `position` as `document` writes it; "size" is unavailable when the
// document cannot be written with finite numbers.
inline model::ReportResult<std::string> file_of(const model::Input& input, const model::Report& report,
                                                std::string_view position,
                                                std::optional<std::string> (*document)(const Sheet&)) {
  KAVRIN_TRY_ASSIGN(markup, sheet(input, report, position));
  std::optional<std::string> text = document(markup);
  if (!text) return kavrin_model::fail(model::ReportError::unavailable("size"));
  return std::move(*text);
}

}  // namespace kavrin_report::markup::detail
