#pragma once
// What the SVG and DXF writers share: one growing text with numbers in the plain shortest form,
// the sheet's size, the carry of drawing A's points, and the file made of a position's sheet.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/markup/sheet.hpp"

namespace kavrin_report::markup::detail {

// Text with numbers; remembers whether a number to be written was not finite, so the writer can
// refuse the whole file instead of writing one that no reader takes. Small pieces gather in a
// block that goes onto the text when full: a mark-up is millions of short pieces.
class Output {
 public:
  bool broken = false;

  Output& operator<<(std::string_view s) { return put(s.data(), s.size()); }
  // A string literal: its length is known here, so the copy is a few moves.
  template <std::size_t N>
  Output& operator<<(const char (&literal)[N]) {
    return put(literal, N - 1);
  }
  Output& operator<<(double v) {
    if (!std::isfinite(v)) {
      broken = true;
      return *this;
    }
    if (kBlock - used_ < kavrin_model::json::kPlainLength) flush();
    used_ = static_cast<std::size_t>(kavrin_model::json::write_plain(block() + used_, v) - block_.get());
    return *this;
  }
  bool empty() const { return used_ == 0 && text_.empty(); }
  std::string text() && {
    flush();
    return std::move(text_);
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 14;

  Output& put(const char* s, std::size_t size) {
    if (kBlock - used_ < size) {
      flush();
      if (size > kBlock) {
        text_.append(s, size);
        return *this;
      }
    }
    std::memcpy(block() + used_, s, size);
    used_ += size;
    return *this;
  }
  char* block() {
    if (!block_) block_ = std::unique_ptr<char[]>(new char[kBlock]);
    return block_.get();
  }
  void flush() {
    text_.append(block_.get(), used_);
    used_ = 0;
  }

  std::string text_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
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
