/*
 * Checks expand_2007 in two ways: against short streams written out by hand with their expected
 * output or failure, and by expanding what the test writer makes of generated data. The
 * hand-written streams pin the copy opcodes and the bounds checks, the generated ones the literal
 * order and length codes.
 */
#include "kavrin_io_dwg/format/expand_2007.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "../testing/dwg_writer.hpp"

namespace kavrin_io_dwg::format {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(DwgExpand2007, Streams) {
  struct Case {
    const char* name;
    std::string stream;
    std::size_t size;
    std::optional<std::string> out;  // nothing: the stream fails
  };
  const std::string ab = bytes({0x20, 0, 0, 2, 'b', 'a'});  // two literals, stored reversed
  // 0x30 copies three bytes, and the byte after it gives offset and literals: 0x00 is offset 1,
  // 0x10 is offset 33, too far back for two bytes of output.
  const Case cases[] = {
      {"three literals, stored reversed", bytes({0x20, 0, 0, 3, 'c', 'b', 'a'}), 3, "abc"},
      {"eight literals, stored in order", bytes({0x00}) + "abcdefgh", 8, "abcdefgh"},
      {"a copy of the last byte", ab + bytes({0x30, 0x00}), 5, "abbbb"},
      {"a copy then two more literals", ab + bytes({0x30, 0x02, 'd', 'c'}), 7, "abbbbcd"},
      {"a copy from before the start", ab + bytes({0x30, 0x10}), 5, std::nullopt},
      {"a copy past the size", ab + bytes({0x30, 0x00}), 4, std::nullopt},
      {"literals past the size", ab, 1, std::nullopt},
      {"literals cut off", bytes({0x20, 0, 0, 5, 'a', 'b'}), 5, std::nullopt},
      {"a copy cut off", ab + bytes({0x10}), 5, std::nullopt},
      {"short of the size", ab, 3, std::nullopt},
      {"an empty stream", "", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand_2007(c.stream, c.size), c.out);
  }
}

// Literal runs of every length class, written by the test writer, expand to their data: the
// byte order of each remainder below 32, whole blocks of 32 and the long length counts.
TEST(DwgExpand2007, LiteralRunsOfEveryLength) {
  // The sizes sit on the edges of the length code: 23 first needs an extra byte, 278 first needs a
  // 16-bit word, and the last needs a second word.
  for (const std::size_t n : {1, 2, 5, 7, 8, 9, 22, 23, 31, 32, 33, 63, 64, 100, 277, 278, 70000,
                              0x17 + 0xFF + 0xFFFF}) {
    std::string data(n, '\0');
    // Adding i / 251 makes bytes 256 apart differ, which i * 7 alone would not.
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    EXPECT_EQ(expand_2007(testing::literal_stream_2007(data), n), data) << n;
  }
  for (std::size_t n = 1; n < 64; ++n) {
    std::string data(n, '\0');
    // No value is zero, so an output byte left unwritten shows up.
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i + 1);
    EXPECT_EQ(expand_2007(testing::literal_stream_2007(data), n), data) << n;
  }
}

}  // namespace
}  // namespace kavrin_io_dwg::format
