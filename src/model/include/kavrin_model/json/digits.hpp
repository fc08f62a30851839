// Decimal digits of whole numbers laid out a word at a time, shared by the number writers.
#pragma once

#include <bit>
#include <cstdint>

namespace kavrin_model::json::digits {

static_assert(std::endian::native == std::endian::little);

// The eight decimal digits of v < 10^8, leading zeros kept, as the bytes of one word, the first
// digit in the lowest byte: the two halves of four digits, then their pairs, then the single
// digits are split in all lanes of the word at once (x * 10486 >> 20 is x / 100 below 10^4,
// x * 103 >> 10 is x / 10 below 100).
[[gnu::always_inline]] inline std::uint64_t eight(std::uint64_t v) {
  std::uint64_t x = (v / 10000) | ((v % 10000) << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Full;
  return (tens | ((x - tens * 10) << 8)) | 0x3030303030303030ull;
}

// How many decimal digits v > 0 has: log10(2) ≈ 1233 / 2^12 from its bit length, at most one short.
inline int count(std::uint64_t v) {
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000,
                                              100000000000,
                                              1000000000000,
                                              10000000000000,
                                              100000000000000,
                                              1000000000000000,
                                              10000000000000000,
                                              100000000000000000,
                                              1000000000000000000,
                                              10000000000000000000u};
  const int guess = (static_cast<int>(std::bit_width(v)) * 1233) >> 12;
  return guess + (v >= kPowers[guess]);
}

}  // namespace kavrin_model::json::digits
