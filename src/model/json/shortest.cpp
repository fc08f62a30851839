#include "kavrin_model/json/shortest.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kavrin_model::json::detail {
namespace {

#include "pow10_table.inc"

constexpr int kMantissaBits = 52;
constexpr int kMinExponent = -1074;  // of the lowest bit of a subnormal
constexpr std::uint64_t kHidden = std::uint64_t{1} << kMantissaBits;

__extension__ typedef unsigned __int128 U128;

// floor(log10(2^e)), floor(log10(3/4 * 2^e)) and floor(log2(10^e)) by fixed-point products,
// exact over every exponent a double has.
int floor_log10_pow2(int e) { return static_cast<int>((e * std::int64_t{661971961083}) >> 41); }
int floor_log10_three_quarters_pow2(int e) {
  return static_cast<int>((e * std::int64_t{661971961083} - 274743187321) >> 41);
}
int floor_log2_pow10(int e) { return static_cast<int>((e * std::int64_t{913124641741}) >> 38); }

std::uint64_t high(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint64_t>((static_cast<U128>(a) * b) >> 64);
}

// (g * x) >> 127 for g = g1 * 2^63 + g0, its lowest bit set when any bit shifted out is (round
// to odd): the bounds keep the one bit that tells a value on them from one beside them.
std::uint64_t round_to_odd(std::uint64_t g1, std::uint64_t g0, std::uint64_t x) {
  const U128 y = static_cast<U128>(g1) * x;
  const std::uint64_t z = (static_cast<std::uint64_t>(y) >> 1) + high(g0, x);
  const std::uint64_t top = static_cast<std::uint64_t>(y >> 64) + (z >> 63);
  return top | (((z & ((std::uint64_t{1} << 63) - 1)) + ((std::uint64_t{1} << 63) - 1)) >> 63);
}

// The shortest decimal of c * 2^q: Giulietti's "Schubfach" method. One scaling by
// 10^-k, chosen so that the interval of values that read back as this one is less than ten
// units of the scaled value wide, gives the scaled value s and both bounds in four times their
// units; the interval then holds at most one multiple of ten (the shorter answer, when there is
// one) and otherwise s or s + 1, whichever is nearer (a tie going to the even one).
Decimal schubfach(int q, std::uint64_t c) {
  const std::uint64_t out = c & 1;  // an odd c excludes the bounds
  const std::uint64_t cb = c << 2;
  const std::uint64_t cbr = cb + 2;
  std::uint64_t cbl;
  int k;
  if (c != kHidden || q == kMinExponent) {
    cbl = cb - 2;
    k = floor_log10_pow2(q);
  } else {  // the lower neighbour of a power of two is half as far
    cbl = cb - 1;
    k = floor_log10_three_quarters_pow2(q);
  }
  const int h = q + floor_log2_pow10(-k) + 2;
  const std::uint64_t* g = kPow10[k - kPow10Min];
  const std::uint64_t vb = round_to_odd(g[0], g[1], cb << h);
  const std::uint64_t vbl = round_to_odd(g[0], g[1], cbl << h);
  const std::uint64_t vbr = round_to_odd(g[0], g[1], cbr << h);

  const std::uint64_t s = vb >> 2;
  const std::uint64_t sp10 = s / 10 * 10;
  const std::uint64_t tp10 = sp10 + 10;
  const bool upin = vbl + out <= sp10 << 2;
  const bool wpin = (tp10 << 2) + out <= vbr;
  if (upin != wpin) return {upin ? sp10 : tp10, k};
  const std::uint64_t t = s + 1;
  const bool uin = vbl + out <= s << 2;
  const bool win = (t << 2) + out <= vbr;
  if (uin != win) return {uin ? s : t, k};
  const std::uint64_t middle = (s + t) << 1;
  return {vb < middle || (vb == middle && (s & 1) == 0) ? s : t, k};
}

// The shortest digits of a value below 10^9 that has at most six decimals, found without the
// bounds search; false for any other value. For such a value, value * 10^6 < 2^50, so the reading
// interval of the value (one unit in its last place wide) is less than a quarter of 10^-6: it
// holds at most one multiple of 10^-6, and every shorter decimal in it is that one. The product
// is within 1/8 of value * 10^6, which is within 1/8 of that multiple n * 10^-6, so rounding the
// product finds n; n / 10^6, rounded once as reading the text would, tells whether it is in.
// Both roundings are within 2^-53 of the product, so a product farther than 2^-50 of itself from
// a whole number is turned away at once (a test that other values fail as often as pass would
// cost a mispredicted branch each time).
bool few_decimals(double value, Decimal& out) {
  constexpr double kScale = 1e6;
  if (!(value < 1e9)) return false;
  constexpr double kRound = 0x1p52;  // below 2^52, adding it rounds to a whole number
  const double scaled = value * kScale;
  const double rounded = scaled + kRound;
  const double whole = rounded - kRound;
  if (!(std::fabs(scaled - whole) <= scaled * 0x1p-50) || whole / kScale != value) return false;
  auto digits = std::bit_cast<std::uint64_t>(rounded) - std::bit_cast<std::uint64_t>(kRound);
  int exponent = -6;
  if (digits % 1000 == 0) {  // most often: three decimals or fewer
    digits /= 1000;
    exponent += 3;
  }
  while (digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  out = {digits, exponent};
  return true;
}

}  // namespace

Decimal shortest_decimal(double value) {
  if (Decimal few; few_decimals(value, few)) return few;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t mantissa = bits & (kHidden - 1);
  const auto exponent = static_cast<int>(bits >> kMantissaBits);  // the sign bit is clear
  Decimal decimal = exponent == 0 ? schubfach(kMinExponent, mantissa)
                                  : schubfach(exponent - 1 + kMinExponent, kHidden | mantissa);
  while (decimal.digits % 10 == 0) {
    decimal.digits /= 10;
    ++decimal.exponent;
  }
  return decimal;
}

}  // namespace kavrin_model::json::detail
