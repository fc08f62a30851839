/*
 * Rewrites UTF-8 text for the two formats, one character at a time: for SVG it stays UTF-8 with
 * markup characters as entities, for DXF it becomes ASCII with the rest as escapes of four hex
 * digits. Control characters below 0x20 become spaces, so a line break in a note cannot end a DXF
 * value early.
 */
#include "kavrin_model/utf8.hpp"
#include "kavrin_report/markup/writers.hpp"

namespace kavrin_report::markup {

std::string xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const kavrin_model::Utf8Char c = kavrin_model::read_utf8(text);
    switch (c.code_point) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // XML 1.0 does not allow these two characters, not even as references.
      case 0xFFFE:
      case 0xFFFF: kavrin_model::append_utf8(out, 0xFFFD); break;
      default:
        if (c.code_point < 0x20) out += ' ';
        else if (c.valid) out += text.substr(0, c.length);
        else kavrin_model::append_utf8(out, 0xFFFD);
    }
    text.remove_prefix(c.length);
  }
  return out;
}

std::string dxf_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned unit) {
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
  };
  while (!text.empty()) {
    const kavrin_model::Utf8Char c = kavrin_model::read_utf8(text);
    const char32_t cp = c.code_point;  // U+FFFD for bytes that are not UTF-8
    if (cp < 0x20) {
      out += ' ';
    } else if (cp <= 0x7F) {
      out += static_cast<char>(cp);
    } else if (cp <= 0xFFFF) {
      escape(static_cast<unsigned>(cp));
    } else {
      // A surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits
      // DE00.
      const unsigned v = static_cast<unsigned>(cp) - 0x10000;
      escape(0xD800 + (v >> 10));
      escape(0xDC00 + (v & 0x3FF));
    }
    text.remove_prefix(c.length);
  }
  return out;
}

}  // namespace kavrin_report::markup
