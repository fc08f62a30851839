/*
 * Appends numbers, hexadecimal codes and text strings in PDF notation to the caller's output.
 * text_string relies on hex for its UTF-16 form.
 */
#include "syntax.hpp"

#include "kavrin_model/json/write.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin_pdf_out::syntax {

void number(std::string& out, float value) {
  kavrin_model::json::write_plain(out, value == 0 ? 0.0f : value);  // -0 becomes 0
}

char* number(char* out, float value) {
  static_assert(kNumberLength >= kavrin_model::json::kPlainLength);
  return kavrin_model::json::write_plain(out, value == 0 ? 0.0f : value);
}

void hex(std::string& out, std::uint32_t value, int digits) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // Runs from the highest digit down: 0x1F with four digits gives 001F, while digits above the
  // requested count are dropped.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[value >> shift & 0xF]);
}

void text_string(std::string& out, std::string_view utf8) {
  bool printable = true;
  for (char c : utf8) printable = printable && c >= ' ' && c <= '~';
  if (printable) {
    out.push_back('(');
    for (char c : utf8) {
      // Parentheses and backslashes would otherwise end or alter the literal.
      if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back(')');
    return;
  }
  out.append("<FEFF");
  while (!utf8.empty()) {
    const auto c = kavrin_model::read_utf8(utf8);
    utf8.remove_prefix(c.length);
    // UTF-16 needs two units past U+FFFF: the upper ten bits of the remainder go into the first,
    // the lower ten into the second.
    if (c.code_point > 0xFFFF) {
      const std::uint32_t v = c.code_point - 0x10000;
      hex(out, 0xD800 + (v >> 10), 4);
      hex(out, 0xDC00 + (v & 0x3FF), 4);
    } else {
      hex(out, c.code_point, 4);
    }
  }
  out.push_back('>');
}

}  // namespace kavrin_pdf_out::syntax
