/*
 * Checks the codec by sending small records and enumerations along two routes: from_text reads a
 * type straight from the text, while parse followed by from_value goes through a parsed value.
 * Successful reads are compared by content and failures mostly by their exact message, so a change
 * of wording or column breaks these tests. The routes agree on what they accept in the shared
 * cases, but differ in which fault they report first and in whether it has a position.
 */
#include "kavrin_model/json/codec.hpp"

#include <gtest/gtest.h>

#include <array>

namespace kavrin_model::json {
namespace {

enum class Side { A, B };
// The names follow the order of the enumerators, so "b" reads as Side::B.
constexpr auto json_names(Side) { return std::array<std::string_view, 2>{"a", "b"}; }

struct One {
  std::uint32_t a = 0;
  static constexpr std::string_view json_name = "One";
  static constexpr auto json_fields() { return std::tuple{field("a", &One::a)}; }
  bool operator==(const One&) const = default;
};

struct Two {
  std::string a;
  std::optional<double> b;
  static constexpr std::string_view json_name = "Two";
  // The order here matters beyond writing: it also gives the positions of the array form, so
  // ["r",2.5] fills a and then b.
  static constexpr auto json_fields() { return std::tuple{field("a", &Two::a), field("b", &Two::b)}; }
  bool operator==(const Two&) const = default;
};

struct Override {
  Side side = Side::A;
  std::string file;
  std::optional<Side> unit;
  std::vector<Two> rows;
  static constexpr std::string_view json_name = "Override";
  static constexpr auto json_fields() {
    return std::tuple{field("side", &Override::side), field("file", &Override::file),
                      field("unit", &Override::unit), field("rows", &Override::rows)};
  }
  bool operator==(const Override&) const = default;
};

// Gives "ok" on success, so a text that should have failed shows up as a plain mismatch with the
// expected message.
template <class T>
std::string text_error(std::string_view text) {
  auto r = from_text<T>(text);
  return r.ok() ? "ok" : r.error().display();
}

// The "unparsable" prefix keeps a syntax fault found by parse apart from a fault that from_value
// finds in a well-formed value.
template <class T>
std::string value_error(std::string_view text) {
  auto v = parse(text);
  if (!v.ok()) return "unparsable: " + v.error().display();
  auto r = from_value<T>(*v);
  return r.ok() ? "ok" : r.error().display();
}

// A record of a format that may grow: unknown keys skipped, two members with defaults.
struct Lenient {
  std::string name;
  // Neither default is what an empty initializer would give (0 and no items), so a test can tell a
  // kept default from a cleared member.
  std::uint32_t depth = 7;
  std::vector<std::uint32_t> items{1};
  static constexpr std::string_view json_name = "Lenient";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{field("name", &Lenient::name), defaulted("depth", &Lenient::depth),
                      defaulted("items", &Lenient::items)};
  }
};

// The object form skips a nested unknown value whole, and the array form ends after the one
// required member; both must leave depth at 7 and items at {1}.
TEST(Codec, SkippedKeysAndDefaults) {
  for (const char* text : {R"({"extra": {"deep": [1, {"x": null}]}, "name": "a"})", R"(["a"])"}) {
    auto read = from_text<Lenient>(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error().message;
    EXPECT_EQ(read->depth, 7u);
    EXPECT_EQ(read->items, std::vector<std::uint32_t>{1});
    auto value = parse(text);
    ASSERT_TRUE(value.ok());
    auto held = from_value<Lenient>(*value);
    ASSERT_TRUE(held.ok()) << text;
    EXPECT_EQ(held->name, "a");
  }
  // Two of three elements: depth is taken from the array, and only items falls back to its
  // default.
  auto given = from_text<Lenient>(R"(["b", 2])");
  ASSERT_TRUE(given.ok());
  EXPECT_EQ(given->depth, 2u);
  EXPECT_EQ(given->items, std::vector<std::uint32_t>{1});
  for (const char* text : {R"({"name": "a", "depth": null})", R"({"depth": 1})", R"({"name": "a", "x": [1,})",
                           R"({"name": "a", "name": "b"})", R"(["a", 1, [], 4])", R"([])"})
    EXPECT_FALSE(from_text<Lenient>(text).ok()) << text;
  // Every other record still refuses an unknown key.
  EXPECT_FALSE(from_text<One>(R"({"a": 1, "extra": 2})").ok());
}

// The three texts mean the same record. Between them they cover keys out of order, an escaped dot
// in the file name, the single-key object form of an enumeration, records as arrays inside objects
// and the reverse, and an optional member that is either null or absent.
TEST(Codec, ReadsObjectAndArrayFormsAlike) {
  const Override expected{Side::B, "x.dxf", std::nullopt, {Two{"r", 2.5}, Two{"s", std::nullopt}}};
  for (const char* text : {
           R"({"side":"b","file":"x.dxf","unit":null,"rows":[{"a":"r","b":2.5},{"a":"s"}]})",
           R"({"rows":[["r",2.5],["s",null]],"file":"x\u002edxf","side":{"b":null}})",
           R"(["b","x.dxf",null,[{"b":2.5,"a":"r"},{"a":"s","b":null}]])",
       }) {
    auto text_read = from_text<Override>(text);
    ASSERT_TRUE(text_read.ok()) << text << ": " << text_read.error().display();
    EXPECT_EQ(*text_read, expected);
    auto value_read = from_value<Override>(*parse(text));
    ASSERT_TRUE(value_read.ok()) << text;
    EXPECT_EQ(*value_read, expected);
  }
}

// to_text follows json_fields, giving side, file, unit, rows, while to_value leads to sorted keys:
// file, rows, side, unit. An empty optional is written as null, and 90.0 keeps its fraction so
// that it reads back as floating point.
TEST(Codec, WritesCompactTextInDeclaredOrderAndValuesSorted) {
  const Override o{Side::B, "q\"", std::nullopt, {Two{"r", 90.0}}};
  EXPECT_EQ(to_text(o), R"({"side":"b","file":"q\"","unit":null,"rows":[{"a":"r","b":90.0}]})");
  std::string sorted;
  write_value(sorted, to_value(o));
  EXPECT_EQ(sorted, R"({"file":"q\"","rows":[{"a":"r","b":90.0}],"side":"b","unit":null})");
  auto back = from_text<Override>(to_text(o));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, o);
}

// The column depends on the fault. A bad key is reported at its closing quote, as in column 4 for
// "A", but a space after that quote counts too, which gives 14 in the first case. A missing member
// is noticed only at the closing bracket, and a sequence in place of a string is reported before
// its bracket is consumed.
TEST(Codec, RecordErrorsFromText) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"a":"s", "x" : 1})", "unknown field `x`, expected `a` or `b` at line 1 column 14"},
      {R"({"A":"b"})", "unknown field `A`, expected `a` or `b` at line 1 column 4"},
      {R"({"a":"s","a":"t"})", "duplicate field `a` at line 1 column 12"},
      {R"({"b":1.0})", "missing field `a` at line 1 column 9"},
      {R"(["s"])", "invalid length 1, expected struct Two with 2 elements at line 1 column 5"},
      {R"(["s",1,2])", "trailing characters at line 1 column 8"},
      {R"(["s",1,])", "trailing comma at line 1 column 8"},
      {R"(5)", "invalid type: integer `5`, expected struct Two at line 1 column 1"},
      {R"(null)", "invalid type: null, expected struct Two at line 1 column 4"},
      {R"("x")", "invalid type: string \"x\", expected struct Two at line 1 column 3"},
      {R"({"a":1})", "invalid type: integer `1`, expected a string at line 1 column 6"},
      {R"({"a":[1]})", "invalid type: sequence, expected a string at line 1 column 5"},
      {R"({"a":"s","b":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 16"},
      {R"({"a":"s","b":true})", "invalid type: boolean `true`, expected f64 at line 1 column 17"},
      {R"({"a":"s"} x)", "trailing characters at line 1 column 11"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<Two>(c.text), c.error) << c.text;
  // One, two and four known names each have their own wording: the bare name, "or" between two,
  // and "one of" before a longer list.
  EXPECT_EQ(text_error<One>(R"({"x":1})"), "unknown field `x`, expected `a` at line 1 column 4");
  EXPECT_EQ(text_error<Override>(R"({"sides":1})"),
            "unknown field `sides`, expected one of `side`, `file`, `unit`, `rows` at line 1 column 8");
  // Both side and unit are absent, but unit is optional, so only side is reported.
  EXPECT_EQ(text_error<Override>(R"({"file":"f","rows":[]})"),
            "missing field `side` at line 1 column 22");
}

// A negative or too large integer is an invalid value, anything else an invalid type. Floating
// point is judged by how the number is written, not by its worth: 1e2 is refused although it
// equals 100, and -0 counts as floating point.
TEST(Codec, UnsignedIntegerMessages) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {R"({"a":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 7"},
      {R"({"a":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 15"},
      {R"({"a":2.0})", "invalid type: floating point `2.0`, expected u32 at line 1 column 8"},
      {R"({"a":1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 8"},
      {R"({"a":-0})", "invalid type: floating point `-0.0`, expected u32 at line 1 column 7"},
      {R"({"a":"3"})", "invalid type: string \"3\", expected u32 at line 1 column 8"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_error<One>(c.text), c.error) << c.text;
  // The largest u32 is still accepted; one more fails in the cases above.
  EXPECT_EQ(*from_text<One>(R"({"a":4294967295})"), One{4294967295u});
  EXPECT_EQ(value_error<One>(R"({"a":-1})"), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(value_error<One>(R"({"a":2.0})"), "invalid type: floating point `2.0`, expected u32");
}

// An enumeration is a bare name or an object with that name as its single key and null as its
// value. The routes differ for other shapes: for 1 the text reader reports a syntax fault, while
// the parsed value names the type it found. With two keys, the text reader stops at the comma in
// column 10, and the parsed value sees a map of the wrong size.
TEST(Codec, EnumerationForms) {
  EXPECT_EQ(*from_text<Side>(R"("b")"), Side::B);
  EXPECT_EQ(*from_text<Side>(R"( { "b" : null } )"), Side::B);
  struct Case {
    std::string text, from_text, from_value;
  } cases[] = {
      {R"("c")", "unknown variant `c`, expected `a` or `b` at line 1 column 3",
       "unknown variant `c`, expected `a` or `b`"},
      {R"("B")", "unknown variant `B`, expected `a` or `b` at line 1 column 3",
       "unknown variant `B`, expected `a` or `b`"},
      {R"({"b":1})", "invalid type: integer `1`, expected unit at line 1 column 6",
       "invalid type: integer `1`, expected unit"},
      {R"({"c":1})", "unknown variant `c`, expected `a` or `b` at line 1 column 4",
       "unknown variant `c`, expected `a` or `b`"},
      {R"(1)", "expected value at line 1 column 1", "invalid type: integer `1`, expected string or map"},
      {R"(null)", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {R"({"a":null,"b":null})", "expected value at line 1 column 10",
       "invalid value: map, expected map with a single key"},
      {R"({})", "invalid value: map, expected map with a single key at line 1 column 2",
       "invalid value: map, expected map with a single key"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_error<Side>(c.text), c.from_text) << c.text;
    EXPECT_EQ(value_error<Side>(c.text), c.from_value) << c.text;
  }
}

TEST(Codec, ParsedValuesReportInKeyOrderWithoutPosition) {
  // Text reports the first fault in document order, a parsed value the first in key order.
  const char* both = R"({"z":1,"c":2})";
  // In the text z comes first; among the sorted keys of the parsed value, c does.
  EXPECT_EQ(text_error<Two>(both), "unknown field `z`, expected `a` or `b` at line 1 column 4");
  EXPECT_EQ(value_error<Two>(both), "unknown field `c`, expected `a` or `b`");
  // A repeated key was resolved when the text was parsed: the last value stands.
  auto repeated = from_value<Two>(*parse(R"({"a":"s","a":"t"})"));
  ASSERT_TRUE(repeated.ok());
  EXPECT_EQ(repeated->a, "t");
  // The whole length is known here, so the message counts 3 elements; the text route stops at the
  // surplus element with "trailing characters".
  EXPECT_EQ(value_error<Two>(R"(["s",1,2])"), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(value_error<Two>(R"(["s"])"), "invalid length 1, expected struct Two with 2 elements");
  EXPECT_EQ(value_error<Two>(R"({"b":1})"), "missing field `a`");
  EXPECT_EQ(value_error<Two>(R"([1])"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(value_error<Two>(R"({"a":{}})"), "invalid type: map, expected a string");
}

// Unlike a record, a map accepts a repeated key and keeps the last value, so y ends as false. Keys
// are written in sorted order whatever the order read. A wrong opening bracket is reported at
// column 0, before any byte is consumed.
TEST(Codec, ListsAndMaps) {
  using Map = std::map<std::string, bool>;
  auto m = from_text<Map>(R"({"y":true,"x":false,"y":false})");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(to_text(*m), R"({"x":false,"y":false})");
  EXPECT_EQ(text_error<Map>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
  EXPECT_EQ(text_error<Map>(R"({"x":1})"), "invalid type: integer `1`, expected a boolean at line 1 column 6");
  EXPECT_EQ(text_error<std::vector<Side>>("{}"), "invalid type: map, expected a sequence at line 1 column 0");
  EXPECT_EQ(text_error<std::vector<Side>>(R"(["a", "c" , "b"])"),
            "unknown variant `c`, expected `a` or `b` at line 1 column 10");
  EXPECT_EQ(to_text(std::vector<Side>{}), "[]");
  EXPECT_EQ(to_text(Map{}), "{}");
}

struct Listed {
  std::string name;
  std::vector<std::string> tags{"first"};
  static constexpr std::string_view json_name = "Listed";
  static constexpr auto json_fields() {
    return std::tuple{field("name", &Listed::name), defaulted("tags", &Listed::tags)};
  }
};

// An absent member keeps {"first"}, whereas an empty list that is given replaces it; null is
// neither and fails. The last check shows that a default on tags does not make name optional.
TEST(Codec, DefaultedMembersMayBeAbsentButNotNull) {
  auto absent = from_text<Listed>(R"({"name":"x"})");
  ASSERT_TRUE(absent.ok());
  EXPECT_EQ(absent->tags, std::vector<std::string>{"first"});
  auto given = from_value<Listed>(*parse(R"({"name":"x","tags":[]})"));
  ASSERT_TRUE(given.ok());
  EXPECT_TRUE(given->tags.empty());
  EXPECT_FALSE(from_text<Listed>(R"({"name":"x","tags":null})").ok());
  auto short_array = from_text<Listed>(R"(["x"])");  // a defaulted member may end the array form
  ASSERT_TRUE(short_array.ok());
  EXPECT_EQ(short_array->tags, std::vector<std::string>{"first"});
  EXPECT_FALSE(from_text<Listed>(R"({"tags":[]})").ok());
}

}  // namespace
}  // namespace kavrin_model::json
