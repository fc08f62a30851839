/*
 * Computes three checksums over byte strings: a reflected 16-bit CRC worked out here, and a CRC-32
 * and an Adler-32 passed on to kavrin_zip. The CRC-16 tables are built at compile time, so crc16
 * needs only lookups, shifts and XORs at run time. crc16 and page_checksum take a seed, so one
 * call's result can seed the call over the bytes that follow.
 */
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
    // Eight shifts, low bit first: with 0xA001, index 1 ends as 0xC0C1.
    for (int bit = 0; bit < 8; ++bit)
      value = static_cast<T>((value & 1) ? (value >> 1) ^ polynomial : value >> 1);
    table[i] = value;
  }
  return table;
}

constexpr auto kCrc16Table = reflected_table<std::uint16_t>(0xA001);

// Slicing by eight: entry [k][b] is the CRC of byte b followed by k zero bytes, so eight bytes
// fold into the CRC with one lookup each.
constexpr std::array<std::array<std::uint16_t, 256>, 8> sliced(const std::array<std::uint16_t, 256>& base) {
  std::array<std::array<std::uint16_t, 256>, 8> tables{};
  tables[0] = base;
  for (std::size_t k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint16_t before = tables[k - 1][i];
      tables[k][i] = static_cast<std::uint16_t>((before >> 8) ^ base[before & 0xFF]);
    }
  return tables;
}

constexpr auto kCrc16Slices = sliced(kCrc16Table);

}  // namespace

std::uint16_t crc16(std::uint16_t seed, std::string_view bytes) {
  std::uint16_t crc = seed;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const whole = at + (bytes.size() & ~std::size_t{7});
  const auto& t = kCrc16Slices;
  for (; at != whole; at += 8) {
    // The 16-bit CRC reaches only the first two bytes of a block, so the other six index their
    // tables unmixed. at[0] has seven bytes after it and so uses t[7].
    const unsigned low = (crc ^ at[0]) & 0xFF, high = ((crc >> 8) ^ at[1]) & 0xFF;
    crc = static_cast<std::uint16_t>(t[7][low] ^ t[6][high] ^ t[5][at[2]] ^ t[4][at[3]] ^
                                     t[3][at[4]] ^ t[2][at[5]] ^ t[1][at[6]] ^ t[0][at[7]]);
  }
  // Drops what the loop has folded: of 13 bytes, 8 go and 5 remain.
  bytes.remove_prefix(bytes.size() & ~std::size_t{7});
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
