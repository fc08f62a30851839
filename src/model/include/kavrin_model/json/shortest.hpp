#pragma once
// The shortest decimal that reads back as a given double: the fewest digits, of those the one
// nearest the double, a tie going to the even digit: the same digits std::to_chars gives,
// found with one scaling by a power of ten and without its formatting overhead.

#include <bit>
#include <cstdint>

namespace kavrin_model::json::detail {

struct Decimal {
  std::uint64_t digits = 0;  // no trailing zero unless the value is 0
  int exponent = 0;          // value = digits * 10^exponent
};

// For a finite positive double.
Decimal shortest_decimal(double value);

// The same for a float from 2^-10 up to below 2^20 whose shortest decimal is found by exact
// integer bounds alone: the fewest decimal places of a number inside the float's rounding
// interval, and of those the one nearest the float. Answers false, leaving `decimal` alone,
// outside that range, for a power of two (its interval is not symmetric) and when two nearest
// candidates tie; the caller then takes the general search. Inline: the page writers call it
// for every coordinate, and the answer stays in registers.
inline bool shortest_fixed(float value, Decimal& decimal) {
  // value = m * 2^e with a 24-bit m; the interval of the values that read back as it is
  // (4m - 2, 4m + 2) * 2^-s with s = 2 - e, its ends included when m is even.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>(bits >> 23);
  if (biased < 127 - 10 || biased >= 127 + 20 || (bits & 0x7FFFFF) == 0) return false;
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int s = 2 - (biased - 127 - 23);  // from 6 to 36
  static constexpr std::uint64_t kPowers[] = {1,         10,         100,         1000,
                                              10000,     100000,     1000000,     10000000,
                                              100000000, 1000000000, 10000000000, 100000000000};
  // g places, g = floor(log10(2^(s-2))) + 1 (from 2 to 11), are the fewest at which the
  // interval, 2^(2-s) wide, is wider than one unit of the last place (10^(g-1) <= 2^(s-2) <
  // 10^g): it always holds a number of g places, and at most one of g - 1 places, which is
  // then the float rounded to g - 1 places. A shorter number inside is that one too, with its
  // trailing zeros dropped. Every product below stays under 2^26 * 10^11 < 2^63.
  const int g = static_cast<int>(((s - 2) * std::int64_t{661971961083}) >> 41) + 1;
  const std::uint64_t low = 4 * m - 2, high = 4 * m + 2;
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const std::uint64_t shorter = (4 * m * kPowers[g - 1] + half) >> s;
  const std::uint64_t at = shorter << s;
  // Inside, ends included for an even m (at >= bound is at + 1 > bound): worked out without
  // branches, as the parity and the answer's length are as good as random.
  const std::uint64_t ends = ~m & 1;
  const bool inside = (at + ends > low * kPowers[g - 1]) & (at < high * kPowers[g - 1] + ends);
  // Else the float rounded to g places, never a tie.
  const std::uint64_t scaled = 4 * m * kPowers[g];
  const std::uint64_t rest = scaled & ((half << 1) - 1);
  const std::uint64_t pick = std::uint64_t{0} - inside;  // all ones when inside
  if (((rest ^ half) | pick) == 0) return false;          // a tie, and not inside
  std::uint64_t digits = (shorter & pick) | (((scaled >> s) + (rest > half)) & ~pick);
  int places = g - static_cast<int>(inside);
  while (places > 0 && digits % 10 == 0) {
    digits /= 10;
    --places;
  }
  decimal = {digits, -places};
  return true;
}

}  // namespace kavrin_model::json::detail
