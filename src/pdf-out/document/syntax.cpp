#include "syntax.hpp"

#include <charconv>

#include "kavrin_model/utf8.hpp"

namespace kavrin_pdf_out::syntax {

void number(std::string& out, float value) {
  if (value == 0) {  // -0 too
    out.push_back('0');
    return;
  }
  // The shortest digits come in scientific form, d.ddde±x; they are laid out positionally.
  char buffer[32];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                  std::chars_format::scientific).ptr;
  const char* p = buffer;
  if (*p == '-') out.push_back(*p++);
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  int exponent = 0;
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, end, exponent);
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  if (point <= 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits);
  } else if (point >= count) {
    out.append(digits);
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
}

void hex(std::string& out, std::uint32_t value, int digits) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kDigits[value >> shift & 0xF]);
}

void text_string(std::string& out, std::string_view utf8) {
  bool printable = true;
  for (char c : utf8) printable = printable && c >= ' ' && c <= '~';
  if (printable) {
    out.push_back('(');
    for (char c : utf8) {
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
