#pragma once
// The two forms of a DXF file as sequences of raw groups: a code and the value's bytes, before
// any decoding. Scanners can be rewound to a mark, so that a file is read more than once without
// keeping its groups.

#include <cstdint>
#include <optional>
#include <string_view>

#include "../values.hpp"
#include "kavrin_io_dxf/read_error.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_io_dxf::tags {

struct RawGroup {
  std::string_view value;  // valid until the scanner moves on
  std::int32_t code = 0;
  std::uint32_t line = 0;
  std::optional<double> number;  // a binary real, whose text is formatted only on demand
};

// The shortest text that reads back to the same double: plain decimals (integral ones ending in
// ".0") from 1e-4 up to below 1e16, exponent form ("1e-5", "1.5e16") outside, "NaN" and "inf".
// `out` has room for 32 characters.
std::size_t format_real(double value, char* out);

enum class Step : std::uint8_t { Group, End, Error };

// A binary group of this code holds a string (and not a number or binary data).
bool holds_string(std::int32_t code);

constexpr std::uint32_t clamp_line(std::uint64_t line) {
  return line > 4294967295u ? 4294967295u : static_cast<std::uint32_t>(line);
}

// Text DXF: lines split at line feeds, taken in pairs of code and value.
class TextScanner {
 public:
  static constexpr bool caret_notation = true;

  // Fails when the lines cannot pair up (or are too many to number).
  static kavrin_model::Result<TextScanner, ReadError> open(std::string_view input);

  // No byte of the file is 0x80 or above, so every character set decodes it alike.
  bool known_ascii() const { return all_ascii_; }

  Step next(RawGroup& group) {
    const char* const end = input_.data() + input_.size();
    const char* p = input_.data() + pos_;
    if (p >= end) return Step::End;
    // The common form of a code line: spaces, up to nine digits, spaces or a carriage return.
    while (p < end && *p == ' ') ++p;
    const char* const digits = p;
    std::int32_t code = 0;
    while (p < end && p - digits < 9 && *p >= '0' && *p <= '9') code = code * 10 + (*p++ - '0');
    const bool plain = p != digits;
    while (p < end && (*p == ' ' || *p == '\r')) ++p;
    if ((!plain || (p < end && *p != '\n')) && !read_code(code, p)) return Step::Error;
    // Groups are line pairs, so the code line's number follows from the pair's position.
    const char* const value = p < end ? p + 1 : p;
    const char* const feed = find_line_feed(value, end);
    std::size_t length = static_cast<std::size_t>(feed - value);
    if (length > 0 && value[length - 1] == '\r') --length;
    group = {{value, length}, code, line_number(), std::nullopt};
    pos_ = static_cast<std::size_t>(feed - input_.data()) + (feed < end ? 1 : 0);
    ++pair_;
    return Step::Group;
  }
  ReadError error() const { return error_; }
  // The line the final end-of-file group is reported missing at.
  std::uint32_t end_line() const { return clamp_line(lines_ == 0 ? 1 : lines_); }
  bool ends_file(const RawGroup& last) const;

  struct Mark {
    std::size_t pos;
    std::uint64_t pair;
  };
  Mark mark() const { return {pos_, pair_}; }
  void rewind(Mark mark) {
    pos_ = mark.pos;
    pair_ = mark.pair;
  }

 private:
  TextScanner(std::string_view input, std::uint64_t lines, bool all_ascii)
      : input_(input), lines_(lines), all_ascii_(all_ascii) {}
  std::uint32_t line_number() const { return clamp_line(2 * pair_ + 1); }
  // The general route for a code line in any other form; sets the end of the line.
  bool read_code(std::int32_t& code, const char*& line_end);
  std::string_view input_;
  std::uint64_t lines_;
  bool all_ascii_;
  std::size_t pos_ = 0;
  std::uint64_t pair_ = 0;  // groups read so far
  ReadError error_;
};

// Binary DXF: the sentinel, then codes of one or two bytes, each followed by a value whose form
// the code decides. Numbers are formatted as text into the scanner's own buffer.
class BinaryScanner {
 public:
  static constexpr bool caret_notation = false;
  static constexpr std::string_view sentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
  static bool recognises(std::string_view input) { return input.starts_with(sentinel); }
  // Its values are not surveyed in advance.
  static bool known_ascii() { return false; }

  explicit BinaryScanner(std::string_view input);

  Step next(RawGroup& group);
  ReadError error() const { return error_; }
  std::uint32_t end_line() const { return clamp_line(input_.size()); }
  bool ends_file(const RawGroup& last) const { return last.code == 0 && last.value == "EOF"; }

  using Mark = std::size_t;
  Mark mark() const { return pos_; }
  void rewind(Mark mark) { pos_ = mark; }

 private:
  Step fail(std::size_t line, ReadErrorKind kind);
  std::string_view input_;
  bool wide_codes_;
  std::size_t pos_ = sentinel.size();
  ReadError error_;
  char number_[32];
};

}  // namespace kavrin_io_dxf::tags
