/*
 * Checks both expanders, expand and expand_2007, against hand-written streams and against larger
 * generated ones. A case without an expected output requires the call to return nothing, which
 * covers input that ends early, copies that reach outside the output and a declared size that does
 * not match. The 2007 streams carry no end opcode, while those for expand must close with 0x11.
 */
#include "kavrin_io_dwg/format/expand.hpp"
#include "kavrin_io_dwg/format/expand_2007.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "../testing/dwg_writer.hpp"

namespace kavrin_io_dwg::format {
namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error, and keeps zero
// bytes, which a plain string literal would end at.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// 0x01 stands for 1 + 3 literals. No end opcode is included, so each case appends what should
// follow.
const std::string kAbcd = bytes({0x01, 'a', 'b', 'c', 'd'});  // a literal run of four

TEST(DwgExpand, Streams) {
  struct Case {
    const char* name;
    std::string stream;
    std::uint32_t size;
    std::optional<std::string> out;  // nothing: the stream fails
  };
  // For the short copy, 0x40 means length 4 - 1 = 3, and offset 0 is the last byte; 0x4C has
  // offset 3 and so starts at 'a'. For the medium copy, 0x22 means length 34 - 30 = 4, and 0x0E
  // splits into offset 3 and two literals. The long copy has 33 + 1 = 34 bytes, which with "abcd"
  // makes 38. 0x05 fails because an opcode below 0x10 is not valid straight after a literal run.
  const Case cases[] = {
      {"literals", kAbcd + "\x11", 4, "abcd"},
      {"long literal run", bytes({0x00, 0x01}) + std::string(19, 'x') + "\x11", 19,
       std::string(19, 'x')},
      {"short copy repeats its overlap", kAbcd + bytes({0x40, 0x00, 0x11}), 7, "abcdddd"},
      {"short copy with a literal", kAbcd + bytes({0x41, 0x00, 'e', 0x11}), 8, "abcdddde"},
      {"short copy with a far offset", kAbcd + bytes({0x4C, 0x00, 0x11}), 7, "abcdabc"},
      {"medium copy", kAbcd + bytes({0x21, 0x0C, 0x00, 0x11}), 7, "abcdabc"},
      {"medium copy with literals from b1", kAbcd + bytes({0x22, 0x0E, 0x00, 'x', 'y', 0x11}), 10,
       "abcdabcdxy"},
      {"long copy", kAbcd + bytes({0x20, 0x01, 0x00, 0x00, 0x11}), 38,
       "abcd" + std::string(34, 'd')},
      {"copy before the start", kAbcd + bytes({0x40, 0x01, 0x11}), 7, std::nullopt},
      {"no end", kAbcd, 4, std::nullopt},
      {"one byte less than declared", kAbcd + "\x11", 5, std::nullopt},
      {"more than declared", kAbcd + "\x11", 3, std::nullopt},
      {"copy past the declared size", kAbcd + bytes({0x40, 0x00, 0x11}), 6, std::nullopt},
      {"low opcode", kAbcd + bytes({0x05, 0x11}), 4, std::nullopt},
      {"literals past the input", bytes({0x0F, 'a', 'b'}), 18, std::nullopt},
      {"operand past the input", kAbcd + bytes({0x21, 0x0C}), 7, std::nullopt},
      {"empty", "", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.stream, c.size), c.out) << c.name;
}

// Opcodes 0x10 to 0x1F reach 0x4000 bytes back and more; bit 3 adds 0x4000 to the offset.
TEST(DwgExpand, FarCopies) {
  std::string literals;
  // The period of 251 does not divide 0x4000, so a copy that is off by that much yields other
  // bytes.
  for (int i = 0; i < 0x8000; ++i) literals += static_cast<char>(i % 251 + 1);
  // The count is 18 + 128 * 255 + 110 = 0x8000: 128 zero bytes, then 110. The last byte must not
  // be zero, or it would be read as another 255.
  std::string stream = bytes({0x00}) + std::string((0x8000 - 18) / 255, '\0');
  stream += static_cast<char>((0x8000 - 18) % 255);
  stream += literals;
  stream += bytes({0x12, 0x00, 0x00});        // 4 bytes from 0x4000 back
  stream += bytes({0x18, 0x01, 0x04, 0x00});  // long length 1 + 9, offset 1 + 0x4000 + 0x3FFF
  stream += "\x11";
  // With 0x8000 bytes written, 0x4000 back from the end is index 0x4000.
  std::string expected = literals + literals.substr(0x4000, 4);
  // Offset 0 is the last byte, so offset 0x8000 lies 0x8001 back from the end; with 0x8004 bytes
  // written that is index 3.
  const std::size_t from = expected.size() - 0x8001;
  expected += expected.substr(from, 10);
  EXPECT_EQ(expand(stream, static_cast<std::uint32_t>(expected.size())), expected);
}

// ---- the variant of 2007 ----

TEST(DwgExpand2007, Streams) {
  struct Case {
    const char* name;
    std::string stream;
    std::size_t size;
    std::optional<std::string> out;  // nothing: the stream fails
  };
  // The first opcode 0x20 skips two bytes and takes the literal count from the fourth.
  const std::string ab = bytes({0x20, 0, 0, 2, 'b', 'a'});  // two literals, stored reversed
  // The copy cases add three bytes to "ab", so a size of 5 fits and 4 must fail. The empty stream
  // fails even for size 0, since a first opcode is required.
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
  // 31 and 32 part the longest remainder from the first whole block; 277 is the longest run that a
  // single extra length byte can express.
  for (const std::size_t n : {1, 2, 5, 7, 8, 9, 22, 23, 31, 32, 33, 63, 64, 100, 277, 278, 70000,
                              0x17 + 0xFF + 0xFFFF}) {
    std::string data(n, '\0');
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    EXPECT_EQ(expand_2007(testing::literal_stream_2007(data), n), data) << n;
  }
  // Covers each remainder both alone and, from 33 up, behind one whole block.
  for (std::size_t n = 1; n < 64; ++n) {
    std::string data(n, '\0');
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i + 1);
    EXPECT_EQ(expand_2007(testing::literal_stream_2007(data), n), data) << n;
  }
}

}  // namespace
}  // namespace kavrin_io_dwg::format
