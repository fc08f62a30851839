/*
 * Holds CompactValue to the behaviour of Value: both are given the same inputs, and their JSON
 * text, parsed JSON form, comparisons, accessors and read errors must agree. The tests share
 * kValues, which is const and walked by index, so the number in a failure message is the position
 * of the case in that list. The first test covers construction, reading and comparison, the second
 * covers assignment over held and moved-from objects, and the last covers texts that neither type
 * reads.
 */
#include "kavrin_model/contract/compact_value.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/numbers.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin_model::contract {
namespace {

Value known(Scalar scalar) { return Value{Value::Known{std::move(scalar)}}; }

// Every state, numbers of every kind, a text too long for any inline room.
const std::vector<Value> kValues = {
    Value{},
    known(Scalar{true}),
    known(Scalar{2000.0}),
    known(Scalar{-0.0}),
    known(Scalar{std::numeric_limits<double>::quiet_NaN()}),
    known(Scalar{-std::numeric_limits<double>::infinity()}),
    known(Scalar{std::string()}),
    known(Scalar{std::string("CUT")}),
    known(Scalar{std::string(100, 'w')}),
    Value{Value::Unknown{}},
    Value{Value::Empty{}},
};

TEST(CompactValue, HoldsWritesAndComparesAsTheValue) {
  EXPECT_EQ(CompactValue().value(), Value{});
  for (std::size_t i = 0; i < kValues.size(); ++i) {
    const Value& value = kValues[i];
    const CompactValue held(value);
    Value copy = value;
    // The move is made from a copy because kValues is const and its elements are needed again in
    // later rounds.
    const CompactValue moved(std::move(copy));
    for (const CompactValue* c : {&held, &moved}) {
      EXPECT_EQ(json::to_text(*c), json::to_text(value)) << i;
      EXPECT_EQ(json::to_pretty_text(*c), json::to_pretty_text(value)) << i;
      EXPECT_EQ(json::to_value(*c), json::to_value(value)) << i;
      std::vector<double> numbers, expected;
      json::for_each_f64(*c, [&](double v) { numbers.push_back(v); });
      json::for_each_f64(value, [&](double v) { expected.push_back(v); });
      // Only the counts are compared: a list that holds a NaN never equals another list, not even
      // one with the same contents.
      EXPECT_EQ(numbers.size(), expected.size()) << i;
    }
    // Read back as the value is: a number that is not finite is written as null, which no
    // value reads.
    const auto read = json::from_text<CompactValue>(json::to_text(value));
    const auto read_value = json::from_text<Value>(json::to_text(value));
    // Stops the test when just one side reads, because the next line looks at read alone and then
    // dereferences both results.
    ASSERT_EQ(read.ok(), read_value.ok()) << i;
    if (read.ok()) EXPECT_EQ(json::to_text(*read), json::to_text(*read_value)) << i;
    for (std::size_t j = 0; j < kValues.size(); ++j) {
      const bool equal = kValues[j] == value;  // a NaN equals nothing, -0.0 equals 0.0
      EXPECT_EQ(CompactValue(kValues[j]) == held, equal) << j << " vs " << i;
      EXPECT_EQ(held == kValues[j], equal) << i << " vs " << j;
    }
    const std::string* text = held.text();
    const double* number = held.number();
    const auto* scalar = std::get_if<Value::Known>(&value.variant);
    EXPECT_EQ(held.known(), scalar != nullptr) << i;
    EXPECT_EQ(held.unknown(), std::holds_alternative<Value::Unknown>(value.variant)) << i;
    EXPECT_EQ(held.empty(), std::holds_alternative<Value::Empty>(value.variant)) << i;
    // A null scalar short-circuits the condition, so the unknown and empty cases never dereference
    // it.
    EXPECT_EQ(text != nullptr, scalar && std::holds_alternative<std::string>(scalar->value.variant));
    EXPECT_EQ(number != nullptr, scalar && std::holds_alternative<double>(scalar->value.variant));
  }
}

TEST(CompactValue, AssignedOverEveryOtherValue) {
  const std::vector<CompactValue> made(kValues.begin(), kValues.end());
  for (std::size_t i = 0; i < made.size(); ++i) {
    for (std::size_t j = 0; j < made.size(); ++j) {
      // A fresh copy for each pair, because the move below leaves an element of held moved from.
      std::vector<CompactValue> held = made;
      held[j] = made[i];
      EXPECT_EQ(json::to_text(held[j]), json::to_text(kValues[i])) << i << " over " << j;
      held[i] = std::move(held[j]);  // over itself when i == j
      EXPECT_EQ(json::to_text(held[i]), json::to_text(kValues[i])) << i << " over " << j;
      // When i and j differ, held[j] has just been moved from, so this also checks that such an
      // object can take a new value, here straight from a Value.
      held[j] = kValues[i];
      EXPECT_EQ(json::to_text(held[j]), json::to_text(kValues[i])) << i << " over " << j;
    }
    // Overwriting the copies must leave their source as it was, including the text of 100
    // characters.
    EXPECT_EQ(json::to_text(made[i]), json::to_text(kValues[i]));
  }
}

TEST(CompactValue, RefusesWhatTheValueRefuses) {
  for (const char* text : {R"({"state":"known"})", R"({"state":"lost"})", R"({"value":1.0})",
                           R"([1])", R"("known")"}) {
    const auto compact = json::from_text<CompactValue>(text);
    const auto value = json::from_text<Value>(text);
    // Both failures are asserted first, since error() is read from both results below.
    ASSERT_FALSE(compact.ok()) << text;
    ASSERT_FALSE(value.ok()) << text;
    EXPECT_EQ(compact.error().display(), value.error().display()) << text;
  }
}

}  // namespace
}  // namespace kavrin_model::contract
