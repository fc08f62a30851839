#pragma once
// The two forms of a DXF file as sequences of raw groups: a code and the value's bytes, before
// any decoding. Scanners can be rewound to a mark, so that a file is read more than once without
// keeping its groups.

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "../values.hpp"
#include "kavrin_io_dxf/read_error.hpp"
#include "kavrin_io_dxf/tags.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_io_dxf::tags {

struct RawGroup {
  std::string_view value;  // valid until the scanner moves on
  std::int32_t code = 0;
  std::uint32_t line = 0;
  std::optional<double> number;  // a binary real, whose text is formatted only on demand
  // What the value's bytes hold, when the scanner found it out on its way.
  std::optional<ValueBytes> bytes;

  // Member by member: a whole temporary would be written in pieces and read back at once, which
  // stalls the next read of the group.
  void set(std::string_view text, std::int32_t group_code, std::uint32_t group_line,
           std::optional<double> real, std::optional<ValueBytes> found) {
    value = text;
    code = group_code;
    line = group_line;
    number = real;
    bytes = found;
  }
};

// The shortest text that reads back to the same double: plain decimals (integral ones ending in
// ".0") from 1e-4 up to below 1e16, exponent form ("1e-5", "1.5e16") outside, "NaN" and "inf".
// `out` has room for 32 characters.
std::size_t format_real(double value, char* out);

enum class Step : std::uint8_t { Group, End, Error };

// The form of a binary group's value, which its code decides.
enum class Form : std::uint8_t { None, String, Double, Int16, Int32, Int64, Byte, Chunk };
constexpr Form form_by_ranges(std::int32_t code) {
  const auto in = [code](std::int32_t low, std::int32_t high) {
    return code >= low && code <= high;
  };
  if (in(0, 9) || in(100, 109) || in(300, 309) || in(320, 369) || in(390, 399) || in(410, 419) ||
      in(430, 439) || in(470, 481) || (in(999, 1009) && code != 1004))
    return Form::String;
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
    return Form::Double;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return Form::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return Form::Int32;
  if (in(160, 169)) return Form::Int64;
  if (in(290, 299)) return Form::Byte;
  if (in(310, 319) || code == 1004) return Form::Chunk;
  return Form::None;
}

constexpr std::int32_t highest_code = 1071;
inline constexpr std::array<Form, highest_code + 1> forms = [] {
  std::array<Form, highest_code + 1> table{};
  for (std::int32_t code = 0; code <= highest_code; ++code)
    table[static_cast<std::size_t>(code)] = form_by_ranges(code);
  return table;
}();

inline Form form_of(std::int32_t code) {
  return code <= highest_code ? forms[static_cast<std::size_t>(code)] : Form::None;
}

// A binary group of this code holds a string (and not a number or binary data).
inline bool holds_string(std::int32_t code) { return code >= 0 && form_of(code) == Form::String; }

// The little-endian number at `at`.
template <class T>
T little_endian(const char* at) {
  std::make_unsigned_t<T> value;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof(T));
  } else {
    value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
      value = static_cast<std::make_unsigned_t<T>>((value << 8) | static_cast<unsigned char>(at[i]));
  }
  return static_cast<T>(value);
}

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
    // A carriage return at the line's end is none of the bytes that decoding looks at.
    const ValueScan scan = scan_value<'\n'>(value, end);
    const char* const feed = scan.stop;
    std::size_t length = static_cast<std::size_t>(feed - value);
    if (length > 0 && value[length - 1] == '\r') --length;
    group.set({value, length}, code, line_number(), std::nullopt, scan.bytes);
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

  Step next(RawGroup& group) {
    if (input_.size() == sentinel.size() && pos_ == sentinel.size())
      return fail(pos_, ReadErrorKind::Truncated);
    if (pos_ >= input_.size()) return Step::End;
    const std::size_t start = pos_;
    const std::size_t size = input_.size();
    const char* bytes = input_.data();
    std::int32_t code;
    if (wide_codes_) {
      if (size - pos_ < 2) return fail(start, ReadErrorKind::Truncated);
      code = little_endian<std::uint16_t>(bytes + pos_);
      pos_ += 2;
    } else if (static_cast<unsigned char>(bytes[pos_]) == 0xFF) {
      if (size - pos_ < 3) return fail(start + 1, ReadErrorKind::Truncated);
      code = little_endian<std::uint16_t>(bytes + pos_ + 1);
      pos_ += 3;
    } else {
      code = static_cast<unsigned char>(bytes[pos_++]);
    }
    const std::size_t at = pos_;
    const std::size_t left = size - at;
    std::string_view value;
    // A fixed-width integer of type T at the value's place, as decimal text.
    const auto integer = [&]<class T>(T) {
      if (left < sizeof(T)) return false;
      const std::int64_t number = little_endian<T>(bytes + at);
      pos_ += sizeof(T);
      value = {number_, static_cast<std::size_t>(
                            std::to_chars(number_, number_ + 30, number).ptr - number_)};
      return true;
    };
    switch (form_of(code)) {
      case Form::None: return fail(start, ReadErrorKind::BadCode);
      case Form::String: {
        const ValueScan scan = scan_value<'\0'>(bytes + at, bytes + size);
        if (scan.stop == bytes + size) return fail(at, ReadErrorKind::Truncated);
        value = {bytes + at, static_cast<std::size_t>(scan.stop - (bytes + at))};
        pos_ = at + value.size() + 1;
        group.set(value, code, clamp_line(start), std::nullopt, scan.bytes);
        return Step::Group;
      }
      case Form::Double: {
        if (left < 8) return fail(at, ReadErrorKind::Truncated);
        double number;
        const std::uint64_t raw = little_endian<std::uint64_t>(bytes + at);
        std::memcpy(&number, &raw, 8);
        group.set({}, code, clamp_line(start), number, std::nullopt);
        pos_ += 8;
        return Step::Group;
      }
      case Form::Int16:
        if (!integer(std::int16_t{})) return fail(at, ReadErrorKind::Truncated);
        break;
      case Form::Int32:
        if (!integer(std::int32_t{})) return fail(at, ReadErrorKind::Truncated);
        break;
      case Form::Int64:
        if (!integer(std::int64_t{})) return fail(at, ReadErrorKind::Truncated);
        break;
      case Form::Byte:
        if (!integer(std::uint8_t{})) return fail(at, ReadErrorKind::Truncated);
        break;
      case Form::Chunk: {
        if (left < 1) return fail(at, ReadErrorKind::Truncated);
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        if (left - 1 < length) return fail(at + 1, ReadErrorKind::Truncated);
        pos_ = at + 1 + length;
        break;
      }
    }
    group.set(value, code, clamp_line(start), std::nullopt, std::nullopt);
    return Step::Group;
  }
  // Most groups of a drawing are reals: one under a two-byte code is read straight into the tag,
  // as a group that passes without its text. False, with nothing read, for any other group.
  bool next_real(Tag& tag) {
    if (!wide_codes_ || input_.size() - pos_ < 10) return false;
    const std::int32_t code = little_endian<std::uint16_t>(input_.data() + pos_);
    if (form_of(code) != Form::Double) return false;
    const std::uint64_t raw = little_endian<std::uint64_t>(input_.data() + pos_ + 2);
    double number;
    std::memcpy(&number, &raw, 8);
    tag.value = {};
    tag.code = code;
    tag.line = clamp_line(pos_);
    tag.number = number;
    pos_ += 10;
    return true;
  }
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
