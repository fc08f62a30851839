#include "kavrin_io_dwg/format/checksums.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace kavrin_io_dwg::format {
namespace {

const unsigned char* data_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Lengths around the sums' reduction interval, of bytes that make the sums grow fastest.
std::vector<std::string> long_inputs() {
  std::vector<std::string> out;
  for (std::size_t size : {5551u, 5552u, 5553u, 100000u}) out.emplace_back(size, '\xFF');
  std::string mixed;
  for (int i = 0; i < 70000; ++i) mixed += static_cast<char>(i * 131 + i / 7);
  out.push_back(mixed);
  return out;
}

TEST(DwgChecksums, Crc16) {
  EXPECT_EQ(crc16(0, "123456789"), 0xBB3D);
  EXPECT_EQ(crc16(0, "\x01"), 0xC0C1);  // the table's second entry
  EXPECT_EQ(crc16(0xC0C1, ""), 0xC0C1);
  // A seed continues a CRC: the CRC of a whole equals that of its tail seeded with its head's.
  EXPECT_EQ(crc16(crc16(0xC0C1, "12345"), "6789"), crc16(0xC0C1, "123456789"));
  // Eight bytes at a time and the rest one by one: every length and start against the CRC
  // taken bit by bit.
  const auto bitwise = [](std::uint16_t crc, std::string_view bytes) {
    for (char c : bytes) {
      crc ^= static_cast<unsigned char>(c);
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
  };
  const std::string mixed = long_inputs().back();
  for (std::size_t start = 0; start < 9; ++start)
    for (std::size_t size = 0; size < 40; ++size) {
      const std::string_view part = std::string_view(mixed).substr(start * 977, size);
      ASSERT_EQ(crc16(0xC0C1, part), bitwise(0xC0C1, part)) << start << " " << size;
    }
  EXPECT_EQ(crc16(0x1234, mixed), bitwise(0x1234, mixed));
}

TEST(DwgChecksums, Crc32AgreesWithZlib) {
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  for (const std::string& input : long_inputs())
    EXPECT_EQ(crc32(input), ::crc32(0, data_of(input), static_cast<uInt>(input.size())));
}

TEST(DwgChecksums, PageChecksumIsAdlerFromItsSeed) {
  EXPECT_EQ(page_checksum(0, "Wikipedia"), 0x11DD0397u);
  EXPECT_EQ(page_checksum(0x12345678, ""), 0x12345678u);
  for (const std::string& input : long_inputs()) {
    const uLong adler = ::adler32(1, data_of(input), static_cast<uInt>(input.size()));
    EXPECT_EQ(page_checksum(1, input), adler) << input.size();
    EXPECT_EQ(page_checksum(0xFFF0FFF0, input),
              ::adler32(0xFFF0FFF0, data_of(input), static_cast<uInt>(input.size())));
  }
}

}  // namespace
}  // namespace kavrin_io_dwg::format
