#include "kavrin_model/json/quoted.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace kavrin_model::json {
namespace {

struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Non-ASCII code points shown as \u{hex}, sorted and merged.
constexpr CodeRange kEscapedRanges[] = {
#include "unicode_escape_table.inc"
};

constexpr bool is_sorted_and_merged(const CodeRange* ranges, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (ranges[i].first > ranges[i].last || ranges[i].last > 0x10FFFF) return false;
    if (i > 0 && ranges[i - 1].last + 1 >= ranges[i].first) return false;
  }
  return count > 0 && ranges[0].first >= 0x80;
}
static_assert(is_sorted_and_merged(kEscapedRanges, std::size(kEscapedRanges)),
              "unicode_escape_table.inc must hold sorted, disjoint, non-adjacent ranges above ASCII");

bool escaped_non_ascii(std::uint32_t code_point) {
  const auto* end = std::end(kEscapedRanges);
  const auto* it = std::upper_bound(
      std::begin(kEscapedRanges), end, code_point,
      [](std::uint32_t cp, const CodeRange& range) { return cp < range.first; });
  return it != std::begin(kEscapedRanges) && code_point <= (it - 1)->last;
}

// Appends `prefix`, then `value` in lower-case hexadecimal without leading zeros, then '}'.
void append_hex_escape(std::string& out, const char* prefix, std::uint32_t value) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  out += prefix;
  out.append(digits, result.ptr);
  out += '}';
}

// True for the printable ASCII bytes written unchanged.
bool plain_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\'; }

// Decodes the well-formed UTF-8 sequence of two to four bytes at the start of `bytes`; returns its
// length (0 if the sequence is ill-formed: overlong, surrogate, above U+10FFFF or cut short).
std::size_t decode_multibyte(std::string_view bytes, std::uint32_t& code_point) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // bounds of the second byte, which rule out the ill-formed values
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  std::uint32_t value = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (at(i) & 0x3Fu);
  }
  code_point = value;
  return length;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && plain_ascii(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;

    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\0': out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: append_hex_escape(out, "\\u{", byte); break;
      }
      ++i;
      continue;
    }
    std::uint32_t code_point = 0;
    const std::size_t length = decode_multibyte(text.substr(i), code_point);
    if (length == 0) {
      append_hex_escape(out, "\\x{", byte);
      ++i;
    } else {
      if (escaped_non_ascii(code_point)) {
        append_hex_escape(out, "\\u{", code_point);
      } else {
        out.append(text.data() + i, length);
      }
      i += length;
    }
  }
  out += '"';
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

}  // namespace kavrin_model::json
