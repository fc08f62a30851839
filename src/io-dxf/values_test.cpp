#include "values.hpp"

#include <gtest/gtest.h>

namespace kavrin_io_dxf {
namespace {

TEST(ValueTexts, Reals) {
  const std::pair<std::string_view, std::optional<double>> cases[] = {
      {"1.5", 1.5},
      {" +2 ", 2.0},
      {"-0.25", -0.25},
      {"1e-400", 0.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"1e400", std::nullopt},
      {"inf", std::nullopt},
      {"NaN", std::nullopt},
      {"+-1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"\u00A02\u00A0", 2.0},  // Unicode white space
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_real(text), expected) << text;
}

TEST(ValueTexts, Integers) {
  const std::pair<std::string_view, std::optional<std::int32_t>> cases[] = {
      {"10", 10},
      {" +10\r", 10},
      {"-2147483648", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"1 0", std::nullopt},
      {"+", std::nullopt},
      {"4.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_int32(text), expected) << text;
}

}  // namespace
}  // namespace kavrin_io_dxf
