/*
 * Covers the three checked text types, codes, versions and UTC times, and the containers built on
 * codes. Plain strings go through from_text first, which either holds the text unchanged or
 * returns a refusal quoting it. The JSON tests then run the same rules by two routes, straight
 * from text and from an already parsed value, whose errors differ in that only the first carries a
 * position. Capability manifests come out sorted with one entry per code, while lists of codes
 * keep their order and duplicates.
 */
#include "kavrin_model/contract/text_types.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract {
namespace {

// Every accepted text is held unchanged; every refused one is quoted after the refusal.
template <class T>
void expect_form(std::string_view refusal, const std::vector<std::string>& accepted,
                 const std::vector<std::string>& refused) {
  for (const std::string& text : accepted) {
    auto value = T::from_text(text);
    ASSERT_TRUE(value.ok()) << text << ": " << value.error();
    EXPECT_EQ(value->text(), text);
  }
  for (const std::string& text : refused) {
    auto value = T::from_text(text);
    ASSERT_FALSE(value.ok()) << text;
    EXPECT_EQ(value.error(), std::string(refusal) + "\"" + text + "\"");
  }
}

TEST(TextTypes, Codes) {
  // Builds 1001 segments in 5001 characters, to show that neither length nor segment count has an
  // upper limit here.
  std::string long_code = "a";
  for (int i = 0; i < 1000; ++i) long_code += ".b1_c";
  // A digit or underscore may end a segment but not begin one, so "a.b_" passes while "a._b" and
  // "a.1b" fail. The last refused text ends in a non-ASCII letter, whose bytes lie outside a to z.
  expect_form<Code>("not a code: ",
                    {"a.b", "format.pdf.recognition", "x.y_1.z9", "a.b_", long_code},
                    {"", "a", ".a.b", "a.b.", "a..b", "..", ".", "A.b", "a.B", "a.1b", "a._b",
                     "_a.b", "1a.b", "a-b.c", "a.b-c", "a.b c", " a.b", "a.\xc3\xa9"});
}

TEST(TextTypes, Versions) {
  // Parts are digit runs and are not turned into numbers, so leading zeros and a 21-digit part
  // pass. Exactly three parts are needed, and no prefix or suffix is allowed.
  expect_form<Version>("not a version: ",
                       {"0.1.0", "1.0.0", "10.20.30", "01.002.3", "123456789012345678901.0.0"},
                       {"", "1", "1.2", "1.2.3.4", "1..3", "1.2.", ".1.2", "v1.2.3", "1.2.3-beta",
                        "1.2.3+build", " 1.2.3", "1.2a.3", "+1.2.3", "..."});
}

TEST(TextTypes, UtcTimes) {
  // Only the shape is checked, not the calendar: month 13, day 40 and 25:61:61 pass, as does other
  // text before the final Z. The last refused text has a one-digit second and is 19 characters
  // long, one short of the minimum.
  expect_form<UtcTime>("not a UTC timestamp: ",
                       {"2024-05-01T12:00:00Z", "2024-05-01T12:00:00.123456Z",
                        "2024-13-40T25:61:61Z", "2024-05-01T12:00:00 anything Z"},
                       {"", "Z", "2024-05-01T12:00:00", "2024-05-01 12:00:00Z",
                        "2024-05-01t12:00:00Z", "2024-05-01T12:00:00z", "2024-05-01T12:00:00+02:00",
                        "2024-05-0aT12:00:00Z", "2024/05/01T12:00:00Z", "2024-05-01T12-00:00Z",
                        "2024-05-01T12:00:0Z"});
}

TEST(TextTypes, RefusalQuotesEscapes) {
  // The quoted text is escaped, so a quote, backslash, newline, tab or NUL in the input stays
  // visible and the message stays on one line.
  EXPECT_EQ(Code::from_text("a\"b\\c\nd").error(), R"(not a code: "a\"b\\c\nd")");
  EXPECT_EQ(Version::from_text("1.2.\t").error(), R"(not a version: "1.2.\t")");
  // The length is passed because a string built from the bare literal would end at the NUL and be
  // empty.
  EXPECT_EQ(UtcTime::from_text(std::string("\0", 1)).error(), R"(not a UTC timestamp: "\0")");
}

TEST(TextTypes, CodesCompareAsBytes) {
  // Calling value() without a check is fine as long as the literals below are valid codes.
  const auto code = [](const char* text) { return Code::from_text(text).value(); };
  EXPECT_EQ(code("a.b"), code("a.b"));
  EXPECT_NE(code("a.b"), code("a.c"));
  // "." < digits < "_" < letters; a proper prefix first.
  const std::vector<Code> ascending = {code("a.b"), code("a.b.c"), code("a.b1"), code("a.b_c"),
                                       code("a.ba"), code("format.dwg.read"),
                                       code("format.dxf.read")};
  // Neighbours are compared both ways, so less-than and greater-than must agree on the order.
  for (std::size_t i = 1; i < ascending.size(); ++i) {
    EXPECT_LT(ascending[i - 1], ascending[i]) << ascending[i].text();
    EXPECT_GT(ascending[i], ascending[i - 1]) << ascending[i].text();
  }
}

// What reading `text` gives, written back as compact text, or the reader's error; from the text
// and from its parsed value.
template <class T>
std::string via_text(std::string_view text) {
  auto r = json::from_text<T>(text);
  return r.ok() ? json::to_text(*r) : r.error().display();
}
template <class T>
std::string via_value(std::string_view text) {
  // A syntax error gets its own prefix, so it can't be mistaken for a refusal by the type under
  // test.
  auto value = json::parse(text);
  if (!value.ok()) return "unparsable: " + value.error().display();
  auto r = json::from_value<T>(*value);
  return r.ok() ? json::to_text(*r) : r.error().display();
}

// The check runs on the decoded string, so an escaped "a" is accepted and written back plainly. A
// refused string is reported after the blanks that follow it, hence column 7 for a five-character
// string and two spaces, while a wrong type such as the number 1 is reported where the value ends.
TEST(TextTypes, JsonReadsCheckedStrings) {
  EXPECT_EQ(via_text<Version>(R"("01.002.3")"), R"("01.002.3")");
  EXPECT_EQ(via_value<Version>(R"("01.002.3")"), R"("01.002.3")");
  EXPECT_EQ(via_text<Code>(R"("\u0061.b")"), R"("a.b")");
  EXPECT_EQ(via_text<UtcTime>(R"( "2024-05-01T12:00:00Z" )"), R"("2024-05-01T12:00:00Z")");
  EXPECT_EQ(via_text<Code>(R"("A.b"  )"), R"(not a code: "A.b" at line 1 column 7)");
  EXPECT_EQ(via_value<Code>(R"("A.b")"), R"(not a code: "A.b")");
  EXPECT_EQ(via_text<Version>("1"), "invalid type: integer `1`, expected a string at line 1 column 1");
  EXPECT_EQ(via_value<UtcTime>("null"), "invalid type: null, expected a string");
}

TEST(CapabilityManifest, ReadsAndWritesSortedByCode) {
  // A repeated code is not an error: the later value replaces the earlier one, so true then false
  // leaves false. The written order is by code whatever the input order, which puts
  // "format.pdf.read" before "format.pdf.recognition" because "a" sorts before "c".
  struct Case {
    std::string text, written;
  } cases[] = {
      {R"({"format.pdf.read":true,"format.dxf.read":false})",
       R"({"format.dxf.read":false,"format.pdf.read":true})"},
      {R"({"format.dxf.read":true,"format.dxf.read":false})", R"({"format.dxf.read":false})"},
      {R"({"format.pdf.recognition":true,"format.pdf.read":true,"format.dxf.read":true,)"
       R"("format.dwg.read":true})",
       R"({"format.dwg.read":true,"format.dxf.read":true,"format.pdf.read":true,)"
       R"("format.pdf.recognition":true})"},
      {" { } ", "{}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(via_text<CapabilityManifest>(c.text), c.written) << c.text;
    EXPECT_EQ(via_value<CapabilityManifest>(c.text), c.written) << c.text;
    // Also writes through a json::Value, so both ways of writing must give the same order.
    std::string sorted;
    json::write_value(sorted, json::to_value(*json::from_text<CapabilityManifest>(c.text)));
    EXPECT_EQ(sorted, c.written) << c.text;
  }
}

TEST(CapabilityManifest, Refusals) {
  // Keys are checked like any other code, even after good entries: "a" has a single segment and
  // fails the whole manifest. Values must be real booleans; 1, "true" and null are not converted.
  struct Case {
    std::string text, from_text, from_value;
  } cases[] = {
      {R"({"a.b":1})", "invalid type: integer `1`, expected a boolean at line 1 column 8",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"a.b":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 13)",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"a.b":null})", "invalid type: null, expected a boolean at line 1 column 11",
       "invalid type: null, expected a boolean"},
      {"null", "invalid type: null, expected a map at line 1 column 4",
       "invalid type: null, expected a map"},
      {"[]", "invalid type: sequence, expected a map at line 1 column 0",
       "invalid type: sequence, expected a map"},
      {R"({"a.b":true, "a" : true})", R"(not a code: "a" at line 1 column 17)",
       R"(not a code: "a")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(via_text<CapabilityManifest>(c.text), c.from_text) << c.text;
    EXPECT_EQ(via_value<CapabilityManifest>(c.text), c.from_value) << c.text;
  }
}

TEST(CodeList, KeepsOrderAndDuplicates) {
  using Codes = std::vector<Code>;
  // These inputs are already compact, so the output must equal them exactly, with "b.a" still
  // first and still twice.
  for (const char* text : {R"(["b.a","a.b","b.a"])", "[]"}) {
    EXPECT_EQ(via_text<Codes>(text), text);
    EXPECT_EQ(via_value<Codes>(text), text);
  }
  // Reading stops at the first bad element: "y" is no code either, but the message names "x".
  EXPECT_EQ(via_text<Codes>(R"(["a.b", "x" , "y"])"), R"(not a code: "x" at line 1 column 12)");
  EXPECT_EQ(via_value<Codes>(R"(["a.b", "x", "y"])"), R"(not a code: "x")");
  EXPECT_EQ(via_text<Codes>("{}"), "invalid type: map, expected a sequence at line 1 column 0");
}

}  // namespace
}  // namespace kavrin_model::contract
