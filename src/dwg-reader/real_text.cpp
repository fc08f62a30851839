#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kavrin_dwg/group_writer.hpp"
#include "kavrin_model/json/digits.hpp"

namespace kavrin_dwg {
namespace {

namespace digits = kavrin_model::json::digits;

// The powers of ten that a double holds exactly, as far as the short decimals below need them.
constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kMostFractionDigits = 9;

// The shortest round-trip digits of a finite, positive `magnitude`, found without the general
// conversion when a decimal of at most nine fraction digits reads back to it: the integer m and
// the smallest k with m / 10^k rounding to `magnitude`.
// While m / 10^k stays below 2^49 / 10^k, the doubles that round to `magnitude` span less than
// 1/8 of a unit of the last digit, so at most one m fits each k; and a fitting m at k fits at
// every finer k as m × 10, m × 100 ... So one product at the finest k tells: the doubles that
// round to `magnitude` lie within 2^-53 of it (relative), the product errs by as much again,
// so a fitting M lies within 2^-52 × the product of it, and the division, rounded correctly,
// decides. M's trailing zeros, dropped by the caller, then give the smallest k; the fewest
// fraction digits give the fewest digits, which is what the general conversion writes. False
// when no such decimal exists.
bool short_decimal(double magnitude, std::uint64_t& m, int& k) {
  constexpr double kLimit = 0x1p49;
  int finest = kMostFractionDigits;
  double scaled = magnitude * kPowers[finest];
  while (scaled >= kLimit) {
    if (finest == 0) return false;
    scaled = magnitude * kPowers[--finest];
  }
  // The nearest integer (or, next to a half, its neighbour: the tests below decide).
  const auto integer = static_cast<std::int64_t>(scaled + 0.5);
  const auto nearest = static_cast<double>(integer);
  // Exact: both lie below 2^49 and close together, or `nearest` is 0.
  const double off = std::fabs(scaled - nearest);
  if (integer == 0 || off > scaled * 0x1p-51 || nearest / kPowers[finest] != magnitude)
    return false;
  m = static_cast<std::uint64_t>(integer);
  k = finest;
  return true;
}

// The product a × b exactly, as its rounded value and the rest.
struct Exact {
  double high;
  double low;
};

Exact exact_product(double a, double b) {
  const double high = a * b;
#ifdef __FP_FAST_FMA
  return {high, std::fma(a, b, -high)};
#else
  // Dekker's product: each factor split into halves of 26 bits, whose products are exact.
  const auto split = [](double x, double& upper, double& lower) {
    const double c = 134217729.0 * x;  // 2^27 + 1
    upper = c - (c - x);
    lower = x - upper;
  };
  double au, al, bu, bl;
  split(a, au, al);
  split(b, bu, bl);
  return {high, ((au * bu - high) + au * bl + al * bu) + al * bl};
#endif
}

constexpr double kLongPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The shortest round-trip digits of a `magnitude` from 1e-5 to 1e15 that needs 15 to 17 of
// them, without the general conversion: P = magnitude × 10^s in [10^16, 10^17), held exactly as
// an integer and a small rest, and the half of its double's spacing H, in the same units. The
// doubles within H of P read back to `magnitude`. A candidate of 17 - j digits is P rounded to a
// multiple of 10^j; at most one fits for j = 2 (the span 2H stays below 23), and for j = 1 and 0
// the nearest is the one the general conversion writes. Near a tie or an edge, and at a power
// of two (whose spacing below is half), this gives up: false.
bool long_decimal(double magnitude, std::uint64_t& m, int& exponent) {
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  if ((bits & ((std::uint64_t{1} << 52) - 1)) == 0) return false;  // a power of two
  const int binary = static_cast<int>(bits >> 52) - 1022;  // magnitude in [2^(binary-1), 2^binary)
  // floor(log10(magnitude)) within one: log10(2) ≈ 78913 / 2^18.
  int s = 16 - (((binary - 1) * 78913) >> 18);
  Exact p{};
  for (int tries = 0;; ++tries) {
    if (s < 0 || s > 22 || tries == 3) return false;
    p = exact_product(magnitude, kLongPowers[s]);
    if (p.high < 1e16)
      ++s;
    else if (p.high >= 1e17)
      --s;
    else
      break;
  }
  // Above 2^53 the high part is an integer; the rest is at most 8.
  const auto integer = static_cast<std::int64_t>(p.high);
  // 10^s × 2^(binary - 54): the scaling by a power of two is exact.
  const double half =
      kLongPowers[s] * std::bit_cast<double>(static_cast<std::uint64_t>(binary - 54 + 1023) << 52);
  constexpr double kDoubt = 1e-6;
  // The multiple of `step` nearest to P when it fits: 0 none fits, -1 in doubt, else 1.
  const auto nearest = [&](auto step_constant, std::uint64_t& out) {
    constexpr std::int64_t step = decltype(step_constant)::value;
    const std::int64_t q = integer / step;
    const double t = static_cast<double>(integer - q * step) + p.low;  // P = q × step + t
    const double units = t * (1.0 / static_cast<double>(step)) + 0.5;
    auto k = static_cast<std::int64_t>(units);
    if (units < static_cast<double>(k)) --k;  // the floor, also below zero
    const double from_tie = units - static_cast<double>(k);
    if (from_tie < kDoubt || from_tie > 1 - kDoubt) return -1;
    const double off = std::fabs(t - static_cast<double>(k * step));
    if (std::fabs(off - half) < kDoubt) return -1;
    if (off > half) return 0;
    out = static_cast<std::uint64_t>(q + k);
    return 1;
  };
  int found = nearest(std::integral_constant<std::int64_t, 100>{}, m);
  exponent = 2 - s;
  if (found == 0) {
    found = nearest(std::integral_constant<std::int64_t, 10>{}, m);
    exponent = 1 - s;
  }
  if (found == 0) {
    found = nearest(std::integral_constant<std::int64_t, 1>{}, m);
    exponent = -s;
  }
  return found == 1;
}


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

constexpr Word kZeros =
    static_cast<Word>(0x3030303030303030) << 64 | 0x3030303030303030;

// Writes the digits of m > 0 into d and the count of its significant ones into d.n; returns
// their count with the trailing zeros.
[[gnu::always_inline]] inline int write_digits(std::uint64_t m, Digits& d) {
  const int length = digits::count(m);
  const std::uint64_t low = digits::eight(m % 100000000);
  const std::uint64_t rest = m / 100000000;
  if (length <= 16) {
    // The sixteen digits of m with leading zeros as one number, shifted to begin with m's first.
    const std::uint64_t middle = length > 8 ? digits::eight(rest) : 0;
    const Word word =
        (static_cast<Word>(low) << 64 | middle) >> (8 * (16 - length));
    // The last byte that is not the digit 0 ends the significant digits.
    const Word others = word ^ (kZeros >> (8 * (16 - length)));
    const auto high = static_cast<std::uint64_t>(others >> 64);
    const int last = high != 0 ? 127 - std::countl_zero(high)
                               : 63 - std::countl_zero(static_cast<std::uint64_t>(others));
    d.word = word;
    d.in_word = true;
    d.n = last / 8 + 1;
    return length;
  }
  // Seventeen digits and more, right-aligned to end at text + 24.
  const std::uint64_t middle = digits::eight(rest % 100000000);
  const std::uint64_t high = digits::eight(rest / 100000000);
  std::memcpy(d.text, &high, 8);
  std::memcpy(d.text + 8, &middle, 8);
  std::memcpy(d.text + 16, &low, 8);
  std::memset(d.text + 24, 0, 24);
  d.start = 24 - length;
  d.n = length;
  while (d.n > 1 && d.text[d.start + d.n - 1] == '0') --d.n;
  return length;
}

Digits digits_of(double magnitude) {
  Digits d;
  std::uint64_t m = 0;
  int k = 0;
  if (short_decimal(magnitude, m, k)) {
    d.e = write_digits(m, d) - k;
    return d;
  }
  int scale = 0;
  if (long_decimal(magnitude, m, scale)) {
    d.e = write_digits(m, d) + scale;
    return d;
  }
  // Shortest round-trip digits as d.ddde±x; the value is 0.d1...dn × 10^e with e = x + 1.
  char text[32];
  const char* end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
  const char* e_at = std::find(static_cast<const char*>(text), end, 'e');
  std::memset(d.text, 0, sizeof d.text);
  for (const char* c = text; c != e_at; ++c)
    if (*c != '.') d.text[d.n++] = *c;
  int exponent = 0;
  std::from_chars(e_at + (e_at[1] == '+' ? 2 : 1), end, exponent);
  d.e = exponent + 1;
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
