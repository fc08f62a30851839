#include "kavrin_io_dwg/format/checksums.hpp"

#include <algorithm>
#include <array>

namespace kavrin_io_dwg::format {
namespace {

template <class T>
constexpr std::array<T, 256> reflected_table(T polynomial) {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    T value = static_cast<T>(i);
    for (int bit = 0; bit < 8; ++bit)
      value = static_cast<T>((value & 1) ? (value >> 1) ^ polynomial : value >> 1);
    table[i] = value;
  }
  return table;
}

constexpr auto kCrc16Table = reflected_table<std::uint16_t>(0xA001);
constexpr auto kCrc32Table = reflected_table<std::uint32_t>(0xEDB88320u);

constexpr std::uint32_t kModulus = 65521;
// The most bytes after which the sums, starting below 65536, still fit 32 bits.
constexpr std::size_t kReduceEvery = 5552;

}  // namespace

std::uint16_t crc16(std::uint16_t seed, std::string_view bytes) {
  std::uint16_t crc = seed;
  for (char c : bytes)
    crc = static_cast<std::uint16_t>(kCrc16Table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^
                                     (crc >> 8));
  return crc;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) crc = kCrc32Table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t page_checksum(std::uint32_t seed, std::string_view bytes) {
  std::uint32_t sum1 = seed & 0xFFFF;
  std::uint32_t sum2 = seed >> 16;
  while (!bytes.empty()) {
    const std::size_t chunk = std::min(bytes.size(), kReduceEvery);
    for (char c : bytes.substr(0, chunk)) {
      sum1 += static_cast<unsigned char>(c);
      sum2 += sum1;
    }
    sum1 %= kModulus;
    sum2 %= kModulus;
    bytes.remove_prefix(chunk);
  }
  return sum1 | (sum2 << 16);
}

}  // namespace kavrin_io_dwg::format
