/*
 * Checks the decoders and the label lookup against tables of input and expected result. One table
 * names the encoding and bypasses mark detection, a second goes through it, and the third covers
 * labels. The rows concentrate on boundaries: the first and last code points of a range, sequences
 * cut off by the end, and bytes that must be read again after an error.
 */
#include "kavrin_text/encoding.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace kavrin_text {
namespace {

using namespace std::literals;

// The sv suffix on a row keeps zero bytes, which UTF-16 input is full of; a plain literal
// converted to string_view would end at the first one.
struct DecodeCase {
  Encoding encoding;
  std::string_view bytes;
  std::string_view utf8;
};

// The four-byte Gb18030 rows sit on the edges of the valid pointers. 84 31 A4 39 gives (3 * 10 +
// 1) * 1260 + 35 * 10 + 9 = 39419, which is U+FFFF; 84 31 A5 30 gives 39420, the first pointer
// without a code point. 90 30 81 30 gives 189000, where U+10000 starts, and E3 32 9A 35 gives
// 1237575, the last one.
TEST(Decode, GivesTheStandardsCodePoints) {
  // Big5 88 62 gives pointer 7 * 157 + 34 = 1133, one of the four that decode to two code points.
  // ShiftJis F0 40 gives 47 * 188 = 8836, the first pointer of the user-defined area.
  const DecodeCase cases[] = {
      {Encoding::Windows1251, "\xC0"sv, "\u0410"},
      {Encoding::Windows1252, "\x80\x81"sv, "\u20AC\u0081"},
      {Encoding::Windows1252, "A\x96" "B\xFF"sv, "A\u2013B\u00FF"},
      {Encoding::Windows874, "\xDB"sv, "\uFFFD"},
      {Encoding::Windows1258, "\xD2"sv, "\u0309"},
      {Encoding::ShiftJis, "\x82\xA0\x5C\x7E"sv, "\u3042\\~"},
      {Encoding::ShiftJis, "\x80\xA1\xDF\xA0"sv, "\u0080\uFF61\uFF9F\uFFFD"},
      {Encoding::ShiftJis, "\xF0\x40"sv, "\uE000"},  // user-defined area
      {Encoding::Gb18030, "\x81\x30\x81\x30"sv, "\u0080"},
      {Encoding::Gb18030, "\x80\xB0\xA1"sv, "\u20AC\u554A"},
      {Encoding::Gb18030, "\xA6\xD9"sv, "\uFE10"},  // the GB18030-2022 mapping
      {Encoding::Gb18030, "\x84\x31\xA4\x39\x90\x30\x81\x30"sv, "\uFFFF\U00010000"},
      {Encoding::Gb18030, "\xE3\x32\x9A\x35"sv, "\U0010FFFF"},
      {Encoding::Gb18030, "\x84\x31\xA5\x30"sv, "\uFFFD"},  // four bytes without a code point
      {Encoding::Gb18030, "\x81\x30\x41"sv, "\uFFFD" "0A"},
      {Encoding::Gb18030, "\x81\x30\x81\x20"sv, "\uFFFD" "0\uFFFD "},
      {Encoding::EucKr, "\xB0\xA1\x81\x41"sv, "\uAC00\uAC02"},
      {Encoding::EucKr, "\x81\x20\x80\xFF"sv, "\uFFFD \uFFFD\uFFFD"},  // ASCII trail read again
      {Encoding::Big5, "\x88\x62\x88\x64"sv, "\u00CA\u0304\u00CA\u030C"},
      {Encoding::Big5, "\xA4\x40\x87\x40"sv, "\u4E00\u43F0"},
      {Encoding::Big5, "\x81\x40\xA1\x7F"sv, "\uFFFD@\uFFFD\u007F"},
      // A lead byte cut off by the end gives exactly one U+FFFD.
      {Encoding::ShiftJis, "a\x82"sv, "a\uFFFD"},
      {Encoding::Gb18030, "a\x81"sv, "a\uFFFD"},
      {Encoding::Gb18030, "a\x81\x30\x81"sv, "a\uFFFD"},
      {Encoding::EucKr, "a\xB0"sv, "a\uFFFD"},
      {Encoding::Big5, "a\x88"sv, "a\uFFFD"},
      {Encoding::Utf8, "a\xF0\x9F\x98"sv, "a\uFFFD"},
      // Ill-formed UTF-8: one U+FFFD per maximal subpart.
      {Encoding::Utf8, "a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       "a\uFFFD\uFFFD\uFFFD" "b\uFFFD" "c\uFFFD\uFFFD" "d"},
      {Encoding::Utf8, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80",
       "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {Encoding::Utf8, "\xEF\xBF\xBD\xF0\x9F\x98\x80"sv, "\uFFFD\U0001F600"},
      {Encoding::Utf16Le, "A\x00\x3D\xD8\x00\xDE"sv, "A\U0001F600"},
      {Encoding::Utf16Be, "\x00" "A\xD8\x3D\xDE\x00"sv, "A\U0001F600"},
      {Encoding::Utf16Le, "\x00\xD8" "A\x00\x00\xDC"sv, "\uFFFD" "A\uFFFD"},  // unpaired surrogates
      {Encoding::Utf16Le, "A\x00" "B"sv, "A\uFFFD"},                      // an odd byte at the end
      {Encoding::Utf16Le, "\x3D\xD8\x00"sv, "\uFFFD"},  // a cut-off surrogate pair: one U+FFFD
  };
  for (const DecodeCase& c : cases) {
    // The rows share one expectation, so the trace prints the bytes to show which row failed.
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(decode_without_bom(c.encoding, c.bytes), c.utf8);
  }
}

TEST(Decode, AByteOrderMarkChoosesTheEncoding) {
  // A mark wins over the encoding in the row and leaves no text, so FF FE alone gives an empty
  // string. EF BB without BF is no mark and decodes as windows-1252; the last row, without a mark,
  // keeps its own encoding.
  const DecodeCase cases[] = {
      {Encoding::Windows1252, "\xEF\xBB\xBF\xC3\xA9"sv, "\u00E9"},
      {Encoding::Windows1252, "\xFF\xFE" "A\x00\xE9\x00"sv, "A\u00E9"},
      {Encoding::ShiftJis, "\xFE\xFF\x00" "A\x00\xE9"sv, "A\u00E9"},
      {Encoding::Utf8, "\xFF\xFE"sv, ""},
      {Encoding::Windows1252, "\xEF\xBB" "A"sv, "\u00EF\u00BB" "A"},
      {Encoding::Utf16Le, "A\x00"sv, "A"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(decode(c.encoding, c.bytes), c.utf8);
  }
  // Without detection the mark is ordinary text and stays in the result as U+FEFF.
  EXPECT_EQ(decode_without_bom(Encoding::Utf8, "\xEF\xBB\xBF" "a"), "\uFEFF" "a");
  EXPECT_EQ(decode_without_bom(Encoding::Utf16Be, "\xFE\xFF\x00" "A"sv), "\uFEFF" "A");
}

// Spaces, tabs and line ends around a label are trimmed, but a vertical tab is not, and neither is
// a space inside, so those rows name no encoding. The nullopt rows also hold real character sets
// that Encoding does not list.
TEST(EncodingForLabel, FollowsTheLabelTable) {
  const struct {
    std::string_view label;
    std::optional<Encoding> encoding;
  } cases[] = {
      {"latin1", Encoding::Windows1252},      {"US-ASCII", Encoding::Windows1252},
      {"iso-8859-9", Encoding::Windows1254},  {"tis-620", Encoding::Windows874},
      {"x-cp1250", Encoding::Windows1250},    {"windows-1258", Encoding::Windows1258},
      {"sjis", Encoding::ShiftJis},           {"Shift_JIS", Encoding::ShiftJis},
      {"gbk", Encoding::Gb18030},             {"gb2312", Encoding::Gb18030},
      {"gb18030", Encoding::Gb18030},         {"ks_c_5601-1987", Encoding::EucKr},
      {"windows-949", Encoding::EucKr},       {"big5-hkscs", Encoding::Big5},
      {" \tUTF8\r\n", Encoding::Utf8},        {"utf-16", Encoding::Utf16Le},
      {"unicodefffe", Encoding::Utf16Be},     {"iso-8859-2", std::nullopt},
      {"euc-jp", std::nullopt},               {"DOS850", std::nullopt},
      {"utf-8 x", std::nullopt},              {"", std::nullopt},
      {"\v" "utf-8", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Compares whole optionals, so a label that wrongly finds an encoding fails as well as one
    // that finds none.
    EXPECT_EQ(encoding_for_label(c.label), c.encoding);
  }
}

}  // namespace
}  // namespace kavrin_text
