/*
 * Compares quoted text with the exact output expected, for ASCII, for single code points on both
 * sides of the escape rule, and for byte sequences that are not UTF-8. The code point cases are
 * encoded by a small helper here, so that they don't depend on the library's own UTF-8 code. The
 * last test covers appending to a string that already holds text.
 */
#include "kavrin_model/json/quoted.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kavrin_model::json {
namespace {

// Picks the length by the size of the code point and puts six bits in each continuation byte:
// U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes c3 a9. Surrogates and values above 0x10FFFF are
// not refused, so cases must not use them as characters.
std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

TEST(Quoted, AsciiAndTheNamedEscapes) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // The case with a NUL gives its length, since a string_view made from a plain literal would end
  // at the NUL and test only "a".
  const Case cases[] = {
      {"", R"("")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {std::string_view("a\0b", 3), R"("a\0b")"},
      {"\t\n\r", R"("\t\n\r")"},
      {"it's ok: ~!{}", R"("it's ok: ~!{}")"},
      {"\x01\x08\x0b\x0c\x1f\x7f", R"("\u{1}\u{8}\u{b}\u{c}\u{1f}\u{7f}")"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::quoted(c.text), c.shown) << "text: " << c.text;
}

// Covers code points of one kind at the edges of a block, such as U+036F and U+0370, where an
// error of one in the table or the search would show.
TEST(Quoted, NonAsciiCharacters) {
  struct Case {
    char32_t cp;
    const char* shown;  // nullptr: the character itself
  };
  const Case cases[] = {
      {0x0080, R"(\u{80})"},        // C1 control
      {0x009F, R"(\u{9f})"},
      {0x00A0, R"(\u{a0})"},        // no-break space (White_Space)
      {0x00A1, nullptr},
      {0x00AD, R"(\u{ad})"},        // soft hyphen (Cf)
      {0x00E9, nullptr},            // é
      {0x00FC, nullptr},            // ü
      {0x0141, nullptr},            // Ł
      {0x02FF, nullptr},
      {0x0300, R"(\u{300})"},       // combining grave (Grapheme_Extend)
      {0x0301, R"(\u{301})"},
      {0x036F, R"(\u{36f})"},
      {0x0370, nullptr},
      {0x0378, R"(\u{378})"},       // unassigned
      {0x200B, R"(\u{200b})"},      // zero width space (Cf)
      {0x200D, R"(\u{200d})"},      // zero width joiner
      {0x2028, R"(\u{2028})"},      // line separator
      {0x3000, R"(\u{3000})"},      // ideographic space
      {0x6F22, nullptr},            // 漢
      {0xE000, R"(\u{e000})"},      // private use
      {0xF8FF, R"(\u{f8ff})"},
      {0xFE0F, R"(\u{fe0f})"},      // variation selector
      {0xFEFF, R"(\u{feff})"},      // byte order mark
      {0xFF9E, nullptr},            // halfwidth voiced sound mark: Grapheme_Extend but shown
      {0xFF9F, nullptr},
      {0xFFFF, R"(\u{ffff})"},      // noncharacter
      {0x1F600, nullptr},           // emoji
      {0xE0001, R"(\u{e0001})"},    // language tag
      {0xF0000, R"(\u{f0000})"},
      {0x10FFFD, R"(\u{10fffd})"},
      {0x10FFFF, R"(\u{10ffff})"},
  };
  // Each character stands between x and y, so the test also shows that the scan goes on at the
  // right byte after it, and that a combining mark is escaped even when it follows a letter.
  for (const auto& c : cases) {
    const std::string text = utf8(c.cp);
    const std::string shown = c.shown ? c.shown : text;
    EXPECT_EQ(json::quoted("x" + text + "y"), "\"x" + shown + "y\"") << "U+" << std::hex << static_cast<unsigned>(c.cp);
  }
}

TEST(Quoted, BytesThatAreNotUtf8ShowOneByOne) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // A literal is split after \xbc because a hex escape in C++ takes every hex digit that follows,
  // and the b would become part of it.
  const Case cases[] = {
      {"\xff", R"("\x{ff}")"},
      {"\x80z", R"("\x{80}z")"},                                  // lone continuation byte
      {"a\xc3", R"("a\x{c3}")"},                                 // cut short at the end
      {"\xe6\xbc" "b\xe6\xbc\xa2", "\"\\x{e6}\\x{bc}b\xe6\xbc\xa2\""},  // cut short, then 漢
      {"\xc0\x80", R"("\x{c0}\x{80}")"},                         // overlong NUL
      {"\xe0\x9f\xbf", R"("\x{e0}\x{9f}\x{bf}")"},               // overlong
      {"\xed\xa0\x80", R"("\x{ed}\x{a0}\x{80}")"},               // surrogate
      {"\xf4\x90\x80\x80", R"("\x{f4}\x{90}\x{80}\x{80}")"},     // above U+10FFFF
      {"\xf0\x9f\x98", R"("\x{f0}\x{9f}\x{98}")"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::quoted(c.text), c.shown) << "text: " << c.text;
}

// The tab is escaped while the two bytes of é pass unchanged, and the text before the opening
// quote stays as it was.
TEST(Quoted, AppendKeepsWhatIsThere) {
  std::string out = "not a code: ";
  append_quoted(out, "\t\xc3\xa9");
  EXPECT_EQ(out, "not a code: \"\\t\xc3\xa9\"");
}

}  // namespace
}  // namespace kavrin_model::json
