/*
 * Pins how ManualMatch is read and written, alone and as the list that manual_matches_from_text
 * returns. Single records pass through the shared helpers, which try the text reader and the value
 * reader on the same input. The list test calls the function itself and compares the error's
 * display text, position included.
 */
#include "kavrin_model/contract/manual_match.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// Both members are optional, so even an empty object is a valid record. An empty string is a name
// of its own and does not turn into null, and the leading space in " x" is kept.
TEST(ManualMatch, AbsentAndNullReadAlike) {
  const ManualMatch only_a{"x.dxf", std::nullopt};
  const std::string written = R"({"a":"x.dxf","b":null})";
  expect_reads_as(R"({"a":"x.dxf"})", only_a, written);
  expect_reads_as(R"({"b":null,"a":"x.dxf"})", only_a, written);
  expect_reads_as(R"(["x.dxf",null])", only_a, written);
  expect_reads_as(R"(["x.dxf","y.dxf"])", ManualMatch{"x.dxf", "y.dxf"},
                  R"({"a":"x.dxf","b":"y.dxf"})");
  expect_reads_as(R"({"a":null,"b":""})", ManualMatch{std::nullopt, ""}, R"({"a":null,"b":""})");
  expect_reads_as("{}", ManualMatch{}, R"({"a":null,"b":null})");
  expect_reads_as(R"({"a":" x"})", ManualMatch{" x", std::nullopt}, R"({"a":" x","b":null})");
}

// The object form may leave b out, but the array form may not: it needs exactly two elements, with
// null standing for an absent name.
TEST(ManualMatch, Refusals) {
  expect_refusals<ManualMatch>({
      {R"(["x.dxf"])",
       "invalid length 1, expected struct ManualMatch with 2 elements at line 1 column 9",
       "invalid length 1, expected struct ManualMatch with 2 elements"},
      {R"({"a":1})", "invalid type: integer `1`, expected a string at line 1 column 6",
       "invalid type: integer `1`, expected a string"},
      {R"({"b":true})", "invalid type: boolean `true`, expected a string at line 1 column 9",
       "invalid type: boolean `true`, expected a string"},
      {R"({"A":"x"})", "unknown field `A`, expected `a` or `b` at line 1 column 4",
       "unknown field `A`, expected `a` or `b`"},
      {R"("x.dxf")",
       R"(invalid type: string "x.dxf", expected struct ManualMatch at line 1 column 7)",
       R"(invalid type: string "x.dxf", expected struct ManualMatch)"},
      {R"(["x",null,null])", "trailing characters at line 1 column 11",
       "invalid length 3, expected fewer elements in array"},
  });
  // Raised at the second key, which ends in column 12, before its value is read.
  EXPECT_EQ(testing::text_error<ManualMatch>(R"({"a":"x","a":"y"})"),
            "duplicate field `a` at line 1 column 12");
}

TEST(ManualMatch, DecisionsFile) {
  // Two decisions for one file stay, in their order.
  auto read = manual_matches_from_text(R"([{"a":"x"},{"a":"x","b":"y"}])");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (std::vector<ManualMatch>{{"x", std::nullopt}, {"x", "y"}}));
  EXPECT_EQ(json::to_text(*read), R"([{"a":"x","b":null},{"a":"x","b":"y"}])");
  struct Case {
    std::string text, error;
  } cases[] = {
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {R"({"a":"x"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([{"a":"x"},"y"])",
       "invalid type: string \"y\", expected struct ManualMatch at line 1 column 14"},
      {"[]x", "trailing characters at line 1 column 3"},
  };
  for (const Case& c : cases) {
    auto refused = manual_matches_from_text(c.text);
    ASSERT_FALSE(refused.ok()) << c.text;
    EXPECT_EQ(refused.error().display(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace kavrin_model::contract
