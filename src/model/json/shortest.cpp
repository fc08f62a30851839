#include "kavrin_model/json/shortest.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kavrin_model::json::detail {
namespace {

#include "pow5_table.inc"

constexpr int kMantissaBits = 52;
constexpr int kBias = 1023;
constexpr int kPow5Bits = 125;  // the width of the table's values

__extension__ typedef unsigned __int128 U128;

// ceil(log2(5^e)) for e >= 1 (and 1 for e = 0), floor(log10(2^e)), floor(log10(5^e)).
int pow5_bits(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359u) >> 19) + 1; }
std::uint32_t log10_pow2(int e) { return (static_cast<std::uint32_t>(e) * 78913u) >> 18; }
std::uint32_t log10_pow5(int e) { return (static_cast<std::uint32_t>(e) * 732923u) >> 20; }

std::uint32_t pow5_factor(std::uint64_t value) {
  std::uint32_t count = 0;
  while (value % 5 == 0) {
    value /= 5;
    ++count;
  }
  return count;
}
bool multiple_of_pow5(std::uint64_t value, std::uint32_t p) { return pow5_factor(value) >= p; }
bool multiple_of_pow2(std::uint64_t value, std::uint32_t p) { return (value & ((1ull << p) - 1)) == 0; }

// (m * mul) >> j for a 125-bit mul, j >= 64.
std::uint64_t mul_shift(std::uint64_t m, const std::uint64_t* mul, int j) {
  const U128 low = static_cast<U128>(m) * mul[0];
  const U128 high = static_cast<U128>(m) * mul[1];
  return static_cast<std::uint64_t>(((low >> 64) + high) >> (j - 64));
}

// x / d for every 64-bit x by one multiplication: (x >> t) * m / 2^(64 + s), with d's trailing
// zero bits t shifted out first and m = ceil(2^(64 + s) / (d >> t)) for the least s at which m
// is close enough. Compilers do the same for a constant divisor, but GCC emits a division
// instruction in some blocks of the loop below.
template <std::uint64_t d>
struct Divisor {
  static constexpr int t = std::countr_zero(d);
  static constexpr U128 odd = d >> t;
  static constexpr int s = [] {
    for (int s = 0;; ++s) {
      const U128 m = ((U128{1} << (64 + s)) + odd - 1) / odd;
      if (m * odd - (U128{1} << (64 + s)) <= (U128{1} << (s + t))) return s;
    }
  }();
  static constexpr std::uint64_t m = static_cast<std::uint64_t>(((U128{1} << (64 + s)) + odd - 1) / odd);
  static constexpr std::uint64_t of(std::uint64_t x) {
    return static_cast<std::uint64_t>((static_cast<U128>(x >> t) * m) >> (64 + s));
  }
};

// Drops the lowest digits of vr, vp and vm, as many as `power` has zeros, when vp and vm still
// differ after it; `round_up` tells whether the highest digit dropped from vr is 5 or more.
template <std::uint64_t power>
bool drop(std::uint64_t& vr, std::uint64_t& vp, std::uint64_t& vm, bool& round_up) {
  using D = Divisor<power>;
  const std::uint64_t p = D::of(vp), m = D::of(vm);
  if (p <= m) return false;
  const std::uint64_t r = D::of(vr);
  round_up = vr - r * power >= power / 2;
  vr = r;
  vp = p;
  vm = m;
  return true;
}

// The shortest digits of a value below 10^9 that has at most six decimals, found without the
// bounds search; false for any other value. For such a value, value * 10^6 < 2^50, so the reading
// interval of the value (one unit in its last place wide) is less than a quarter of 10^-6: it
// holds at most one multiple of 10^-6, and every shorter decimal in it is that one. The product
// is within 1/8 of value * 10^6, which is within 1/8 of that multiple n * 10^-6, so rounding the
// product finds n; n / 10^6, rounded once as reading the text would, tells whether it is in.
bool few_decimals(double value, Decimal& out) {
  constexpr double kScale = 1e6;
  if (!(value < 1e9)) return false;
  const double scaled = value * kScale;
  const auto n = static_cast<std::int64_t>(scaled + 0.5);
  const double whole = static_cast<double>(n);
  if (!(std::fabs(scaled - whole) < 0.25) || whole / kScale != value) return false;
  auto digits = static_cast<std::uint64_t>(n);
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
  const std::uint64_t ieee_mantissa = bits & ((1ull << kMantissaBits) - 1);
  const auto ieee_exponent = static_cast<std::uint32_t>(bits >> kMantissaBits) & 0x7FF;

  int e2;
  std::uint64_t m2;
  if (ieee_exponent == 0) {
    e2 = 1 - kBias - kMantissaBits - 2;
    m2 = ieee_mantissa;
  } else {
    e2 = static_cast<int>(ieee_exponent) - kBias - kMantissaBits - 2;
    m2 = (1ull << kMantissaBits) | ieee_mantissa;
  }
  const bool accept_bounds = (m2 & 1) == 0;

  // The interval of decimals that read back as the value: (4m2 - 1 - mm_shift, 4m2 + 2) * 2^e2.
  const std::uint64_t mv = 4 * m2;
  const std::uint32_t mm_shift = ieee_mantissa != 0 || ieee_exponent <= 1;

  std::uint64_t vr, vp, vm;
  int e10;
  bool vm_trailing_zeros = false;
  bool vr_trailing_zeros = false;
  if (e2 >= 0) {
    const std::uint32_t q = log10_pow2(e2) - (e2 > 3);
    e10 = static_cast<int>(q);
    const int k = kPow5Bits + pow5_bits(static_cast<int>(q)) - 1;
    const int i = -e2 + static_cast<int>(q) + k;
    const std::uint64_t* mul = kPow5Inv[q];
    vr = mul_shift(mv, mul, i);
    vp = mul_shift(mv + 2, mul, i);
    vm = mul_shift(mv - 1 - mm_shift, mul, i);
    if (q <= 21) {
      if (mv % 5 == 0) vr_trailing_zeros = multiple_of_pow5(mv, q);
      else if (accept_bounds) vm_trailing_zeros = multiple_of_pow5(mv - 1 - mm_shift, q);
      else vp -= multiple_of_pow5(mv + 2, q);
    }
  } else {
    const std::uint32_t q = log10_pow5(-e2) - (-e2 > 1);
    e10 = static_cast<int>(q) + e2;
    const int i = -e2 - static_cast<int>(q);
    const int k = pow5_bits(i) - kPow5Bits;
    const int j = static_cast<int>(q) - k;
    const std::uint64_t* mul = kPow5[i];
    vr = mul_shift(mv, mul, j);
    vp = mul_shift(mv + 2, mul, j);
    vm = mul_shift(mv - 1 - mm_shift, mul, j);
    if (q <= 1) {
      vr_trailing_zeros = true;
      if (accept_bounds) vm_trailing_zeros = mm_shift == 1;
      else --vp;
    } else if (q < 63) {
      vr_trailing_zeros = multiple_of_pow2(mv, q);
    }
  }

  // Drop digits while the bounds still differ, rounding the last one dropped.
  int removed = 0;
  std::uint64_t output;
  if (vm_trailing_zeros || vr_trailing_zeros) {
    unsigned last_removed = 0;
    while (vp / 10 > vm / 10) {
      vm_trailing_zeros &= vm % 10 == 0;
      vr_trailing_zeros &= last_removed == 0;
      last_removed = static_cast<unsigned>(vr % 10);
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    if (vm_trailing_zeros) {
      while (vm % 10 == 0) {
        vr_trailing_zeros &= last_removed == 0;
        last_removed = static_cast<unsigned>(vr % 10);
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
      }
    }
    // Exactly halfway (…50…0): round to even.
    if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;
    output = vr + ((vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5);
  } else {
    // As many digits go as leave the bounds apart. Whether k digits can go only ever turns from
    // yes to no as k grows, so blocks of 16, 8, 4, 2 and 1 digits find the most; the highest
    // digit dropped rounds.
    bool round_up = false;
    removed += 16 * drop<10000000000000000ull>(vr, vp, vm, round_up);
    removed += 8 * drop<100000000>(vr, vp, vm, round_up);
    removed += 4 * drop<10000>(vr, vp, vm, round_up);
    removed += 2 * drop<100>(vr, vp, vm, round_up);
    removed += drop<10>(vr, vp, vm, round_up);
    output = vr + (vr == vm || round_up);
  }
  int exponent = e10 + removed;
  while (output % 10 == 0) {
    output /= 10;
    ++exponent;
  }
  return {output, exponent};
}

bool shortest_fixed(float value, Decimal& decimal) {
  // value = m * 2^e with a 24-bit m; the interval of the values that read back as it is
  // (4m - 2, 4m + 2) * 2^-s with s = 2 - e, its ends included when m is even.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>(bits >> 23);
  if (biased < 127 - 10 || biased >= 127 + 20 || (bits & 0x7FFFFF) == 0) return false;
  const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
  const int s = 2 - (biased - 127 - 23);  // from 6 to 36
  const std::uint64_t low = 4 * m - 2, high = 4 * m + 2;
  const bool ends = m % 2 == 0;
  static constexpr std::uint64_t kPowers[] = {1,         10,         100,         1000,
                                              10000,     100000,     1000000,     10000000,
                                              100000000, 1000000000, 10000000000, 100000000000};
  // With p places a number is inside once the interval spans more than 10^-p: 2^(s-2) < 10^p,
  // which holds for the first guess below and every larger p. Every
  // product below stays under 2^26 * 10^11 < 2^63.
  auto inside = [&](int p) {
    const std::uint64_t top = high * kPowers[p];
    // The largest number of p places below the top (or at it, when the ends are included).
    const std::uint64_t at = ((ends ? top : top - 1) >> s) << s;
    return ends ? at >= low * kPowers[p] : at > low * kPowers[p];
  };
  int places = static_cast<int>(log10_pow2(s - 2)) + 1;
  if (places > 11) return false;
  while (places > 0 && inside(places - 1)) --places;
  // The nearest number of those places: the float's own value rounded, never a tie.
  const std::uint64_t scaled = 4 * m * kPowers[places];
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const std::uint64_t rest = scaled & ((half << 1) - 1);
  if (rest == half) return false;
  const std::uint64_t nearest = (scaled >> s) + (rest > half);
  decimal = {nearest, -places};
  return true;
}

}  // namespace kavrin_model::json::detail
