#include "kavrin_model/json/quoted.hpp"

#include "kavrin_model/utf8.hpp"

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

// The cap on last keeps the + 1 below from wrapping. Ranges that merely touch fail as well: after
// 80..9f, a range starting at a0 gives 0x9f + 1 >= 0xa0.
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
  // Finds the first range that starts after the code point, so only the range just before it can
  // hold the code point. When there is none before it, it - 1 must not be formed.
  const auto* it = std::upper_bound(
      std::begin(kEscapedRanges), end, code_point,
      [](std::uint32_t cp, const CodeRange& range) { return cp < range.first; });
  return it != std::begin(kEscapedRanges) && code_point <= (it - 1)->last;
}

// Appends `prefix`, then `value` in lower-case hexadecimal without leading zeros, then '}'.
void append_hex_escape(std::string& out, const char* prefix, std::uint32_t value) {
  // Eight hex digits hold every 32-bit value, so the conversion cannot run out of room. to_chars
  // writes no terminator, hence the append by end pointer.
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
  out += prefix;
  out.append(digits, result.ptr);
  out += '}';
}

// True for the printable ASCII bytes written unchanged.
bool plain_ascii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\'; }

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
    const Utf8Char c = read_utf8(text.substr(i));
    const std::uint32_t code_point = c.code_point;
    const std::size_t length = c.length;
    if (!c.valid) {
      // Only one byte is passed, so the next one is tried afresh as the start of a character.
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
