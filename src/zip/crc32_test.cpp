/*
 * Checks the CRC against published values and against zlib, at sizes around the eight-byte step.
 */
#include "kavrin_zip/crc32.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "zip_builder.hpp"

namespace kavrin_zip {
namespace {

TEST(Crc32, KnownValues) {
  EXPECT_EQ(crc32(""), 0u);
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Crc32, AgreesWithZlibWholeAndInParts) {
  std::mt19937 random(7);
  for (std::size_t size : {1u, 7u, 8u, 9u, 63u, 1000u, 65537u}) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    const std::uint32_t expected = testing::zlib_crc32(data);
    EXPECT_EQ(crc32(data), expected) << size;
    // The second call starts from the first one's result. Size 1 cuts at 0, an empty first part;
    // size 1000 cuts at 333, off the eight-byte step.
    const std::size_t cut = size / 3;
    EXPECT_EQ(
        crc32(std::string_view(data).substr(cut), crc32(std::string_view(data).substr(0, cut))),
        expected)
        << size;
  }
}

}  // namespace
}  // namespace kavrin_zip
