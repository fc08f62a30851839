#include "values.hpp"

#include <cmath>

#include "fast_float/fast_float.h"
#include "kavrin_text/unicode.hpp"

namespace kavrin_io_dxf {
namespace {

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The common form of a real: a "-" perhaps, then up to sixteen characters, digits with at most one
// point among them (not at either end). With a point there are at most fifteen digits, an exact
// integer, and the point makes an exact power of ten, so one division rounds to the nearest
// double, as every exact reading does; without one, the conversion of the integer is that one
// rounding.
bool plain_decimal(std::string_view text, double& value) {
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 16) return false;
  std::uint64_t digits = 0;
  std::size_t decimals = 0;
  bool point = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit < 10) {
      digits = digits * 10 + digit;
    } else if (text[i] == '.' && !point && i != 0 && i + 1 != text.size()) {
      point = true;
      decimals = text.size() - 1 - i;
    } else {
      return false;
    }
  }
  value = static_cast<double>(digits) / powers[decimals];
  if (negative) value = -value;
  return true;
}

}  // namespace

std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\f' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\f' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty() && ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && ascii_space(text.back())) text.remove_suffix(1);
  if (!text.empty() && ((text.front() & 0x80) != 0 || (text.back() & 0x80) != 0))
    return kavrin_text::trim_white_space(text);
  return text;
}

std::optional<std::int32_t> parse_int32(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 2147483648) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool read_real(std::string_view text, double& value) {
  text = trim(text);
  // fast_float takes only a "-"; a "+" is taken here, and must not be followed by another sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  if (plain_decimal(text, value)) return true;
  value = 0;
  const auto [end, error] = fast_float::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return false;
  // An underflow is zero; an overflow (out of range or infinite), infinity and NaN are refused.
  if (error == std::errc::result_out_of_range && value == 0) return true;
  return error == std::errc() && std::isfinite(value);
}

}  // namespace kavrin_io_dxf
