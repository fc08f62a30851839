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
#include <vector>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/markup/sheet.hpp"

namespace kavrin_report::markup::detail {

// Text with numbers; remembers whether a number to be written was not finite, so the writer can
// refuse the whole file instead of writing one that no reader takes. A mark-up is millions of
// short pieces: they gather in blocks, and the text is put together once, at its full size.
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
    if (kBlock - used_ < kavrin_model::json::kPlainLength) next_block();
    used_ = static_cast<std::size_t>(number(current() + used_, v) - current());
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
  // How much has been written, and going back to such a point.
  std::size_t size() const { return before_ + used_; }
  void truncate(std::size_t size) {
    while (size < before_) {
      blocks_.pop_back();
      used_ = blocks_.back().used;
      before_ -= used_;
    }
    used_ = size - before_;
  }
  std::string text() && {
    if (!blocks_.empty()) blocks_.back().used = used_;
    std::string out;
    out.reserve(size());
    for (Block& block : blocks_) {
      out.append(block.data.get(), block.used);
      block.data.reset();
    }
    return out;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;  // below the size malloc maps apart

  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t used = 0;
  };

  Output& put(const char* s, std::size_t size) {
    while (kBlock - used_ < size) {
      const std::size_t part = kBlock - used_;
      std::memcpy(current() + used_, s, part);
      used_ = kBlock;
      s += part;
      size -= part;
      next_block();
    }
    std::memcpy(current() + used_, s, size);
    used_ += size;
    return *this;
  }
  char* current() {
    if (blocks_.empty()) blocks_.push_back({std::unique_ptr<char[]>(new char[kBlock]), 0});
    return blocks_.back().data.get();
  }
  void next_block() {
    current();
    blocks_.back().used = used_;
    before_ += used_;
    used_ = 0;
    blocks_.push_back({std::unique_ptr<char[]>(new char[kBlock]), 0});
  }

  std::vector<Block> blocks_;  // the last one is being written, its `used` is kept in used_
  std::size_t before_ = 0;     // the bytes in the blocks before it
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
