/*
 * Checks the splitting of names, the order it leads to and the removal of drawing extensions, by
 * tables of inputs and expected results.
 */
#include "kavrin_engine/positions/names.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kavrin_engine {
namespace {

TEST(Natural, Elements) {
  // The two longest numbers below the maximum's neighbour share one key: one is cut to the limit,
  // the other is exactly the limit.
  const std::pair<std::string, NaturalKey> cases[] = {
      {"part12b3", {{"part", 12}, {"b", 3}, {"", 0}}},
      {"abc", {{"abc", 0}}},
      {"", {{"", 0}}},
      {"7x", {{"", 7}, {"x", 0}}},
      {"a007", {{"a", 7}, {"", 0}}},
      {"n99999999999999999999999", {{"n", UINT64_MAX}, {"", 0}}},
      {"n18446744073709551615", {{"n", UINT64_MAX}, {"", 0}}},
      {"n18446744073709551614", {{"n", UINT64_MAX - 1}, {"", 0}}},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(natural(text), key) << text;
  // Leading zeros vanish in the value, so such names tie and a stable sort keeps their order.
  EXPECT_EQ(natural("a007"), natural("a7"));
}

TEST(Natural, Order) {
  std::vector<std::string> names = {"P10", "p1", "P2", "P1", "P", "P1a", "", "10", "9", "Q"};
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& x, const std::string& y) { return natural(x) < natural(y); });
  // Text compares by case, which puts "p1" after "Q".
  EXPECT_EQ(names, (std::vector<std::string>{"", "9", "10", "P", "P1", "P1a", "P2", "P10", "Q", "p1"}));
}

TEST(FormatNeutral, DropsOnlyADrawingExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"part.dxf", "part"}, {"part.DWG", "part"}, {"a/b.DxF", "a/b"}, {".dxf", ""},
      {"dxf", "dxf"},       {"part.dxf.bak", "part.dxf.bak"},        {"part.step", "part.step"},
      {"partdxf", "partdxf"},
  };
  for (const auto& [name, neutral] : cases) EXPECT_EQ(format_neutral(name), neutral) << name;
}

}  // namespace
}  // namespace kavrin_engine
