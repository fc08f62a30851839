#include "values.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace kavrin_io_dxf {
namespace {

std::optional<double> parse_real(std::string_view text) {
  double value;
  return read_real(text, value) ? std::optional<double>(value) : std::nullopt;
}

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

// Decimals of every shape around the common one (up to seventeen digits, the point anywhere or
// absent, leading zeros, a sign) read to the nearest double, bit for bit.
TEST(ValueTexts, DecimalsReadToTheNearestDouble) {
  std::mt19937_64 random(16);
  for (int k = 0; k < 20000; ++k) {
    const std::size_t count = 1 + random() % 17;
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::size_t point = random() % (count + 2);  // count + 1: none
    for (std::size_t i = 0; i < count; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + (random() % 3 == 0 ? 0 : random() % 10));
    }
    if (point == count) text += '.';
    double expected = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    const std::optional<double> read = parse_real(text);
    ASSERT_TRUE(read) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected)) << text;
  }
  // Sixteen digits beyond 2^53, where dividing their nearest double would round twice.
  const std::pair<std::string_view, double> beyond[] = {
      {"90.39856167596325", 90.39856167596325}, {"988084914218.9019", 988084914218.9019},
      {"9.065583532520021", 9.065583532520021}, {"9134657377.888397", 9134657377.888397}};
  for (const auto& [text, expected] : beyond) EXPECT_EQ(parse_real(text), expected) << text;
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
