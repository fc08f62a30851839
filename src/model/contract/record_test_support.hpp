#pragma once
// Shared by the record tests: the outcome of reading a text, from text and as a parsed value.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kavrin_model/json/codec.hpp"

namespace kavrin_model::contract::testing {

// `text` with the first `from` replaced by `to`; a test failure when `from` is not there.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no " << from;
  else text.replace(at, from.size(), to);
  return text;
}

// "ok", or the error's display text.
template <class T>
std::string text_error(std::string_view text) {
  auto r = json::from_text<T>(text);
  return r.ok() ? "ok" : r.error().display();
}

template <class T>
std::string value_error(std::string_view text) {
  auto v = json::parse(text);
  if (!v.ok()) return "unparsable: " + v.error().display();
  auto r = json::from_value<T>(*v);
  return r.ok() ? "ok" : r.error().display();
}

// Reads `text` both ways, expects `expected`, and expects the compact text `written` back.
template <class T>
void expect_reads_as(std::string_view text, const T& expected, std::string_view written) {
  auto from_text = json::from_text<T>(text);
  ASSERT_TRUE(from_text.ok()) << text << ": " << from_text.error().display();
  EXPECT_EQ(*from_text, expected) << text;
  auto parsed = json::parse(text);
  ASSERT_TRUE(parsed.ok()) << text;
  auto from_value = json::from_value<T>(*parsed);
  ASSERT_TRUE(from_value.ok()) << text << ": " << from_value.error().display();
  EXPECT_EQ(*from_value, expected) << text;
  EXPECT_EQ(json::to_text(expected), written) << text;
}

// A refusal: the text reader's message with its position, the value reader's without.
struct Refusal {
  std::string text, from_text, from_value;
};

template <class T>
void expect_refusals(std::initializer_list<Refusal> cases) {
  for (const Refusal& c : cases) {
    EXPECT_EQ(text_error<T>(c.text), c.from_text) << c.text;
    EXPECT_EQ(value_error<T>(c.text), c.from_value) << c.text;
  }
}

}  // namespace kavrin_model::contract::testing
