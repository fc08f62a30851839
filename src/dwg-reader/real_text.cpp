#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kavrin_dwg/group_writer.hpp"

namespace kavrin_dwg {

char* format_real(char* out, double value) {
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  // Shortest round-trip digits as d.ddde±x; the value is 0.d1...dn × 10^e with e = x + 1.
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, std::fabs(value),
                                  std::chars_format::scientific).ptr;
  const char* e_at = std::find(static_cast<const char*>(text), end, 'e');
  char digits[20];
  int n = 0;
  for (const char* c = text; c != e_at; ++c)
    if (*c != '.') digits[n++] = *c;
  int exponent = 0;
  std::from_chars(e_at + (e_at[1] == '+' ? 2 : 1), end, exponent);
  const int e = exponent + 1;
  if (e > std::max(n, 15) || e < -3) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + n, out);
    }
    *out++ = 'E';
    *out++ = e - 1 < 0 ? '-' : '+';
    const int magnitude = std::abs(e - 1);
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 8, magnitude).ptr;
  }
  if (e <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -e, '0');
    return std::copy(digits, digits + n, out);
  }
  if (e < n) {
    out = std::copy(digits, digits + e, out);
    *out++ = '.';
    return std::copy(digits + e, digits + n, out);
  }
  out = std::copy(digits, digits + n, out);
  return std::fill_n(out, e - n, '0');
}

void append_real(std::string& out, double value) {
  char text[kRealChars];
  out.append(text, format_real(text, value));
}

}  // namespace kavrin_dwg
