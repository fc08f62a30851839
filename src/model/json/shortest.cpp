#include "shortest.hpp"

#include <bit>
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

}  // namespace

Decimal shortest_decimal(double value) {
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
    bool round_up = false;
    if (vp / 100 > vm / 100) {
      round_up = vr % 100 >= 50;
      vr /= 100;
      vp /= 100;
      vm /= 100;
      removed += 2;
    }
    while (vp / 10 > vm / 10) {
      round_up = vr % 10 >= 5;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    output = vr + (vr == vm || round_up);
  }
  int exponent = e10 + removed;
  while (output % 10 == 0) {
    output /= 10;
    ++exponent;
  }
  return {output, exponent};
}

}  // namespace kavrin_model::json::detail
