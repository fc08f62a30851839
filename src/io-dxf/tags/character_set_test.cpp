// The character set of a file's values: chosen from the release and the code page, or from the
// bytes themselves, and the problem recorded when it falls back.
#include <gtest/gtest.h>

#include "../test_support.hpp"

namespace kavrin_io_dxf {
namespace {

using kavrin_geom::Problem;
using kavrin_geom::problem::EncodingUnknown;

// A file whose header states the release and code page (when given) and whose layer table holds
// one layer of the given name bytes.
std::string file(std::string_view release, std::string_view code_page, std::string_view layer) {
  // An empty release or code page leaves the whole variable out, which makes it absent rather than
  // present with an empty value.
  test::Groups groups{{0, "SECTION"}, {2, "HEADER"}};
  if (!release.empty()) groups.insert(groups.end(), {{9, "$ACADVER"}, {1, std::string(release)}});
  // A comment between a variable's name and its value is gone before the lookup.
  if (!code_page.empty())
    groups.insert(groups.end(), {{9, "$DWGCODEPAGE"}, {999, "note"}, {3, std::string(code_page)}});
  // The layer's bytes go in as given, so a case can hold bytes that are not valid UTF-8.
  groups.insert(groups.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},
                               {2, "LAYER"}, {0, "LAYER"}, {2, std::string(layer)}, {70, "0"},
                               {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}});
  return test::text_file(groups);
}

TEST(CharacterSet, ChoiceAndFallback) {
  struct Case {
    std::string_view name;
    std::string input;
    std::string_view layer;  // as decoded
    // Empty when the choice needs no fallback.
    std::vector<Problem> problems;
  };
  const std::string_view cyrillic = "\xCF\xEB\xE0\xF1\xF2\xE8\xED\xE0";  // windows-1251
  // The cases follow the order of the choice. "DOS850" is no known label, so 0xE9 is read as
  // windows-1252 and gives "é" with a problem naming the page; with ASCII only, the same page goes
  // unreported. For AC1024 the release overrules ANSI_1252, so the lone 0xE9 is invalid UTF-8 and
  // turns into U+FFFD without a problem. In the last case the value's own mark wins over the
  // file's code page.
  const Case cases[] = {
      {"code page", file("AC1018", "ANSI_1251", cyrillic), "Пластина", {}},
      {"code page in lower case", file("AC1018", "ansi_1251", cyrillic), "Пластина", {}},
      {"repeated prefix", file("AC1018", "ANSI_ANSI_1251", cyrillic), "Пластина", {}},
      {"code page number alone",
       file("AC1015", "932", "\x83\x76\x83\x8C\x81\x5B\x83\x67"),
       "プレート",
       {}},
      {"unknown code page",
       file("AC1018", "DOS850", "Caf\xE9"),
       "Café",
       {EncodingUnknown{"DOS850"}}},
      {"unknown code page, ASCII only", file("AC1018", "DOS850", "Cafe"), "Cafe", {}},
      {"release of UTF-8 files", file("AC1024", "ANSI_1252", "Caf\xE9"), "Caf\uFFFD", {}},
      {"no code page, valid UTF-8", file("AC1015", "", "Café"), "Café", {}},
      {"no code page, invalid UTF-8", file("AC1015", "", "Caf\xE9"), "Café", {EncodingUnknown{""}}},
      {"byte-order mark of a value", file("AC1018", "ANSI_1251", "\xEF\xBB\xBF" "Café"),
       "Café",
       {}},
  };
  for (const Case& c : cases) {
    const auto drawing = read(c.input);
    ASSERT_TRUE(drawing.ok()) << c.name;
    // Asserted before the layer is indexed, as an empty list would make the next check read out of
    // range.
    ASSERT_EQ(drawing->layers.size(), 1u) << c.name;
    EXPECT_EQ(drawing->layers[0], c.layer) << c.name;
    EXPECT_EQ(drawing->problems, c.problems) << c.name;
  }
}

// The same choice for a binary file, where the name's bytes 0xCF 0xEB are "Пл" in windows-1251.
TEST(CharacterSet, BinaryFileInItsCodePage) {
  const auto file = test::BinaryFile()
                        .text(0, "SECTION")
                        .text(2, "HEADER")
                        .text(9, "$ACADVER")
                        .text(1, "AC1018")
                        .text(9, "$DWGCODEPAGE")
                        .text(3, "ANSI_1251")
                        .text(0, "ENDSEC")
                        .text(0, "SECTION")
                        .text(2, "TABLES")
                        .text(0, "TABLE")
                        .text(2, "LAYER")
                        .text(0, "LAYER")
                        .text(2, "\xCF\xEB")
                        .int16(70, 0)
                        .text(0, "ENDTAB")
                        .text(0, "ENDSEC")
                        .text(0, "EOF");
  const auto drawing = read(file.bytes());
  ASSERT_TRUE(drawing.ok());
  EXPECT_EQ(drawing->layers, std::vector<std::string>{"Пл"});
  EXPECT_TRUE(drawing->problems.empty());
}

// Four hexadecimal digits in either case make a character, and the "\U++0E9" form is taken as
// well. A surrogate such as D800, too few digits or a wrong digit leave the text as written, and a
// valid escape after a wrong one is still resolved.
TEST(Unescape, CharacterEscapes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\U+00E9", "é"},        {"\\U+00e9\\U+00E9", "éé"},   {"\\U++0E9", "é"},
      {"\\U+D800", "\\U+D800"}, {"end \\U+12", "end \\U+12"}, {"\\U+00G9\\U+0041", "\\U+00G9A"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tags::unescape(text), expected) << text;
}

// The outer spaces are trimmed first, leaving "\U+0020CUT"; the escape then yields a leading space
// that stays. In the reverse order the layer would be "CUT".
TEST(Unescape, AppliesToDecodedValuesAfterTrimming) {
  const auto drawing = read(
      test::text_file(test::drawing({{0, "POINT"}, {8, " \\U+0020CUT "}, {10, "0"}, {20, "0"}})));
  ASSERT_TRUE(drawing.ok());
  EXPECT_EQ(drawing->layer(drawing->entities[0]), " CUT");
}

}  // namespace
}  // namespace kavrin_io_dxf
