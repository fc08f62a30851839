/*
 * Fixes how single values travel through JSON. A Scalar has no tag, and its kind follows from the
 * JSON value itself: boolean, number or string. Params maps names to scalars, and a Value adds a
 * state tag that says whether there is a scalar at all. The tests cover reading, writing and the
 * exact refusals, including the cases where the object and array forms of a Value differ.
 */
#include "kavrin_model/contract/values.hpp"

#include <cmath>

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// Shared by the tests below, since a bad scalar gives this same message inside Params and Value.
const std::string kNoScalar = "data did not match any variant of untagged enum Scalar";

TEST(Scalar, ReadsByKindWithoutTag) {
  expect_reads_as("true", Scalar{true}, "true");
  expect_reads_as("3", Scalar{3.0}, "3.0");
  // Negative zero equals zero in a comparison, so it is the written "-0.0" that shows the sign is
  // kept.
  expect_reads_as("-0", Scalar{-0.0}, "-0.0");
  expect_reads_as("2.5e0", Scalar{2.5}, "2.5");
  expect_reads_as(R"("3")", Scalar{std::string("3")}, R"("3")");
  // NaN and infinity have no JSON number and become null, which is refused when read as a Scalar.
  EXPECT_EQ(json::to_text(Scalar{std::nan("")}), "null");
  EXPECT_EQ(json::to_value(Scalar{INFINITY}), json::Value());
  expect_refusals<Scalar>({
      {"null", kNoScalar + " at line 1 column 4", kNoScalar},
      {"[1]", kNoScalar + " at line 1 column 3", kNoScalar},
      {R"( {"a":1} )", kNoScalar + " at line 1 column 9", kNoScalar},
  });
  // Broken syntax is reported as such and takes precedence over the message that no variant
  // matched.
  EXPECT_EQ(testing::text_error<Scalar>("[1,]"), "trailing comma at line 1 column 4");
  EXPECT_EQ(Scalar{false}.type_name(), "boolean");
  EXPECT_EQ(Scalar{1.0}.type_name(), "number");
  EXPECT_EQ(Scalar{std::string()}.type_name(), "string");
}

TEST(Scalar, ParamsKeepTheLastValueInByteOrder) {
  // The second "b" replaces the first, leaving 2. Order is by byte, so "B" (0x42) comes before "a"
  // (0x61).
  auto params = json::from_text<Params>(R"({"b":1,"a":"x","b":2,"B":true})");
  ASSERT_TRUE(params.ok());
  EXPECT_EQ(*params,
            (Params{{"B", Scalar{true}}, {"a", Scalar{std::string("x")}}, {"b", Scalar{2.0}}}));
  EXPECT_EQ(json::to_text(*params), R"({"B":true,"a":"x","b":2.0})");
  EXPECT_EQ(json::to_text(Params{}), "{}");
  expect_refusals<Params>({
      {"[]", "invalid type: sequence, expected a map at line 1 column 0",
       "invalid type: sequence, expected a map"},
      {R"({"a":null})", kNoScalar + " at line 1 column 9", kNoScalar},
  });
}

TEST(Value, ReadsTheStateTag) {
  const Value three{Value::Known{Scalar{3.0}}};
  // The tag may follow its content in an object, but in an array it comes first.
  expect_reads_as(R"({"value":3,"state":"known"})", three, R"({"state":"known","value":3.0})");
  expect_reads_as(R"(["known",3])", three, R"({"state":"known","value":3.0})");
  // In the object form an unknown state drops a value given with it; the array form ["unknown",1]
  // is refused below.
  expect_reads_as(R"({"state":"unknown","value":1})", Value{Value::Unknown{}},
                  R"({"state":"unknown"})");
  expect_reads_as(R"(["empty"])", Value{Value::Empty{}}, R"({"state":"empty"})");
  std::string sorted;
  json::write_value(sorted, json::to_value(Value{Value::Known{Scalar{true}}}));
  EXPECT_EQ(sorted, R"({"state":"known","value":true})");
}

TEST(Value, Refusals) {
  // A known state needs a value that is a valid scalar, so null is refused rather than read as
  // unknown. In the array form the length is counted without the tag: ["known"] has length 0 and
  // ["unknown",1] has length 1.
  expect_refusals<Value>({
      {R"({"state":"known"})", "missing field `value` at line 1 column 17",
       "missing field `value`"},
      {R"({"state":"known","value":null})", kNoScalar + " at line 1 column 30", kNoScalar},
      {R"({"state":"known","value":1,"unit":"mm"})",
       "unknown field `unit`, expected `value` at line 1 column 39",
       "unknown field `unit`, expected `value`"},
      {R"(["known"])",
       "invalid length 0, expected struct variant Value::Known with 1 element at line 1 column 9",
       "invalid length 0, expected struct variant Value::Known with 1 element"},
      {R"(["unknown",1])", "invalid length 1, expected 0 elements in sequence at line 1 column 13",
       "invalid length 1, expected 0 elements in sequence"},
      {R"({"state":"Known"})",
       "unknown variant `Known`, expected one of `known`, `unknown`, `empty` at line 1 column 16",
       "unknown variant `Known`, expected one of `known`, `unknown`, `empty`"},
      {R"({"value":1})", "missing field `state` at line 1 column 11", "missing field `state`"},
      {"null", "invalid type: null, expected internally tagged enum Value at line 1 column 4",
       "invalid type: null, expected internally tagged enum Value"},
  });
}

}  // namespace
}  // namespace kavrin_model::contract
