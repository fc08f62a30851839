#pragma once
// What the SVG and DXF writers share: one growing text with numbers in the plain shortest form,
// the sheet's size, the carry of drawing A's points, and the file made of a position's sheet.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/markup/sheet.hpp"

namespace kavrin_report::markup::detail {

// Text with numbers; remembers whether a number to be written was not finite, so the writer can
// refuse the whole file instead of writing one that no reader takes. A mark-up is millions of
// short pieces written straight into the text, which is made at the size the writer expects
// and grows by half when that is short (the peak stays about 2.5 times the text at most).
class Output {
 public:
  bool broken = false;

  // `expected`: about how long the text will be.
  explicit Output(std::size_t expected = 0) : text_(std::max(expected, kLeast), '\0') {}

  Output& operator<<(std::string_view s) {
    room(s.size());
    copy(end(), s.data(), s.size());
    used_ += s.size();
    return *this;
  }
  // A string literal: its length is known here, so the copy is a few moves.
  template <std::size_t N>
  Output& operator<<(const char (&literal)[N]) {
    room(N);
    std::memcpy(end(), literal, N - 1);
    used_ += N - 1;
    return *this;
  }
  Output& operator<<(double v) {
    room(kavrin_model::json::kPlainLength);
    used_ = static_cast<std::size_t>(number(end(), v) - text_.data());
    return *this;
  }
  // Writes v in the plain form into `out`, which has room for kPlainLength characters, and
  // answers the end; for a number that is not finite it writes nothing and marks the text broken.
  char* number(char* out, double v) {
    if (!std::isfinite(v)) {
      broken = true;
      return out;
    }
    return kavrin_model::json::write_plain(out, v);
  }
  // A run of pieces written through a pointer of the writer's own, which stays in a register:
  // each character written through the text's pointer might be one of the text's own members,
  // so they would be read again for every piece. `claim` makes room for `size` characters and
  // answers where the run starts, `put` writes a piece and answers its end, and `commit` takes
  // the run's end.
  char* claim(std::size_t size) {
    room(size);
    return end();
  }
  char* put(char* to, std::string_view s) {
    copy(to, s.data(), s.size());
    return to + s.size();
  }
  char* put(char* to, double v) { return number(to, v); }
  void commit(char* run_end) { used_ = static_cast<std::size_t>(run_end - text_.data()); }
  // How much has been written, and going back to such a point.
  std::size_t size() const { return used_; }
  void truncate(std::size_t size) { used_ = size; }
  std::string text() && {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kLeast = std::size_t{1} << 12;

  char* end() { return text_.data() + used_; }
  void room(std::size_t size) {
    if (text_.size() - used_ < size) grow(size);
  }
  void grow(std::size_t size) { text_.resize(std::max(used_ + size, text_.size() + text_.size() / 2)); }

  // Copies a short piece with two fixed-size moves that may overlap (a call to memcpy for each
  // piece costs more than the copy).
  static void copy(char* to, const char* from, std::size_t size) {
    if (size > 32) {
      std::memcpy(to, from, size);
    } else if (size >= 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
      for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    }
  }

  std::string text_;  // its size is the room; what is written so far ends at used_
  std::size_t used_ = 0;
};

// How many lines, arcs, circles, curves and pieces of curves a view draws: the writers expect
// the size of their text from it.
struct Counts {
  std::size_t lines = 0, arcs = 0, circles = 0, curves = 0, pieces = 0;

  explicit Counts(const drawing::View* view) {
    if (!view) return;
    for (const drawing::Contour& contour : view->paths) {
      for (const drawing::Segment& segment : contour.segments) {
        if (const auto* curve = std::get_if<drawing::Segment::Curve>(&segment.variant)) {
          curves += 1;
          pieces += curve->points.size() - (curve->points.empty() ? 0 : 1);
        } else {
          lines += std::holds_alternative<drawing::Segment::Line>(segment.variant);
          arcs += std::holds_alternative<drawing::Segment::Arc>(segment.variant);
          circles += std::holds_alternative<drawing::Segment::Circle>(segment.variant);
        }
      }
    }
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
