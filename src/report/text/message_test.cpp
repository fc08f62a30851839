/*
 * Checks number formatting, plural categories, the placeholder syntax and the catalogue lookup.
 * The number tests call number directly, the placeholder tests give literal texts to a Parser,
 * often through the format helper, and the last test alone reads the catalogues through message.
 * Larger sets of cases are tables walked by a loop, several of which print the input on a mismatch
 * so that the failing row can be found.
 */
#include "kavrin_report/text/message.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using kavrin_report::text::message;
using kavrin_report::text::number;
using kavrin_report::text::Params;
using kavrin_report::text::Parser;
using kavrin_report::text::TextError;

const std::string nnbsp = "\u202F";
const std::string nbsp = "\u00A0";

// Ties are judged on the value the double really holds. 0.125 is exact in binary and goes up to
// 0.13, while 1.005 and 2.675 are stored just below the tie and go down to 1.00, written 1, and
// 2.67.
TEST(Number, RoundsHalfUpOnTheExactBinaryExpansion) {
  struct Case {
    const char* locale;
    int decimals;
    double value;
    std::string written;
  };
  // Decimals are clamped to 0 through 40, so -2 acts as 0 and 60 prints 40 digits. A negative that
  // rounds to zero loses its sign, as -0.00004 does at 4 decimals.
  const Case cases[] = {
      {"en", 3, 1234567.8915, "1,234,567.891"},
      {"en", 3, 0.0005, "0.001"},
      {"de", 4, -0.00004, "0"},
      {"en", 0, 2.5, "3"},
      {"en", 2, 0.125, "0.13"},
      {"en", 2, 1.005, "1"},
      {"en", 2, 2.675, "2.67"},
      {"en", 2, 9999.995, "10,000"},  // stored as 9999.99500000000080...
      {"en", 2, 999.996, "1,000"},
      {"en", 0, 99.5, "100"},
      {"en", 3, -0.0, "0"},
      {"pl", 3, -0.0, "0"},
      {"en", 3, -2.5, "-2.5"},
      {"en", 3, -0.0004, "0"},
      {"en", 3, 1e21, "1,000,000,000,000,000,000,000"},
      {"en", 40, 5e-324, "0"},
      {"en", 60, 0.1, "0.1000000000000000055511151231257827021182"},
      {"en", -2, 7.6, "8"},
      {"en", 3, 1e308, "100,000,000,000,000,001,097"},  // checked by prefix below
  };
  for (const Case& c : cases) {
    const std::string got = number(c.locale, c.decimals, c.value);
    if (c.value == 1e308) {
      EXPECT_EQ(got.substr(0, c.written.size()), c.written);
      EXPECT_EQ(got.size(), 309u + 102u);  // 309 digits, a comma before every group after the first
    } else {
      EXPECT_EQ(got, c.written) << c.locale << " " << c.decimals << " " << c.value;
    }
  }
}

TEST(Number, SeparatorsAndGroupingThresholdsOfEachLanguage) {
  // Four integer digits are grouped in en, de and fr but not in it, es and pl, whose threshold is
  // five.
  const std::pair<const char*, std::string> small[] = {
      {"en", "1,234.5"}, {"de", "1.234,5"}, {"fr", "1" + nnbsp + "234,5"},
      {"it", "1234,5"},  {"es", "1234,5"},  {"pl", "1234,5"},
  };
  for (const auto& [locale, written] : small) EXPECT_EQ(number(locale, 3, 1234.5), written);
  // The unknown code xx is written in the English form.
  const std::pair<const char*, std::string> large[] = {
      {"en", "12,345"}, {"fr", "12" + nnbsp + "345"}, {"it", "12.345"},
      {"es", "12.345"}, {"pl", "12" + nbsp + "345"},  {"xx", "12,345"},
  };
  for (const auto& [locale, written] : large) EXPECT_EQ(number(locale, 3, 12345), written);
  EXPECT_EQ(number("fr", 3, 1234), "1" + nnbsp + "234");
  EXPECT_EQ(number("de", 3, -1234567.25), "-1.234.567,25");
}

TEST(Number, ValuesThatAreNotFiniteAreNamed) {
  EXPECT_EQ(number("de", 3, std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(number("de", 3, -std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(number("pl", 3, std::nan("")), "NaN");
}

// Runs a literal text through a Parser, without the catalogues. A failure becomes a string
// starting with "error", so one comparison covers both outcomes and shows the cause.
std::string format(const char* locale, std::string_view text, const Params& params) {
  Parser parser(locale, params);
  auto formatted = parser.run(text);
  return formatted.ok() ? formatted->text : "error " + formatted.error().display();
}

TEST(Plural, CategoriesOfEachLanguage) {
  const std::string_view positions = "{count, plural, one {# position} other {# positions}}";
  EXPECT_EQ(format("en", positions, {{"count", 1}}), "1 position");
  EXPECT_EQ(format("en", positions, {{"count", 1.5}}), "1.5 positions");
  EXPECT_EQ(format("en", positions, {{"count", 0}}), "0 positions");
  // French chooses by the whole part of the magnitude: 0 gives 0, and 1.5 and -1.5 both give 1, so
  // all three take the "one" branch.
  EXPECT_EQ(format("fr", positions, {{"count", 0}}), "0 position");
  EXPECT_EQ(format("fr", positions, {{"count", 1.5}}), "1,5 position");
  EXPECT_EQ(format("fr", positions, {{"count", -1.5}}), "-1,5 position");

  const std::string_view four = "{n, plural, one {one} few {few} many {many} other {other}}";
  // The last two digits matter as well as the last: 22 and 104 are few, but 12 and 112 are many.
  // Fractions and negatives fall to other, so -1 is not one.
  const std::pair<double, const char*> polish[] = {
      {1, "one"},  {3, "few"},   {5, "many"},   {22, "few"},   {1.5, "other"}, {0, "many"},
      {12, "many"}, {112, "many"}, {104, "few"}, {-1, "other"}, {-2, "other"},
  };
  for (const auto& [n, category] : polish) EXPECT_EQ(format("pl", four, {{"n", n}}), category) << n;
  // Whole nonzero multiples of a million are many in French, Italian and Spanish. Half a unit more
  // makes 1e6 + 0.5 other, and in English 1e6 stays other.
  const std::tuple<const char*, double, const char*> millions[] = {
      {"fr", 1e6, "many"}, {"fr", 2e6, "many"}, {"fr", 1, "one"},   {"fr", 1.9, "one"},
      {"it", 1e6, "many"}, {"it", 0, "other"},  {"es", 3e6, "many"}, {"es", 1e6 + 0.5, "other"},
      {"en", 1e6, "other"}, {"de", 1, "one"},
  };
  for (const auto& [locale, n, category] : millions) {
    EXPECT_EQ(format(locale, four, {{"n", n}}), category) << locale << " " << n;
  }
}

TEST(Plural, OperandsBeyondTheLargestIntegerAreSafe) {
  using kavrin_report::text::Plural;
  using kavrin_report::text::plural_category;
  const double inf = std::numeric_limits<double>::infinity();
  // 2^64 and more count as the largest unsigned 64-bit integer, 18446744073709551615.
  EXPECT_EQ(plural_category(5, 18446744073709551616.0), Plural::Many);
  EXPECT_EQ(plural_category(5, 1e300), Plural::Many);
  EXPECT_EQ(plural_category(5, inf), Plural::Many);
  EXPECT_EQ(plural_category(2, -inf), Plural::Other);
  // The capped integer leaves 551615 when divided by a million, so 1e30 is other in French
  // although 1e6 is many.
  EXPECT_EQ(plural_category(2, 1e30), Plural::Other);
  EXPECT_EQ(plural_category(0, std::nan("")), Plural::Other);
  EXPECT_EQ(plural_category(5, std::nan("")), Plural::Other);
}

TEST(Message, FormatsPlaceholdersAndCopiesEverythingElse) {
  // The first of two parameters named n is used, but the last of two "one" branches. In nested
  // plurals each # prints the number of its own plural, so the inner one gives 1 and the outer 2.
  // Selectors such as =1 and zero are read without error yet match no category here, so "other" is
  // used.
  const std::tuple<std::string_view, Params, std::string> cases[] = {
      {"a # b } c", {}, "a # b } c"},
      {"{n, number} = {n}", {{"n", 2.5}}, "2.5 = 2.5"},
      {"{ n }/{n,number}/{\u00A0n\u3000, number }", {{"n", 1}}, "1/1/1"},
      {"{n}", {{"n", "x"}}, "x"},
      // Argument values are never read as message syntax.
      {"[{n}]", {{"n", "a{b}#1.dxf"}}, "[a{b}#1.dxf]"},
      {"{n}{n}", {{"n", "first"}, {"n", "second"}}, "firstfirst"},
      {"{count, plural, one {# {entity} element} other {# {entity} elements}}",
       {{"count", 3}, {"entity", "SPLINE"}},
       "3 SPLINE elements"},
      {"{a, plural, other {{b, plural, one {# b of} other {# bs of}} # a}}",
       {{"a", 2}, {"b", 1}},
       "1 b of 2 a"},
      {"{n, plural,\t one\n{x} other {y} one {z}}", {{"n", 1}}, "z"},
      {"{n, plural, =1 {x} zero {z} other {y}}", {{"n", 1}}, "y"},
      {"Größe: {n} mm", {{"n", 1234.5678}}, "Größe: 1,234.568 mm"},
      {"", {}, ""},
  };
  for (const auto& [text, params, written] : cases) {
    EXPECT_EQ(format("en", text, params), written) << text;
  }
}

TEST(Message, ErrorsCarryTheNameOrTheTextAtFault) {
  // A syntax error carries the text of the level being read: an unclosed branch reports only what
  // follows its opening brace, such as "y" or the empty text, while a fault in the plural's own
  // list reports the text that holds the placeholder.
  const std::tuple<std::string_view, Params, TextError> cases[] = {
      {"{n, number}", {{"n", "text"}}, TextError::missing("n")},
      {"{n}", {}, TextError::missing("n")},
      {"{n, plural, one {x}}", {}, TextError::missing("n")},
      {"abc {n", {{"n", 1}}, TextError::syntax("abc {n")},
      {"abc {n, number", {{"n", 1}}, TextError::syntax("abc {n, number")},
      {"{n, select, a {x} other {y}}", {{"n", 2}}, TextError::syntax("{n, select, a {x} other {y}}")},
      {"{n, select, a {x} other {y}}", {{"n", "a"}}, TextError::missing("n")},
      {"{n, number, integer}", {{"n", 2}}, TextError::syntax("{n, number, integer}")},
      {"{n, plural}", {{"n", 2}}, TextError::syntax("{n, plural}")},
      {"{n, plural, one {x}}", {{"n", 2}}, TextError::syntax("{n, plural, one {x}}")},
      {"{n, plural, one {{m}} other {y}}", {{"n", 2}}, TextError::missing("m")},
      {"{n, plural, other {y} one}", {{"n", 2}}, TextError::syntax("{n, plural, other {y} one}")},
      {"{n, plural, other {y", {{"n", 2}}, TextError::syntax("y")},
      {"{n, plural, other {", {{"n", 2}}, TextError::syntax("")},
      {"{n, plural, other {a {b", {{"n", 2}}, TextError::syntax("a {b")},
      {"{n, plural, other {y} ", {{"n", 2}}, TextError::syntax("{n, plural, other {y} ")},
  };
  for (const auto& [text, params, error] : cases) {
    Parser parser("en", params);
    auto formatted = parser.run(text);
    ASSERT_FALSE(formatted.ok()) << text;
    EXPECT_EQ(formatted.error(), error) << text << " gave " << formatted.error().display();
  }
}

TEST(Message, NestingIsBounded) {
  std::string deep;
  // Each level opens two braces, the placeholder's and the branch's, which is why }} closes it.
  for (int i = 0; i < 40; ++i) deep += "{n, plural, other {";
  deep += "#";
  for (int i = 0; i < 40; ++i) deep += "}}";
  const Params one{{"n", 1}};
  Parser parser("en", one);
  auto formatted = parser.run(deep);
  ASSERT_FALSE(formatted.ok());
  EXPECT_EQ(formatted.error().kind, TextError::Kind::Syntax);
  // The text of the level that reached the limit.
  EXPECT_EQ(formatted.error().text, deep.substr(32 * std::string("{n, plural, other {").size()));

  // Exactly 32 levels still pass, and the innermost # carries the 7 out through all of them.
  std::string allowed;
  for (int i = 0; i < 32; ++i) allowed += "{n, plural, other {";
  allowed += "#";
  for (int i = 0; i < 32; ++i) allowed += "}}";
  EXPECT_EQ(format("en", allowed, {{"n", 7}}), "7");
}

TEST(Message, LooksUpTheKeyWithEnglishAsFallback) {
  // de-AT resolves to German, which decides both the text and the grouping dot in 1.234.
  auto title = message("de-AT", "report.page", {{"page", 1234}, {"pages", 2000}});
  ASSERT_TRUE(title.ok());
  EXPECT_EQ(*title, "Seite 1.234 von 2.000");
  auto missing = message("de", "report.no_such_key");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), TextError::no_message("report.no_such_key"));
  EXPECT_EQ(TextError::no_message("report.title").display(), "NoMessage(\"report.title\")");
  EXPECT_EQ(TextError::syntax("a \"b\"\\\n").display(), "Syntax(\"a \\\"b\\\"\\\\\\n\")");
  EXPECT_EQ(TextError::missing("n").display(), "MissingParameter(\"n\")");
}

}  // namespace
