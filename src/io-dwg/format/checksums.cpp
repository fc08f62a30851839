#include "kavrin_io_dwg/format/checksums.hpp"

#include <array>

#include "kavrin_zip/adler32.hpp"
#include "kavrin_zip/crc32.hpp"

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

}  // namespace

std::uint16_t crc16(std::uint16_t seed, std::string_view bytes) {
  std::uint16_t crc = seed;
  for (char c : bytes)
    crc = static_cast<std::uint16_t>(kCrc16Table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^
                                     (crc >> 8));
  return crc;
}

std::uint32_t crc32(std::string_view bytes) { return kavrin_zip::crc32(bytes); }

std::uint32_t page_checksum(std::uint32_t seed, std::string_view bytes) {
  return kavrin_zip::adler32(bytes, seed);
}

}  // namespace kavrin_io_dwg::format
