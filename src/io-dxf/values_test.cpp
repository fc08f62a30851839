#include "values.hpp"

#include <gtest/gtest.h>

#include <string>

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

// The end of a value and the bytes before it that decoding looks at, wherever the stop stands
// against the sixteen-byte steps: bytes after the stop never count, and a value without a stop
// runs to the end.
TEST(ValueTexts, ScanToTheStop) {
  for (const std::size_t length : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 32u, 40u}) {
    for (const char stop : {'\n', '\0'}) {
      for (const char odd : {'\\', '^', '\xe9', 'a'}) {
        for (std::size_t at = 0; at <= length; ++at) {
          std::string value(length, 'x');
          if (at < length) value[at] = odd;
          for (const bool stopped : {true, false}) {
            std::string input = value + (stopped ? std::string(1, stop) : "");
            for (int k = 0; k < 16; ++k) input += "\\^\xe9";
            const char* end = input.data() + (stopped ? input.size() : length);
            const ValueScan scan = stop == '\n' ? scan_value<'\n'>(input.data(), end)
                                                : scan_value<'\0'>(input.data(), end);
            EXPECT_EQ(scan.stop, input.data() + length) << length << ' ' << at;
            EXPECT_EQ(scan.bytes.found, classify(value).found) << length << ' ' << at;
            EXPECT_EQ(scan.bytes.found != 0, at < length && odd != 'a') << length << ' ' << at;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kavrin_io_dxf
