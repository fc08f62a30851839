/*
 * Continues an Adler-32 checksum over a byte string, unpacking two running sums from the previous
 * value and packing them again at the end, with the modulo put off to once per chunk.
 */
#include "kavrin_zip/adler32.hpp"

#include <algorithm>
#include <cstddef>

namespace kavrin_zip {
namespace {

constexpr std::uint32_t kModulus = 65521;
// The most bytes after which the sums, each below the modulus before, still fit 32 bits.
constexpr std::size_t kReduceEvery = 5552;

}  // namespace

std::uint32_t adler32(std::string_view bytes, std::uint32_t adler) {
  std::uint32_t sum1 = adler & 0xFFFF;
  std::uint32_t sum2 = adler >> 16;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  while (n > 0) {
    std::size_t chunk = std::min(n, kReduceEvery);
    n -= chunk;
    // 5552 is a multiple of 4, so only the last chunk can leave bytes for the loop below.
    for (; chunk >= 4; chunk -= 4, p += 4) {
      sum1 += p[0];
      sum2 += sum1;
      sum1 += p[1];
      sum2 += sum1;
      sum1 += p[2];
      sum2 += sum1;
      sum1 += p[3];
      sum2 += sum1;
    }
    for (; chunk > 0; --chunk, ++p) {
      sum1 += *p;
      sum2 += sum1;
    }
    sum1 %= kModulus;
    sum2 %= kModulus;
  }
  return sum1 | (sum2 << 16);
}

}  // namespace kavrin_zip
