/*
 * Checks where values from parse_buffered and from_buffered part from those of parse and
 * from_value: buffered objects keep order and repeats, and buffered enumerations and arrays follow
 * slightly different rules.
 */
#include "kavrin_model/json/union.hpp"

#include <gtest/gtest.h>

namespace kavrin_model::json {
namespace {

enum class Side { A, B };
constexpr auto json_names(Side) { return std::array<std::string_view, 2>{"a", "b"}; }

TEST(Union, HeldValuesKeepDocumentOrderAndRepeatedKeys) {
  TextReader reader(R"({"b":1,"a":{"y":2,"x":3},"b":4})");
  auto held = reader.parse_buffered();
  ASSERT_TRUE(held.ok());
  std::string written;
  write_value(written, *held);
  EXPECT_EQ(written, R"({"b":1,"a":{"y":2,"x":3},"b":4})");
  const Object& object = *held->as_object();
  EXPECT_TRUE(object.document_order());
  EXPECT_EQ(object.size(), 3u);
  // Both `b` members are held and find answers the first, 1; the parsed object below keeps only
  // the last, 4.
  EXPECT_EQ(*object.find("b"), Value(Number::of_unsigned(1)));
  EXPECT_EQ(object.find("c"), nullptr);
  written.clear();
  write_value(written, *parse(R"({"b":1,"a":{"y":2,"x":3},"b":4})"));
  EXPECT_EQ(written, R"({"a":{"x":3,"y":2},"b":4})");
}

TEST(Union, HeldEnumerationsAlsoTakeAnEmptyObject) {
  const Value unit = *parse(R"({"b":{}})");
  EXPECT_EQ(*from_buffered<Side>(unit), Side::B);
  EXPECT_EQ(from_value<Side>(unit).error().display(), "invalid type: map, expected unit");
  const Value list = *parse(R"(["a",{"b":{}}])");
  EXPECT_EQ(*from_buffered<std::vector<Side>>(list), (std::vector<Side>{Side::A, Side::B}));
  using One = std::array<Side, 1>;
  // Two elements meet an array of one: the buffered message names both lengths, the other only the
  // length found.
  EXPECT_EQ(from_buffered<One>(list).error().display(),
            "invalid length 2, expected 1 element in sequence");
  EXPECT_EQ(from_value<One>(list).error().display(),
            "invalid length 2, expected fewer elements in array");
}

}  // namespace
}  // namespace kavrin_model::json
