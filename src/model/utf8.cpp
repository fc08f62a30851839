/*
 * Decodes, encodes, checks and repairs UTF-8. The checker and the repairer both walk the text with
 * the one decoder, which reports how many bytes to step over even when they are malformed, so the
 * two agree on what is valid.
 */
#include "kavrin_model/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace kavrin_model {

// The text must not be empty, as the first byte is read unconditionally.
Utf8Char read_utf8(std::string_view utf8) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80;  // bounds of the second byte, which rule out overlong forms,
  unsigned char high = 0xBF;  // surrogates and values above U+10FFFF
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
    // A stray continuation byte, or a lead that no valid form starts with, is skipped alone.
    return {0xFFFD, 1, false};
  }
  // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
  // starts at 2, then becomes 0x82 and 0x20AC.
  char32_t value = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // The length covers only the bytes accepted so far, so the offending byte is read afresh: E2
    // 82 41 gives length 2, and the 'A' survives.
    if (i == utf8.size() || at(i) < low || at(i) > high) return {0xFFFD, i, false};
    value = (value << 6) | (at(i) & 0x3Fu);
    // Only the second byte has narrowed bounds.
    low = 0x80;
    high = 0xBF;
  }
  return {value, length};
}

void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (code_point < 0x80) {
    out += byte(code_point);
  } else if (code_point < 0x800) {
    const char bytes[] = {byte(0xC0 | (code_point >> 6)), byte(0x80 | (code_point & 0x3F))};
    out.append(bytes, 2);
  } else if (code_point < 0x10000) {
    const char bytes[] = {byte(0xE0 | (code_point >> 12)), byte(0x80 | ((code_point >> 6) & 0x3F)),
                          byte(0x80 | (code_point & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {byte(0xF0 | (code_point >> 18)), byte(0x80 | ((code_point >> 12) & 0x3F)),
                          byte(0x80 | ((code_point >> 6) & 0x3F)),
                          byte(0x80 | (code_point & 0x3F))};
    out.append(bytes, 4);
  }
}

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // ASCII eight bytes at a time: no byte has its high bit set.
    for (std::uint64_t word = 0; i + 8 <= text.size(); i += 8) {
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080u) != 0) break;
    }
    if (i == text.size()) break;
    // Steps through ASCII that shares a word with a high byte, or the last few bytes.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = read_utf8(text.substr(i));
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  // Only a starting size: one bad byte can become the three bytes of U+FFFD.
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Char c = read_utf8(bytes);
    if (c.valid) {
      text.append(bytes.substr(0, c.length));
    } else {
      append_utf8(text, U'\uFFFD');
    }
    // The length is at least 1 even for malformed input, so the loop ends.
    bytes.remove_prefix(c.length);
  }
  return text;
}

}  // namespace kavrin_model
