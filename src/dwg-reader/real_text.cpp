#include <algorithm>
#include <charconv>
#include <cmath>

#include "kavrin_dwg/group_writer.hpp"

namespace kavrin_dwg {

void append_real(std::string& out, double value) {
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += '0';
    return;
  }
  // Shortest round-trip digits as d.ddde±x; the value is 0.d1...dn × 10^e with e = x + 1.
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e_at = text.find('e');
  char digits[20];
  std::size_t n = 0;
  for (char c : text.substr(0, e_at))
    if (c != '.') digits[n++] = c;
  int exponent = 0;
  std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  const int e = exponent + 1;
  const int count = static_cast<int>(n);
  const std::string_view all(digits, n);
  if (e > std::max(count, 15) || e < -3) {
    out += digits[0];
    if (n > 1) (out += '.').append(all.substr(1));
    out += 'E';
    out += e - 1 < 0 ? '-' : '+';
    const int magnitude = std::abs(e - 1);
    if (magnitude < 10) out += '0';
    char exponent_digits[8];
    const auto end = std::to_chars(exponent_digits, exponent_digits + 8, magnitude).ptr;
    out.append(exponent_digits, end);
  } else if (e <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e), '0');
    out += all;
  } else if (e < count) {
    const auto whole = static_cast<std::size_t>(e);
    (out += all.substr(0, whole)) += '.';
    out += all.substr(whole);
  } else {
    out += all;
    out.append(static_cast<std::size_t>(e - count), '0');
  }
}

}  // namespace kavrin_dwg
