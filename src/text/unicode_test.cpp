#include "kavrin_text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kavrin_text {
namespace {

using namespace std::literals;

TEST(AppendLowerFull, MapsEveryCharacter) {
  const struct {
    std::string_view text;
    std::string_view lower;
  } cases[] = {
      {"ÄÖÜ", "äöü"},
      {"Straße", "straße"},
      {"Pos.-Nr. ID", "pos.-nr. id"},
      {"İ", "i\u0307"},
      {"ĀāĂ ǅ Ω K", "āāă ǆ ω k"},  // U+2126 OHM and U+212A KELVIN have lower-case letters
      {"\U00010400", "\U00010428"},
      {"Ø Dicke [mm]", "ø dicke [mm]"},
      {"\xFF" "A", "\uFFFD" "a"},
      // Capital sigma at the end of a word is final sigma; case-ignorable characters (the
      // apostrophe, combining marks) are passed over on both sides.
      {"ΣΑΣ", "σας"},
      {"ΑΣ. ΟΔΟΣ", "ας. οδος"},
      {"Σ", "σ"},
      {"ΑΣ'Α", "ασ'α"},
      {"ΑΣ\u0301", "ας\u0301"},
      {"Α\u0301Σ", "α\u0301ς"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "x";
    append_lower_full(out, c.text);
    EXPECT_EQ(out, "x"s.append(c.lower));
  }
}

TEST(AppendUpperSimple, MapsEachCharacterToOne) {
  const struct {
    std::string_view text;
    std::string_view upper;
  } cases[] = {
      {"acad_proxy_entity", "ACAD_PROXY_ENTITY"},
      {"straße", "STRAßE"},          // the full mapping to "SS" is not simple
      {"ǆ ǅ ÿ", "Ǆ Ǆ Ÿ"},            // titlecase and a mapping out of Latin-1
      {"\U00010428", "\U00010400"},  // above the basic plane
      {"ı i", "I I"},                // no language rule: dotless and dotted i both give I
      {"\xFF" "a", "\uFFFD" "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "x";
    append_upper_simple(out, c.text);
    EXPECT_EQ(out, "x"s.append(c.upper));
  }
}

TEST(CharacterProperties, FollowTheUnicodeTables) {
  const struct {
    char32_t code_point;
    bool alphabetic, numeric, white_space;
  } cases[] = {
      {U'a', true, false, false},        {U'ø', true, false, false},
      {U'\u4E2D', true, false, false},   {U'\u0345', true, false, false},  // a combining mark
      {U'\u2160', true, true, false},    // ROMAN NUMERAL ONE is a letter number
      {U'7', false, true, false},        {U'\u0663', false, true, false},
      {U'\u00B2', false, true, false},   {U'-', false, false, false},
      {U'\u2300', false, false, false},  {U' ', false, false, true},
      {U'\r', false, false, true},       {U'\u00A0', false, false, true},
      {U'\u3000', false, false, true},   {U'\u200B', false, false, false},
      {U'\uFEFF', false, false, false},  {U'\U0010FFFF', false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    EXPECT_EQ(is_alphabetic(c.code_point), c.alphabetic);
    EXPECT_EQ(is_numeric(c.code_point), c.numeric);
    EXPECT_EQ(is_white_space(c.code_point), c.white_space);
  }
}

TEST(TrimWhiteSpace, DropsUnicodeWhiteSpaceAtBothEnds) {
  const struct {
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {"\u00A0 a b\r\n\u3000", "a b"},
      {" \t\u2028", ""},
      {"", ""},
      {"\xA0x\xC2", "\xA0x\xC2"},  // bytes that are not white space characters stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
  }
}

TEST(IsValidUtf8, AcceptsOnlyWellFormedText) {
  for (std::string_view valid : {""sv, "a\0\u00E9"sv, "\uFFFD\U0010FFFF"sv}) {
    EXPECT_TRUE(is_valid_utf8(valid)) << testing::PrintToString(valid);
  }
  for (std::string_view invalid : {"\xC3"sv, "a\xF0\x90\x80"sv, "\xED\xA0\x80"sv, "\xC0\x80"sv,
                                   "\xF4\x90\x80\x80"sv, "\xBF"sv}) {
    EXPECT_FALSE(is_valid_utf8(invalid)) << testing::PrintToString(invalid);
  }
}

}  // namespace
}  // namespace kavrin_text
