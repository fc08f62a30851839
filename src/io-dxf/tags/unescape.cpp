/*
 * Replaces "\U+" escapes whose next four characters name a character with that character in UTF-8,
 * and copies the rest of the text unchanged.
 */
#include <optional>
#include <string>

#include "kavrin_io_dxf/tags.hpp"
#include "kavrin_text/unicode.hpp"
#include "kavrin_model/hex.hpp"

namespace kavrin_io_dxf::tags {
namespace {

using kavrin_model::hex_digit;

// The character that the four characters after "\U+" name, or none.
std::optional<char32_t> escaped(std::string_view digits) {
  if (digits.size() < 4) return std::nullopt;
  char32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // A leading '+' adds nothing, so "+041" gives 0x41.
    if (i == 0 && digits[0] == '+') continue;
    const int digit = hex_digit(digits[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  // Surrogate halves are not characters on their own, so such an escape stays in the text as
  // written.
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

}  // namespace

std::string unescape(std::string_view text) {
  constexpr std::string_view marker = "\\U+";
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at)) {
    out.append(text, from, at - from);
    if (const auto c = escaped(text.substr(at + marker.size(), 4))) {
      kavrin_text::append_utf8(out, *c);
      at += marker.size() + 4;
    } else {
      // Only the marker is passed, so an escape starting within the next four characters is still
      // found: "\U+\U+0041" gives "\U+A".
      out.append(marker);
      at += marker.size();
    }
    from = at;
  }
  out.append(text, from);
  return out;
}

}  // namespace kavrin_io_dxf::tags
