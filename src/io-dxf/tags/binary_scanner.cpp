#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "scanner.hpp"

namespace kavrin_io_dxf::tags {
namespace {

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
constexpr auto forms = [] {
  std::array<Form, highest_code + 1> table{};
  for (std::int32_t code = 0; code <= highest_code; ++code)
    table[static_cast<std::size_t>(code)] = form_by_ranges(code);
  return table;
}();

Form form_of(std::int32_t code) {
  return code <= highest_code ? forms[static_cast<std::size_t>(code)] : Form::None;
}

template <class T>
T little_endian(const char* at) {
  std::make_unsigned_t<T> value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<std::make_unsigned_t<T>>((value << 8) | static_cast<unsigned char>(at[i]));
  return static_cast<T>(value);
}

}  // namespace

bool holds_string(std::int32_t code) { return code >= 0 && form_of(code) == Form::String; }

std::size_t format_real(double value, char* out) {
  if (!std::isfinite(value)) {
    const std::string_view text = std::isnan(value) ? "NaN" : value < 0 ? "-inf" : "inf";
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  const double size = std::fabs(value);
  char* const limit = out + 30;
  if (size == 0 || (size >= 1e-4 && size < 1e16)) {
    char* end = std::to_chars(out, limit, value, std::chars_format::fixed).ptr;
    if (std::memchr(out, '.', static_cast<std::size_t>(end - out)) == nullptr) {
      *end++ = '.';
      *end++ = '0';
    }
    return static_cast<std::size_t>(end - out);
  }
  char* end = std::to_chars(out, limit, value, std::chars_format::scientific).ptr;
  // The exponent without "+" and leading zeros: 1e-05 becomes 1e-5, 1.5e+16 becomes 1.5e16.
  char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<std::size_t>(end - out)));
  char* digits = e + 1;
  char* write = digits;
  if (*digits == '-')
    ++write, ++digits;
  else if (*digits == '+')
    ++digits;
  while (digits + 1 < end && *digits == '0') ++digits;
  while (digits < end) *write++ = *digits++;
  return static_cast<std::size_t>(write - out);
}

BinaryScanner::BinaryScanner(std::string_view input)
    : input_(input), wide_codes_(input.size() >= 24 && input[23] == '\0') {}

Step BinaryScanner::fail(std::size_t line, ReadErrorKind kind) {
  error_ = {clamp_line(line), kind};
  return Step::Error;
}

Step BinaryScanner::next(RawGroup& group) {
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
    value = {number_,
             static_cast<std::size_t>(std::to_chars(number_, number_ + 30, number).ptr - number_)};
    return true;
  };
  switch (form_of(code)) {
    case Form::None: return fail(start, ReadErrorKind::BadCode);
    case Form::String: {
      const auto* zero = static_cast<const char*>(std::memchr(bytes + at, '\0', left));
      if (zero == nullptr) return fail(at, ReadErrorKind::Truncated);
      value = {bytes + at, static_cast<std::size_t>(zero - (bytes + at))};
      pos_ = at + value.size() + 1;
      break;
    }
    case Form::Double: {
      if (left < 8) return fail(at, ReadErrorKind::Truncated);
      double number;
      const std::uint64_t raw = little_endian<std::uint64_t>(bytes + at);
      std::memcpy(&number, &raw, 8);
      group = {{}, code, clamp_line(start), number};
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
  group = {value, code, clamp_line(start), std::nullopt};
  return Step::Group;
}

}  // namespace kavrin_io_dxf::tags
