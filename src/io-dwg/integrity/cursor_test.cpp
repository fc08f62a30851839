/*
 * Tests the cursor's reads through tables of input, expected value and bytes consumed, which
 * expect_reads runs with a fresh cursor for each row. The last test instead keeps one cursor
 * through a chain of fixed-width reads, so each result there depends on the position the earlier
 * ones left.
 */
#include "kavrin_io_dwg/integrity/cursor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace kavrin_io_dwg::integrity {
namespace {

// Takes int so that values above 0x7F can stand in braces without a narrowing error; zero bytes
// are kept in the string.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

struct Case {
  std::string input;
  std::optional<std::int64_t> value;  // nothing: the read fails
  // Stays 0 for failing reads, since each cursor starts at 0 and must not move.
  std::uint64_t consumed = 0;
};

// Each read either gives the value and moves past exactly its bytes, or fails and stays put.
template <class Read>
void expect_reads(const std::vector<Case>& cases, Read read) {
  for (const Case& c : cases) {
    Cursor cursor(c.input);
    const auto value = read(cursor);
    // A mismatch here returns from the helper, so the later rows of that table are not run.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << ::testing::PrintToString(c.input);
    if (value) {
      // The cast lets one Case type serve signed and unsigned reads; the largest unsigned value in
      // the tables, 2^56 - 1, fits.
      EXPECT_EQ(static_cast<std::int64_t>(*value), *c.value);
    }
    EXPECT_EQ(cursor.position(), c.consumed) << ::testing::PrintToString(c.input);
  }
}

// Covers the longest accepted form, eight bytes, and a ninth byte that must not be reached.
TEST(DwgCursor, ModularChar) {
  expect_reads(
      {
          {bytes({0x05, 0x99}), 5, 1},
          {bytes({0x82, 0x24}), 0x1202, 2},
          {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), (std::int64_t{1} << 56) - 1, 8},
          {bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), std::nullopt, 0},
          {bytes({0x80}), std::nullopt, 0},
          {"", std::nullopt, 0},
      },
      [](Cursor& c) { return c.modular_char(); });
}

// 3F is the largest one-byte magnitude; 45 has bit 6 set over 5, hence -5. The pair 81 41 and 81
// 01 differs only in the sign bit.
TEST(DwgCursor, SignedModularChar) {
  expect_reads(
      {
          {bytes({0x3F}), 63, 1},
          {bytes({0x45}), -5, 1},
          {bytes({0x81, 0x41}), -129, 2},
          {bytes({0x81, 0x01}), 129, 2},
          {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), -((std::int64_t{1} << 55) - 1),
           8},
          {bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), std::nullopt, 0},
          {bytes({0x81}), std::nullopt, 0},
      },
      [](Cursor& c) { return c.signed_modular_char(); });
}

// The last row ends inside its second word, after a good first one, and must still consume
// nothing.
TEST(DwgCursor, ModularShort) {
  expect_reads(
      {
          {bytes({0x01, 0x00}), 1, 2},
          {bytes({0xFF, 0x7F}), 0x7FFF, 2},
          {bytes({0x00, 0x80, 0x01, 0x00}), 0x8000, 4},
          {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), (std::int64_t{1} << 45) - 1, 6},
          {bytes({0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x01, 0x00}), std::nullopt, 0},
          {bytes({0x01}), std::nullopt, 0},
          {bytes({0x00, 0x80, 0x01}), std::nullopt, 0},
      },
      [](Cursor& c) { return c.modular_short(); });
}

TEST(DwgCursor, FixedNumbersAndRanges) {
  const std::string input = bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
  Cursor cursor(input);
  EXPECT_EQ(cursor.u16(), 0x0201);
  EXPECT_EQ(cursor.u16_be(), 0x0304);
  EXPECT_EQ(cursor.u32(), 0x08070605u);
  // One byte is left, so the read fails and the position stays at 8, as the next two lines rely
  // on.
  EXPECT_EQ(cursor.u32(), std::nullopt);
  EXPECT_EQ(cursor.since(2), bytes({0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
  EXPECT_EQ(cursor.u8(), 0x09);
  EXPECT_EQ(cursor.take(1), std::nullopt);
  // Even an empty take fails when the position lies past the end.
  EXPECT_EQ(Cursor(bytes({1, 2}), 5).take(0), std::nullopt);
  // The last byte is the most significant, so 0x80 there sets bit 63.
  EXPECT_EQ(Cursor(bytes({1, 0, 0, 0, 0, 0, 0, 0x80})).u64(), 0x8000000000000001u);
}

}  // namespace
}  // namespace kavrin_io_dwg::integrity
