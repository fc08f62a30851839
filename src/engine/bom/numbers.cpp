/*
 * Reads numbers written as text, with either a comma or a point as the decimal sign. A text is
 * first stripped of its unit, then reduced to digits, separators and minus signs, then examined
 * for which separator is the decimal one, and finally parsed with the sign chosen by the caller.
 * The later steps expect the reduced form.
 */
#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_text/unicode.hpp"
#include "number_value.hpp"

namespace kavrin_engine::bom {

std::string_view bare(std::string_view text) {
  text = kavrin_text::trim_white_space(text);
  while (text.ends_with("mm")) text.remove_suffix(2);
  // Removing the unit can leave a space behind: "3 mm" becomes "3 " and then "3".
  return kavrin_text::trim_white_space(text);
}

std::optional<std::string> number_like(std::string_view text) {
  std::string kept;
  bool digit = false;
  while (!text.empty()) {
    kavrin_text::Utf8Char c = kavrin_text::read_utf8(text);
    text.remove_prefix(c.length);
    char32_t cp = c.code_point;
    // Spaces and apostrophes are taken as grouping and dropped: "1 250,5" becomes "1250,5".
    if (cp == U' ' || cp == U'\'' || cp == U'\u00A0' || cp == U'\u202F') continue;
    bool is_digit = cp >= U'0' && cp <= U'9';
    if (!is_digit && cp != U',' && cp != U'.' && cp != U'-') return std::nullopt;
    digit = digit || is_digit;
    kept += static_cast<char>(cp);
  }
  // Separators or a minus sign without any digit are no number.
  if (!digit) return std::nullopt;
  return kept;
}

std::optional<char> decimal_hint(std::string_view text) {
  std::size_t last = text.find_last_of(",.");
  if (last == std::string_view::npos) return std::nullopt;
  char sign = text[last];
  char other = sign == ',' ? '.' : ',';
  // With both separators present, the last one is the decimal sign: "1.234,5" gives a comma.
  if (text.find(other) != std::string_view::npos) return sign;
  // A repeated separator can only be grouping, so "1.234.567" points to the comma.
  if (std::count(text.begin(), text.end(), sign) > 1) return other;
  std::string_view after = text.substr(last + 1);
  std::size_t following = static_cast<std::size_t>(
      std::count_if(after.begin(), after.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  if (following == 3) return std::nullopt;
  return sign;
}

Number number_with_sign(std::string_view cleaned, char sign) {
  std::string digits;
  for (char c : cleaned) {
    if (c == sign) {
      digits += '.';
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      digits += c;
    }
  }
  // An optional leading '-', then digits with at most one point and at least one digit.
  std::string_view body = digits;
  // Minus signs were kept wherever they stood, so "5-3" gets this far; it fails the check below
  // because only a leading one is removed.
  if (body.starts_with('-')) body.remove_prefix(1);
  bool well_formed = std::count(body.begin(), body.end(), '.') <= 1 &&
                     std::all_of(body.begin(), body.end(),
                                 [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
                     std::any_of(body.begin(), body.end(), [](char c) { return c != '.'; });
  double value = 0;
  if (well_formed) {
    auto parsed = fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The parser must consume the whole text, and an out-of-range value sets an error code.
    well_formed = parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size();
  }
  if (!well_formed || !std::isfinite(value)) return {Number::Kind::Unreadable};
  return {Number::Kind::Number, value};
}

}  // namespace kavrin_engine::bom
