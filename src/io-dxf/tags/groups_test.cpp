// The two forms of a file as groups: how each is split, and where a malformed one fails.
#include <gtest/gtest.h>

#include <optional>

#include "../test_support.hpp"

namespace kavrin_io_dxf {
namespace {

using Kind = ReadErrorKind;
using namespace std::string_literals;

// One input and its outcome, shared by the tests of both forms.
struct Case {
  std::string_view name;
  std::string input;
  std::optional<ReadError> error;  // none: the file reads
};

// Compares the place of the error as well as its kind. A failed assertion leaves only this
// function, so the caller's loop still runs the remaining cases.
void expect_outcome(const Case& c) {
  const auto read_back = read(c.input);
  if (c.error) {
    ASSERT_FALSE(read_back.ok()) << c.name;
    EXPECT_EQ(read_back.error(), *c.error) << c.name;
  } else {
    EXPECT_TRUE(read_back.ok()) << c.name << ": line " << read_back.error().line;
  }
}

TEST(TextGroups, FormAndFaults) {
  const Case cases[] = {
      {"end group only", "0\nEOF", {}},
      {"final line feed", "0\nEOF\n", {}},
      {"CR LF", "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", {}},
      {"code between spaces", " 0 \nEOF\n", {}},
      {"code with plus", "+0\nEOF\n", {}},
      {"empty input", "", ReadError{1, Kind::Truncated}},
      {"extra final line feed", "0\nEOF\n\n", ReadError{3, Kind::Truncated}},
      {"code without value", "0\nSECTION\n2\n", ReadError{3, Kind::Truncated}},
      {"groups after the end", "0\nEOF\n0\nEOF2\n", ReadError{4, Kind::Truncated}},
      {"no end group", "0\nSECTION\n", ReadError{2, Kind::Truncated}},
      {"code with inner space", "0\nSECTION\n1 0\nx\n0\nEOF\n", ReadError{3, Kind::BadCode}},
      {"lone plus", "+\nx\n0\nEOF\n", ReadError{1, Kind::BadCode}},
      {"code overflow", "2147483648\nx\n0\nEOF\n", ReadError{1, Kind::BadCode}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "0\nEOF\n",
       ReadError{1, Kind::BadCode}},
      {"odd lines win over a bad code", "x\n0\nEOF\n", ReadError{3, Kind::Truncated}},
      {"comment after the end", "0\nEOF\n999\nnote\n", ReadError{4, Kind::Truncated}},
      {"value that decodes to nothing", "0\n\xFE\xFF\n0\nEOF\n", ReadError{1, Kind::BadStructure}},
  };
  for (const Case& c : cases) expect_outcome(c);
}

// Trimming depends on the group code: the layer (8) and the coordinates lose their outer spaces,
// while the content (1) keeps them.
TEST(TextGroups, TextContentKeepsItsWhiteSpace) {
  const auto drawing = read(test::text_file(
      test::drawing({{0, "TEXT"}, {8, "  CUT  "}, {10, " 1"}, {20, "2 "}, {1, "  Hole  "}})));
  ASSERT_TRUE(drawing.ok());
  EXPECT_EQ(drawing->layer(drawing->entities[0]), "CUT");
  EXPECT_EQ(std::get<kavrin_geom::shape::Text>(drawing->entities[0].shape()).content, "  Hole  ");
}

// The content and layer of a TEXT, read from a text file, from a binary file or from pairs; none
// when the read fails.
enum class Form { Text, Binary, Pairs };
using ContentAndLayer = std::optional<std::pair<std::string, std::string>>;
ContentAndLayer text_and_layer(Form form, std::string_view layer, std::string_view content) {
  const test::Groups record{{0, "TEXT"}, {8, std::string(layer)}, {10, "0"}, {20, "0"},
                            {1, std::string(content)}};
  // The binary file is built group by group, because its coordinates must be written as doubles
  // and not as text.
  auto binary = test::BinaryFile().text(0, "SECTION").text(2, "ENTITIES").text(0, "TEXT");
  binary.text(8, layer).real(10, 0).real(20, 0).text(1, content).text(0, "ENDSEC").text(0, "EOF");
  const auto drawing = form == Form::Text     ? read(test::text_file(test::drawing(record)))
                       : form == Form::Binary ? read(binary.bytes())
                                              : test::read_entities(record);
  // Anything but exactly one entity counts as a failed read, so entities[0] exists below.
  if (!drawing.ok() || drawing->entities.size() != 1) return std::nullopt;
  const auto& e = drawing->entities[0];
  // Both strings are copied out, as the drawing ends with this function.
  return std::pair{std::get<kavrin_geom::shape::Text>(e.shape()).content, std::string(drawing->layer(e))};
}

TEST(TextGroups, CaretNotationReadsAsTheBinaryFilesCharacters) {
  struct Case {
    std::string_view written;  // in the text file
    std::string_view held;     // in the binary file, and what both read as
  };
  // A caret followed by "@" to "_" is a control character: "[" is 0x5B, so "^[" gives 0x1B. "^^"
  // is therefore 0x1E and not a caret, which is written "^ " instead. In the last case "a" lies
  // above that range, "2" below it, and the final caret has nothing after it.
  const Case cases[] = {
      {"two^Jlines", "two\nlines"},
      {"a^Ib^M", "a\tb\r"},
      {"^[^_^^", "\x1b\x1f\x1e"},
      {"x^ 2 ^ ", "x^2 ^"},
      {"^a ^2 ^", "^a ^2 ^"},  // not a caret pair
  };
  for (const Case& c : cases) {
    const auto text = text_and_layer(Form::Text, "CUT", c.written);
    // Needed before the comparison of the two forms, since two failed reads would compare equal.
    ASSERT_TRUE(text) << c.written;
    EXPECT_EQ(text->first, c.held) << c.written;
    EXPECT_EQ(text, text_and_layer(Form::Binary, "CUT", c.held)) << c.written;
  }
  // White space written out is trimmed where white space is, after it has been resolved.
  EXPECT_EQ(text_and_layer(Form::Text, "CUT^I", "^Ihole"), (ContentAndLayer{{"\thole", "CUT"}}));
  // Binary files and given pairs hold characters, not notation.
  EXPECT_EQ(text_and_layer(Form::Binary, "CUT", "a^Jb"), (ContentAndLayer{{"a^Jb", "CUT"}}));
  EXPECT_EQ(text_and_layer(Form::Pairs, "CUT", "a^Jb"), (ContentAndLayer{{"a^Jb", "CUT"}}));
  // A number is not a string, so its value has no notation.
  const auto height = read(test::text_file(
      test::drawing({{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "2^I"}, {1, "x"}})));
  ASSERT_FALSE(height.ok());
  EXPECT_EQ(height.error(), (ReadError{12, Kind::BadNumber}));
}

// Places are byte offsets from 0. The sentinel takes 22 bytes; with two-byte codes SECTION then
// takes 2 + 7 + 1 and HEADER 2 + 6 + 1, so whatever follows section(true) starts at 41.
TEST(BinaryGroups, FormAndFaults) {
  const auto section = [](bool wide) {
    return test::BinaryFile(wide).text(0, "SECTION").text(2, "HEADER");
  };
  const auto finished = [](test::BinaryFile file) {
    return file.text(0, "ENDSEC").text(0, "EOF").bytes();
  };
  // A file without groups is just the sentinel.
  const std::string sentinel = test::BinaryFile().bytes();
  // Also covers binary chunks, one with two bytes and one of length zero.
  const std::string wide = finished(section(true).chunk(1004, "\x01\x02").chunk(310, ""));
  // A bad code or a cut-off two-byte code is reported where the code starts, a cut-off value where
  // the value starts: 41 + 2 = 43 for the string and the double. The chunk has its length byte at
  // 43, promises five bytes and holds two, so its fault is at 44. In the 1-byte form 0xFF
  // announces a wide code, and the fault is placed just after it, at 23.
  const Case cases[] = {
      {"16-bit codes", wide, {}},
      {"1-byte codes", finished(section(false).int16(370, -1).real(1010, 2)), {}},
      {"sentinel alone", sentinel, ReadError{22, Kind::Truncated}},
      {"sentinel and a code without value", sentinel + '\0', ReadError{23, Kind::Truncated}},
      {"unknown code", finished(section(true).text(482, "x")), ReadError{41, Kind::BadCode}},
      {"no end group", section(true).bytes(), ReadError{41, Kind::Truncated}},
      {"bytes after the end", wide + '\0',
       ReadError{static_cast<std::uint32_t>(wide.size()), Kind::Truncated}},
      {"string cut off",
       section(true).bytes() + "\x01\x00"
                               "ab"s,
       ReadError{43, Kind::Truncated}},
      {"double cut off",
       section(true).bytes() + "\x0a\x00"
                               "1234"s,
       ReadError{43, Kind::Truncated}},
      {"chunk cut off",
       section(true).bytes() + "\xec\x03\x05"
                               "ab",
       ReadError{44, Kind::Truncated}},
      {"value that decodes to nothing", finished(test::BinaryFile().text(0, "\xFE\xFF")),
       ReadError{22, Kind::BadStructure}},
      {"1-byte form, wide code cut off", test::BinaryFile(false).bytes() + "\xff\x01",
       ReadError{23, Kind::Truncated}},
  };
  for (const Case& c : cases) expect_outcome(c);
}

// A double given as the release shows up as text in the drawing's version, which makes the
// formatting visible from outside.
TEST(BinaryGroups, NumbersBecomeTheirShortestText) {
  struct Number {
    double value;
    std::string_view text;
  };
  // 0.0001 is the smallest size still written as a plain decimal and 1e16 the first to take an
  // exponent. The sign of -0.0 is kept, and the padded exponent of 1e-05 is shortened.
  const Number numbers[] = {
      {0.5, "0.5"},   {2.0, "2.0"},         {-0.0, "-0.0"},     {1e-5, "1e-5"},
      {1e16, "1e16"}, {1.5e300, "1.5e300"}, {0.0001, "0.0001"}, {123456.75, "123456.75"}};
  for (const Number& n : numbers) {
    // The release text is the value of the group after the variable's name, whatever its code.
    const auto file = test::BinaryFile()
                          .text(0, "SECTION")
                          .text(2, "HEADER")
                          .text(9, "$ACADVER")
                          .real(40, n.value)
                          .text(0, "ENDSEC")
                          .text(0, "EOF");
    const auto drawing = read(file.bytes());
    ASSERT_TRUE(drawing.ok());
    EXPECT_EQ(drawing->version, n.text);
  }
}

}  // namespace
}  // namespace kavrin_io_dxf
