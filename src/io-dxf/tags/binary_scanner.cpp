/*
 * Turns doubles into short text and holds the binary scanner's constructor and error exit. The
 * scanner leaves a double as a number, and format_real gives it text when a caller needs it.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "scanner.hpp"

namespace kavrin_io_dxf::tags {

std::size_t format_real(double value, char* out) {
  if (!std::isfinite(value)) {
    const std::string_view text = std::isnan(value) ? "NaN" : value < 0 ? "-inf" : "inf";
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  const double size = std::fabs(value);
  char* const limit = out + 30;
  if (size == 0 || (size >= 1e-4 && size < 1e16)) {
    char* end = std::to_chars(out, limit, value, std::chars_format::fixed).ptr;
    // A whole number comes out bare, so 2.0 is "2" here and becomes "2.0"; limit leaves two of the
    // 32 characters free for this.
    if (std::memchr(out, '.', static_cast<std::size_t>(end - out)) == nullptr) {
      *end++ = '.';
      *end++ = '0';
    }
    return static_cast<std::size_t>(end - out);
  }
  char* end = std::to_chars(out, limit, value, std::chars_format::scientific).ptr;
  // The exponent without "+" and leading zeros: 1e-05 becomes 1e-5, 1.5e+16 becomes 1.5e16.
  char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<std::size_t>(end - out)));
  // Compacts in place: write never gets ahead of digits, and the last digit stays even if it is
  // zero.
  char* digits = e + 1;
  char* write = digits;
  if (*digits == '-')
    ++write, ++digits;
  else if (*digits == '+')
    ++digits;
  while (digits + 1 < end && *digits == '0') ++digits;
  while (digits < end) *write++ = *digits++;
  return static_cast<std::size_t>(write - out);
}

// Byte 23 is the high byte of a two-byte first code, zero for code 0. With one-byte codes the
// first value starts there, as the "S" of SECTION does.
BinaryScanner::BinaryScanner(std::string_view input)
    : input_(input), wide_codes_(input.size() >= 24 && input[23] == '\0') {}

Step BinaryScanner::fail(std::size_t line, ReadErrorKind kind) {
  error_ = {clamp_line(line), kind};
  return Step::Error;
}

}  // namespace kavrin_io_dxf::tags
