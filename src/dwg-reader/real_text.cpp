#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kavrin_dwg/group_writer.hpp"
#include "kavrin_model/json/digits.hpp"
#include "kavrin_model/json/shortest.hpp"

namespace kavrin_dwg {
namespace {

namespace digits = kavrin_model::json::digits;

__extension__ typedef unsigned __int128 Word;

// The digits d1...dn of 0.d1...dn × 10^e, the shortest that read back to `magnitude`: up to 16
// of them in `word` (d1 in its lowest byte, zero bytes after the last digit), more from
// text + start on.
struct Digits {
  Word word = 0;
  bool in_word = false;
  // Digits, then zeros: the layout below copies whole blocks.
  char text[48];
  int start = 0;
  int n = 0;
  int e = 0;
};

// Lays out the digits of m > 0, which has no trailing zero, in d.
[[gnu::always_inline]] inline void write_digits(std::uint64_t m, Digits& d) {
  const int length = digits::count(m);
  const std::uint64_t low = digits::eight(m % 100000000);
  const std::uint64_t rest = m / 100000000;
  d.n = length;
  if (length <= 16) {
    // The sixteen digits of m with leading zeros as one number, shifted to begin with m's first.
    const std::uint64_t middle = length > 8 ? digits::eight(rest) : 0;
    d.word = (static_cast<Word>(low) << 64 | middle) >> (8 * (16 - length));
    d.in_word = true;
    return;
  }
  // Seventeen digits, right-aligned to end at text + 24.
  const std::uint64_t middle = digits::eight(rest % 100000000);
  const std::uint64_t high = digits::eight(rest / 100000000);
  std::memcpy(d.text, &high, 8);
  std::memcpy(d.text + 8, &middle, 8);
  std::memcpy(d.text + 16, &low, 8);
  std::memset(d.text + 24, 0, 24);
  d.start = 24 - length;
}

Digits digits_of(double magnitude) {
  const kavrin_model::json::detail::Decimal decimal =
      kavrin_model::json::detail::shortest_decimal(magnitude);
  Digits d;
  write_digits(decimal.digits, d);
  d.e = d.n + decimal.exponent;
  return d;
}

}  // namespace

char* format_real(char* out, double value) {
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  // The digits go in blocks of fixed size, which the room of kRealChars holds, and the end of
  // the text is set after them.
  Digits d = digits_of(std::fabs(value));
  const int n = d.n, e = d.e;
  const bool positional = e <= std::max(n, 15) && e >= -3;
  if (positional && d.in_word) {
    // Laid out from the word itself: the stores of the digits are never read back.
    if (e <= 0) {
      std::memcpy(out, "0.000", 5);
      out += 2 - e;
      std::memcpy(out, &d.word, 16);
      return out + n;
    }
    std::memcpy(out, &d.word, 16);
    if (e < n) {
      const Word fraction = d.word >> (8 * e);
      std::memcpy(out + e + 1, &fraction, 16);
      out[e] = '.';
      return out + n + 1;
    }
    std::memset(out + n, '0', 16);
    return out + e;
  }
  char* text = d.text;
  if (d.in_word) {
    std::memcpy(text, &d.word, 16);
    std::memset(text + 16, 0, 32);
  }
  const char* digits = text + d.start;
  constexpr std::size_t kBlock = 24;
  if (!positional) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, kBlock);
      out += n - 1;
    }
    *out++ = 'E';
    *out++ = e - 1 < 0 ? '-' : '+';
    const int magnitude = std::abs(e - 1);
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 8, magnitude).ptr;
  }
  if (e <= 0) {
    std::memcpy(out, "0.000", 5);
    out += 2 - e;
    std::memcpy(out, digits, kBlock);
    return out + n;
  }
  std::memcpy(out, digits, kBlock);
  if (e < n) {
    out[e] = '.';
    std::memcpy(out + e + 1, digits + e, kBlock);
    return out + n + 1;
  }
  std::memset(out + n, '0', 16);
  return out + e;
}

void append_real(std::string& out, double value) {
  char text[kRealChars];
  out.append(text, format_real(text, value));
}

}  // namespace kavrin_dwg
