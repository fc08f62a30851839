/*
 * Checks the font set against the real embedded faces: which face serves a character, how widths
 * add up, how text splits into runs, and how it is cleaned and wrapped. The tests share one loaded
 * set, and most expected widths are built from the glyph advances rather than written out as
 * numbers. The last test runs the report's translations through clean().
 */
#include "kavrin_report/pdf/fonts.hpp"

#include <gtest/gtest.h>

#include "kavrin_report/text/catalogs.hpp"
#include "pdf_testing.hpp"

namespace kavrin_report::pdf {
namespace {

const Fonts& fonts() {
  // Loaded on first use and kept for the whole run, so the faces are parsed only once.
  static const Fonts loaded = *Fonts::load();
  return loaded;
}

using Lines = std::vector<std::string>;

TEST(Fonts, EmbedsThePackageFilesUnchanged) {
  for (std::size_t face = 0; face < kFaces; ++face) {
    EXPECT_EQ(Fonts::file(face), kavrin_pdf_out::testing::face_file(static_cast<int>(face)));
  }
}

TEST(Fonts, ChoosesTheFirstFaceThatHasTheCharacter) {
  // Character, semibold flag and expected face. The Polish l with stroke is missing from the first
  // face of either weight and falls to 1 or 5, while omega lands in face 2 for both weights.
  const std::tuple<char32_t, bool, int> cases[] = {
      {U'a', false, 0},      {U'a', true, 4},        {U'\u00F3', false, 0}, {U'\u0142', false, 1},
      {U'\u0142', true, 5},  {U'\u03C9', false, 2},  {U'\u03C9', true, 2},  {U'\u0416', true, 3},
      {U'\u0178', false, 1}, {U'\u1E9E', false, 1},  {U'\u00A0', true, 4},  {U'\u2212', false, 0}};
  for (auto [c, semibold, face] : cases) {
    const auto g = fonts().glyph(c, semibold);
    ASSERT_TRUE(g.has_value()) << static_cast<std::uint32_t>(c);
    EXPECT_EQ(g->face, face) << static_cast<std::uint32_t>(c);
  }
  EXPECT_FLOAT_EQ(fonts().glyph(U'A', false)->advance, 0.641f);
  // This arrow has no glyph, which is why clean() has to spell it as "->".
  EXPECT_FALSE(fonts().glyph(U'\u2192', false).has_value());
  EXPECT_FALSE(fonts().glyph(U'\u4E2D', true).has_value());
}

TEST(Fonts, MeasuresWidthsInTheRegularFaces) {
  EXPECT_EQ(fonts().width("", 10), 0.0f);
  float sum = 0;
  for (char c : std::string_view("Kavrin")) sum += fonts().glyph(static_cast<char32_t>(c), false)->advance;
  // Exact equality holds because the sum above adds the same advances in the same order as width()
  // does.
  EXPECT_EQ(fonts().width("Kavrin", 10), 10 * sum);
  float bold = 0;
  for (char c : std::string_view("Kavrin")) bold += fonts().glyph(static_cast<char32_t>(c), true)->advance;
  // Without a difference between the weights, the check above would also pass for a width() that
  // measured semibold.
  EXPECT_NE(sum, bold);
  // a character without a face adds nothing
  EXPECT_EQ(fonts().width("Kav\xE4\xB8\xADrin", 10), 10 * sum);
}

TEST(Fonts, SplitsTextIntoRunsOfOneFace) {
  auto faces_and_texts = [](const std::vector<pdf::Run>& runs) {
    std::vector<std::pair<int, std::string>> out;
    for (const pdf::Run& run : runs) out.emplace_back(run.face, run.text);
    return out;
  };
  // The Chinese character before the last letter has no face and leaves no run behind. The spaces
  // return to face 0, so they separate the Greek and Cyrillic runs.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "A"}, {1, "\xC4\x85"}, {0, " "}, {2, "\xCE\xA9"}, {0, " "}, {3, "\xD0\x96"}};
  EXPECT_EQ(faces_and_texts(fonts().runs("A\xC4\x85 \xCE\xA9 \xE4\xB8\xAD\xD0\x96", false)), expected);
  // The literal is split because a hex escape takes all hex digits that follow, and "ad" would be
  // read as part of it.
  const auto semibold = fonts().runs("Zak\xC5\x82" "ad", true);
  const std::vector<std::pair<int, std::string>> semibold_expected = {{4, "Zak"}, {5, "\xC5\x82"}, {4, "ad"}};
  EXPECT_EQ(faces_and_texts(semibold), semibold_expected);
  // each run's advance is the sum of its characters' advances in its weight, in order
  const float z = fonts().glyph(U'Z', true)->advance, a = fonts().glyph(U'a', true)->advance;
  const float k = fonts().glyph(U'k', true)->advance;
  // Compared exactly, so the advances must be added in text order, as runs() adds them.
  EXPECT_EQ(semibold[0].advance, z + a + k);
  EXPECT_TRUE(fonts().runs("", false).empty());
}

TEST(Fonts, CleansWhatNoFaceDraws) {
  // Input and expected result. The last pair is punctuation and signs that the faces do have, so
  // they must come back unchanged. The two malformed inputs each give a single U+FFFD: the stray
  // byte, and the cut sequence as a whole.
  const std::pair<const char*, const char*> cases[] = {
      {"\xCE\x94", "\xCE\x94"},                  // Greek capital delta, face 2
      {"a \xE2\x86\x92 b", "a -> b"},            // rightwards arrow
      {"\xE4\xB8\xAD", "<U+4E2D>"},
      {"\xF0\x9F\x98\x80", "<U+1F600>"},
      {"\x01", "<U+0001>"},
      {"a\tb\nc\rd", "a b c d"},
      {"1\xE2\x80\xAF" "234,5", "1\xC2\xA0" "234,5"},  // narrow no-break space
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},              // a byte that is not UTF-8
      {"a\xE2\x82", "a\xEF\xBF\xBD"},                  // a sequence cut short at the end
      {"\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x98\xE2\x80\x99\xC2\xAB\xC2\xBB\xE2\x80\x93"
       "\xE2\x80\x94\xE2\x80\xA6\xC2\xB7\xC3\x97\xC2\xB2\xC2\xB3\xC2\xB0\xC2\xB1\xC3\x98\xE2\x88\x92",
       "\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x98\xE2\x80\x99\xC2\xAB\xC2\xBB\xE2\x80\x93"
       "\xE2\x80\x94\xE2\x80\xA6\xC2\xB7\xC3\x97\xC2\xB2\xC2\xB3\xC2\xB0\xC2\xB1\xC3\x98\xE2\x88\x92"}};
  for (auto [text, expected] : cases) EXPECT_EQ(fonts().clean(text), expected) << text;
  // Polish letters
  for (const char* text : {"\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC5\x9B\xC5\xBA\xC5\xBC\xC3\xB3",
                           "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC5\x9A\xC5\xB9\xC5\xBB\xC3\x93"}) {
    EXPECT_EQ(fonts().clean(text), text);
  }
}

TEST(Fonts, WrapsAtSpacesAndBreaksWordsWiderThanALine) {
  const float size = 10;
  // The margin keeps rounding from pushing the third letter over the limit.
  const float three = fonts().width("aaa", size) + 0.01f;  // three a, not four
  struct Case {
    const char* text;
    float largest;
    Lines expected;
  };
  // In the last case the line is exactly as wide as the number, so "x" must stand alone and the
  // no-break space must not serve as a break.
  const Case cases[] = {
      {"", 100, {""}},
      {"   ", 100, {""}},
      {"ab  cd", 1000, {"ab cd"}},
      {"  ab cd  ", 1000, {"ab cd"}},
      {"aa aa", three, {"aa", "aa"}},
      {"aa aaaaaa", three, {"aa", "aaa", "aaa"}},  // the long word starts on a new line
      {"aaaaaaa", three, {"aaa", "aaa", "a"}},
      {"abc", 0.1f, {"a", "b", "c"}},             // narrower than any character
      {"x 1\xC2\xA0" "234,5", fonts().width("1\xC2\xA0" "234,5", size), {"x", "1\xC2\xA0" "234,5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fonts().wrap(c.text, false, size, c.largest), c.expected) << c.text;
  // Semibold text is wider: the same width holds fewer characters.
  const float regular = fonts().width("mmmm", size);
  EXPECT_EQ(fonts().wrap("mmmm", false, size, regular), Lines{"mmmm"});
  EXPECT_EQ(fonts().wrap("mmmm", true, size, regular).size(), 2u);
}

// Every text of the six catalogues keeps its characters when cleaned: the translations use
// only what the faces draw, and the two mapped characters.
TEST(Fonts, CatalogueTextsNeedNoCodePointTexts) {
  for (std::size_t locale = 0; locale < text::locale_codes.size(); ++locale) {
    for (const auto& [key, value] : text::catalogs()[locale]) {
      // Compares where the first marker stands: for a text without one, both searches must give
      // npos, so a marker added by clean() fails the test.
      const std::string cleaned = fonts().clean(value);
      EXPECT_EQ(cleaned.find("<U+"), value.find("<U+"))
          << text::locale_codes[locale] << " " << key << ": " << value;
    }
  }
}

}  // namespace
}  // namespace kavrin_report::pdf
