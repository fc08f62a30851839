#include "reader.hpp"

#include "bit_string.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>

namespace kavrin_dwg::bits {
namespace {

using testing::from_bits;

TEST(BitReader, ReadsEachTypeOfTheFormat) {
  const struct {
    const char* what;
    std::string_view bits;
    std::function<double(Reader&)> read;
    double expected;
    std::uint64_t used;  // bits consumed
  } cases[] = {
      {"B", "1", [](Reader& r) { return r.B(); }, 1, 1},
      {"BB", "10", [](Reader& r) { return r.BB(); }, 2, 2},
      {"3B ones until a zero", "110", [](Reader& r) { return r.B3(); }, 3, 3},
      {"3B of three ones", "111", [](Reader& r) { return r.B3(); }, 7, 3},
      {"BS raw short, low byte first", "00 00110100 00010010",
       [](Reader& r) { return r.BS(); }, 0x1234, 18},
      {"BS one byte", "01 11111111", [](Reader& r) { return r.BS(); }, 255, 10},
      {"BS zero", "10", [](Reader& r) { return r.BS(); }, 0, 2},
      {"BS 256", "11", [](Reader& r) { return r.BS(); }, 256, 2},
      {"BL raw long", "00 00000001 00000000 00000000 10000000",
       [](Reader& r) { return r.BL(); }, 2147483649.0, 34},
      {"BL one byte", "01 00000111", [](Reader& r) { return r.BL(); }, 7, 10},
      {"BLL of two bytes", "010 00000001 00000010", [](Reader& r) { return r.BLL(); }, 0x201, 19},
      {"BD one", "01", [](Reader& r) { return r.BD(); }, 1, 2},
      {"BD zero", "10", [](Reader& r) { return r.BD(); }, 0, 2},
      {"BD raw 2.5", "00 00000000 00000000 00000000 00000000 00000000 00000000 00000100 01000000",
       [](Reader& r) { return r.BD(); }, 2.5, 66},
      {"DD default", "00", [](Reader& r) { return r.DD(7.0); }, 7, 2},
      {"DD low four bytes patched", "01 00000001 00000000 00000000 00000000",
       [](Reader& r) { return r.DD(1.0); },
       std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.0) | 1), 34},
      {"DD six bytes patched", "10 00000000 00000100 00000000 00000000 00000000 00000000",
       [](Reader& r) { return r.DD(1.0); },
       std::bit_cast<double>(std::uint64_t{0x3FF0040000000000}), 50},  // bytes 5 and 6 patched
      {"BT zero by a bit", "1", [](Reader& r) { return r.BT(); }, 0, 1},
      {"BT as BD", "0 01", [](Reader& r) { return r.BT(); }, 1, 3},
      {"BE up by a bit", "1", [](Reader& r) { return r.BE().z; }, 1, 1},
      {"BE as 3BD", "0 10 10 01", [](Reader& r) { return r.BE().z; }, 1, 7},
      {"MC two bytes", "10000001 00000001", [](Reader& r) { return r.MC(); }, 129, 16},
      {"MC signed negative", "01000101", [](Reader& r) { return r.MC_signed(); }, -5, 8},
      {"MS two words", "00000001 10000000 00000001 00000000", [](Reader& r) { return r.MS(); },
       32769, 32},
      {"H with two bytes", "0101 0010 00000001 00000010", [](Reader& r) { return r.H().value; },
       0x102, 24},
      {"H code", "0101 0000", [](Reader& r) { return r.H().code; }, 5, 8},
      {"OT of one byte", "00 00010011", [](Reader& r) { return r.OT(); }, 19, 10},
      {"OT of one byte above 0x1F0", "01 00000010", [](Reader& r) { return r.OT(); }, 0x1F2, 10},
      {"OT of two bytes", "10 11110100 00000001", [](Reader& r) { return r.OT(); }, 500, 18},
      {"TU of two units, the final NUL dropped", "01 00000010 01000001 00000000 00000000 00000000",
       [](Reader& r) { return r.TU() == std::string("A\0", 2) ? 1 : 0; }, 1, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = from_bits(c.bits);
    Reader in(bytes, 0, bytes.size() * 8);
    EXPECT_EQ(c.read(in), c.expected);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.position(), c.used);
  }
}

TEST(BitReader, StopsAtItsEnd) {
  const std::string bytes = from_bits("01 11111111 1");
  Reader in(bytes, 0, 9);  // the BS needs 10 bits
  EXPECT_EQ(in.BS(), 0);
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.left(), 0u);

  const std::string announced = from_bits("01 00000101 01000001");
  Reader text(announced, 0, 18);  // five bytes announced, one there
  EXPECT_EQ(text.TV(), "");
  EXPECT_FALSE(text.ok());

  Reader counts(bytes, 0, 16);
  EXPECT_TRUE(counts.fits(2, 8));
  EXPECT_FALSE(counts.fits(3, 8));
  EXPECT_FALSE(counts.fits(std::uint64_t{1} << 31, 8));

  Reader past(bytes, 0, 8);
  past.seek(9);
  EXPECT_FALSE(past.ok());
}

TEST(BitReader, DropsOneFinalNulOfATextAndReadsUnaligned) {
  // "AB\0" after one bit: the bytes straddle byte boundaries.
  const std::string bytes = from_bits("1 01 00000011 01000001 01000010 00000000");
  Reader in(bytes, 0, bytes.size() * 8);
  EXPECT_TRUE(in.B());
  EXPECT_EQ(in.TV(), "AB");
  EXPECT_TRUE(in.ok());
}

TEST(BitReader, FindsTheStringStreamBeforeTheDataEnd) {
  // 8 bits of strings, then their size (8, as RS), then the flag; before them 4 other bits.
  const std::string with_strings = from_bits("1010 01000001 00001000 00000000 1");
  const Reader strings = string_stream(with_strings, 0, 29);
  EXPECT_TRUE(strings.ok());
  EXPECT_EQ(strings.position(), 4u);
  EXPECT_EQ(strings.end(), 12u);
  // No strings: an empty stream.
  const std::string without = from_bits("1010 0");
  EXPECT_EQ(string_stream(without, 0, 5).left(), 0u);
  EXPECT_TRUE(string_stream(without, 0, 5).ok());
  // A size that points before the object's start (here 200 bits), and one whose high part does.
  const std::string too_large = from_bits("1010 11001000 00000000 1");
  EXPECT_FALSE(string_stream(too_large, 0, 21).ok());
  const std::string high = from_bits("00000001 00000000 00000000 10000000 1");
  EXPECT_FALSE(string_stream(high, 0, 33).ok());
}

TEST(Handles, ResolveAgainstTheirHolder) {
  const struct {
    std::uint8_t code;
    std::uint64_t value, expected;
  } cases[] = {{2, 0x30, 0x30}, {3, 0x30, 0x30}, {4, 0x30, 0x30}, {5, 0x30, 0x30},
               {6, 0, 0x101},   {8, 0, 0xFF},     {0xA, 5, 0x105},  {0xC, 5, 0xFB}};
  for (const auto& c : cases) {
    std::uint64_t out = 0;
    EXPECT_TRUE(absolute({c.code, c.value}, 0x100, out));
    EXPECT_EQ(out, c.expected) << int(c.code);
  }
  std::uint64_t out = 0;
  EXPECT_FALSE(absolute({0xC, 0x200}, 0x100, out));  // before handle 0
  EXPECT_FALSE(absolute({6, 0}, ~std::uint64_t{0}, out));
}

}  // namespace
}  // namespace kavrin_dwg::bits
