/*
 * Checks the JSON text reader from both sides: what it accepts, and the exact message and position
 * it gives for what it refuses. The helpers turn an outcome into a string, "ok" or the displayed
 * error, so one comparison covers success and failure. The later tests run the same text through
 * several routes (parsing, skipping, reading numbers one by one or as a list, copying or viewing
 * strings) and demand the same values and errors from each. A change to one route therefore has to
 * be matched in the others.
 */
#include "kavrin_model/json/text_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::json {
namespace {

std::string error_of(std::string_view text) {
  auto value = parse(text);
  return value.ok() ? "ok" : value.error().display();
}

// Lines and columns count from 1, and a fault is placed at the byte that could not be accepted: in
// `{"a" 1}` that is the `1`, column 6. When the text simply ends, the column is that of the last
// byte, so three spaces give 3 and an empty text gives 0. A number out of range is also placed at
// its last byte, column 5 for `1e400`.
TEST(TextReader, SyntaxFaultsAndTheirPositions) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"1 \n\n  x", "trailing characters at line 3 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"+1", "expected value at line 1 column 1"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"{\"a\":1 \"b\"", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"NaN", "expected value at line 1 column 1"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{} // c", "trailing characters at line 1 column 4"},
      {"\"a\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xE2\x82\"", "invalid unicode code point at line 1 column 2"},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the streamed text tells which case
  // failed.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

// Range limits are one-sided: `1e-400` is accepted although it is too small for a double, while
// `1e400` is refused above. Whole numbers just outside the 64-bit ranges are accepted too;
// NumbersKeepTheirClass shows that they become floats.
TEST(TextReader, AcceptsWhatTheGrammarAllows) {
  for (const char* text : {"0", "-0", "1e-400", " {\"a\" : [ 1 , 2.5e3 , true , null ] }\n\r\t",
                           "\"\\ud83d\\ude00 \\/ \\b\"", "\"\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80\"",
                           "18446744073709551616", "-9223372036854775809"}) {
    EXPECT_EQ(error_of(text), "ok") << text;
  }
}

// Skipping a value checks it as strictly as parsing: the same error at the same place.
TEST(TextReader, SkipRefusesWhatParseRefuses) {
  // Gives the same kind of string as error_of, but by way of skip_value, so the two can be
  // compared directly.
  const auto skipped = [](std::string_view text) -> std::string {
    TextReader reader(text);
    auto skip = reader.skip_value();
    if (!skip.ok()) return skip.error().display();
    // skip_value stops after one value, so finish is what notices the second number in `1 2`.
    auto end = reader.finish();
    return end.ok() ? "ok" : end.error().display();
  };
  for (const char* text : {"", "1 2", "01", "1e400", "{\"a\" 1}", "{\"a\":1,}", "[1 2]", "[,1]",
                           "nul", "\"a\\x\"", "\"\\ud800x\"", "\"a\xFF\"", "{\"a\":[1,{\"b\":tru}]}",
                           " {\"a\" : [ 1 , 2.5e3 , true , null, \"\\u00e9\" ] }\n", "-0"}) {
    EXPECT_EQ(skipped(text), error_of(text)) << text;
  }
  // Skipping has to obey the nesting limit as well, and stop at the same bracket as parsing.
  EXPECT_EQ(skipped(std::string(128, '[')), error_of(std::string(128, '[')));
}

// 127 open containers are allowed and the 128th is refused at its own opening bracket, column 128.
// Arrays and objects draw on the same budget.
TEST(TextReader, NestingBudget) {
  EXPECT_EQ(error_of(std::string(127, '[') + std::string(127, ']')), "ok");
  EXPECT_EQ(error_of(std::string(128, '[')), "recursion limit exceeded at line 1 column 128");
  // An object as the 128th level after 127 arrays fails just as a further array would. The closing
  // brackets never matter, since the error comes before them.
  EXPECT_EQ(error_of(std::string(127, '[') + "{" + std::string(127, ']')),
            "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  objects += "1" + std::string(127, '}');
  EXPECT_EQ(error_of(objects), "ok");
}

// A whole number without a minus sign is Unsigned while it fits 64 bits, and a negative one is
// Signed down to INT64_MIN. One step past either limit turns it into a float, as does a point or
// an exponent, even where the value is whole: `2.0` and `1e2` are floats.
TEST(TextReader, NumbersKeepTheirClass) {
  struct Case {
    const char* text;
    Number number;
  } cases[] = {
      {"0", Number::of_unsigned(0)},
      {"18446744073709551615", Number::of_unsigned(UINT64_MAX)},
      {"18446744073709551616", Number::of_float(18446744073709551616.0)},
      {"-1", Number::of_signed(-1)},
      {"-9223372036854775808", Number::of_signed(INT64_MIN)},
      {"-9223372036854775809", Number::of_float(-9223372036854775809.0)},
      {"-0", Number::of_float(-0.0)},
      {"2.0", Number::of_float(2.0)},
      {"1e2", Number::of_float(100.0)},
      {"1e-400", Number::of_float(0.0)},
      {"0.1", Number::of_float(0.1)},
      {"2.2250738585072011e-308", Number::of_float(2.2250738585072011e-308)},
  };
  for (const Case& c : cases) {
    auto value = parse(c.text);
    // ASSERT leaves the test here on a failed parse, before the next line dereferences the result.
    ASSERT_TRUE(value.ok()) << c.text;
    EXPECT_EQ(*value->as_number(), c.number) << c.text;
  }
  // -0.0 compares equal to 0.0, so the sign needs a check of its own. It is also why `-0` is a
  // float: an integer could not hold it.
  EXPECT_TRUE(std::signbit(parse("-0")->as_number()->f));
}

// A list read element by element with read_number (the values as as_f64 gives them) or, with
// `quick`, read_f64; or the error; then what follows the list.
std::string elementwise(std::string_view text, std::vector<double>& out, bool quick = false) {
  TextReader reader(text);
  if (auto entered = reader.enter_array(); !entered.ok()) return entered.error().display();
  // `first` is true for the opening call only, which tells next_element that no comma is due yet.
  // Its answer is false once the list has ended.
  for (bool first = true;; first = false) {
    auto more = reader.next_element(first);
    if (!more.ok()) return more.error().display();
    if (!*more) break;
    if (quick) {
      auto n = reader.read_f64("a number");
      if (!n.ok()) return n.error().display();
      out.push_back(*n);
      continue;
    }
    // An error returns with the earlier elements still in `out`, which same_reading relies on to
    // compare refused lists too.
    auto n = reader.read_number("a number");
    if (!n.ok()) return n.error().display();
    out.push_back(n->as_f64());
  }
  auto end = reader.finish();
  return end.ok() ? "ok" : end.error().display();
}

std::string at_once(std::string_view text, std::vector<double>& out) {
  TextReader reader(text);
  // One call replaces the whole enter_array, next_element and read loop of elementwise; finish
  // then checks what follows in the same way.
  if (auto read = reader.read_f64s(out, "a number"); !read.ok()) return read.error().display();
  auto end = reader.finish();
  return end.ok() ? "ok" : end.error().display();
}

// read_f64s and element-wise read_f64 both as read_number element by element.
void same_reading(std::string_view text) {
  std::vector<double> one, all, quick;
  // Reading through read_number sets the expected outcome; the two faster routes are measured
  // against it.
  const std::string expected = elementwise(text, one);
  EXPECT_EQ(at_once(text, all), expected) << text;
  EXPECT_EQ(elementwise(text, quick, true), expected) << text;
  // The sizes must agree for refused texts as well: `[1.5x]` or `[1,2` has to leave the same
  // elements behind on each route. ASSERT also keeps the indexing below in range; it leaves only
  // this function, so the caller goes on to its next text.
  ASSERT_EQ(all.size(), one.size()) << text;
  ASSERT_EQ(quick.size(), one.size()) << text;
  for (std::size_t i = 0; i < one.size(); ++i) {
    // Comparing bits tells -0.0 from 0.0, which == would not, and shows a rounding difference in
    // the last place.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(all[i]), std::bit_cast<std::uint64_t>(one[i]))
        << text << " element " << i;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick[i]), std::bit_cast<std::uint64_t>(one[i]))
        << text << " element " << i;
  }
}

TEST(TextReader, NumberListsReadAsElementByElement) {
  // The values gather around limits: 2^53 (9007199254740992), beyond which a double no longer
  // holds every whole number, the ends of the 64-bit integer ranges, and long runs of digits. The
  // rest are malformed lists that must fail alike on each route.
  for (const char* text : {
           "[]", "[ ]", "[0]", "[-0]", "[-0.0]", "[1, 2.5 ,\n-3.25\t]", "[0.1,0.2,0.30000000000000004]",
           "[9007199254740993.5]", "[9007199254740992.0]", "[0.00000000000000000000001]",
           "[1234567890123456789]", "[12345678901234567890]", "[-9223372036854775808]",
           "[-9223372036854775809]", "[18446744073709551616]", "[1.7976931348623157]",
           "[123456789.0123456789]", "[2.2250738585072011e-308]", "[1e2,1E-2,-1e+2]", "[1e400]",
           "[01]", "[1.]", "[.5]", "[-]", "[1,]", "[,1]", "[1 2]", "[1,\"a\"]", "[1,null]", "[[1]]",
           "[1,2", "[1,", "[", "[1.5x]", "[1]x",
           // runs of plain decimals broken by elements read the full way, and taken up again
           "[1.5,1e2,2.5]", "[1, 12345678901234567890 ,2.25,-0.5e1,3]", "[0.5 ,1E1 , 7,01]",
           "[2.5,1e2,]", "[2.5,1e2 3]",
       }) {
    same_reading(text);
  }
  std::vector<double> none;
  // The brace stands in column 2, but the expected position is column 1, the byte before it.
  EXPECT_EQ(at_once(" {}", none), "invalid type: map, expected a sequence at line 1 column 1");
  // The fixed seed makes each run build the same lists, so a failure can be repeated.
  std::mt19937_64 random(29);
  for (int round = 0; round < 2000; ++round) {
    std::string text = "[";
    for (int k = 0; k < 8; ++k) {
      if (k) text += random() % 4 == 0 ? " , " : ",";
      if (random() % 2) text += '-';
      // With the leading digit added below, a number gets 1 to 12 digits before the point and 0 to
      // 23 after it, up to 35 in all, far more than the 17 that identify a double.
      const int whole = static_cast<int>(random() % 12), fraction = static_cast<int>(random() % 24);
      // The leading digit is 1 to 9, because a leading zero followed by digits would be refused
      // like `01`.
      text += std::to_string(1 + random() % 9);
      for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
      // No point is written without digits after it, since `1.` is not a valid number.
      if (fraction) text += '.';
      for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
    }
    same_reading(text + "]");
  }
}

TEST(TextReader, ObjectsSortKeysAndKeepTheLastDuplicate) {
  auto value = parse(R"({"b":1,"a":2,"\u0062":3,"":4})");
  ASSERT_TRUE(value.ok());
  std::string out;
  write_value(out, *value);
  EXPECT_EQ(out, R"({"":4,"a":2,"b":3})");
}

TEST(TextReader, StringsResolveEscapes) {
  auto value = parse(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")");
  ASSERT_TRUE(value.ok());
  // The pair d83d, de00 joins into the single code point U+1F600, written as four UTF-8 bytes, not
  // as two separate three-byte halves.
  EXPECT_EQ(*value->as_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(TextReader, StringViewsReadAsStrings) {
  // Covers a plain string, one whose escapes make its value differ from the bytes in the text, an
  // empty one, a wrong type, a missing closing quote and a control character.
  for (std::string_view text : {R"( "plain")", R"("a\"b\u00e9")", R"("")", "1", R"("open)", "\"\x01\""}) {
    TextReader copying(text), viewing(text);
    auto copy = copying.read_string("a string");
    auto view = viewing.read_string_view("a string");
    ASSERT_EQ(view.ok(), copy.ok()) << text;
    if (copy.ok()) {
      EXPECT_EQ(*view, *copy) << text;
      // Both readers must stop at the same index, or whatever is read after the string would
      // depend on the method chosen.
      EXPECT_EQ(viewing.index(), copying.index()) << text;
    } else {
      EXPECT_EQ(view.error(), copy.error()) << text;
    }
  }
}

}  // namespace
}  // namespace kavrin_model::json
