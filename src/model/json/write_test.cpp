#include "kavrin_model/json/write.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/shortest.hpp"

namespace kavrin_model::json {
namespace {

std::string f64(double v) {
  std::string out;
  write_f64(out, v);
  return out;
}

TEST(Write, NumberForm) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {90, "90.0"},
      {1, "1.0"},
      {2500, "2500.0"},
      {12.5, "12.5"},
      {0.001, "0.001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e16, "1.5e+16"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-12.5, "-12.5"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(f64(c.value), c.text) << c.text;
}

TEST(Write, NumberFormReadsBack) {
  for (double v : {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, 123.456e-10, 9007199254740993.0,
                   -2.5e-5, 1e21}) {
    auto back = from_text<double>(f64(v));
    ASSERT_TRUE(back.ok()) << f64(v);
    EXPECT_EQ(*back, v) << f64(v);
  }
}

TEST(Write, StringEscapes) {
  std::string out;
  write_string(out, std::string("q\"b\\t\tu\x1f/\x7f\xC3\xA9\b\f\n\r\0", 17));
  EXPECT_EQ(out, "\"q\\\"b\\\\t\\tu\\u001f/\x7f\xC3\xA9\\b\\f\\n\\r\\u0000\"");
}

// Each byte that is escaped, and some that are not, at every place of texts longer than a word,
// against the escaping rule byte by byte.
TEST(Write, StringEscapesAtEveryPlace) {
  const auto escaped = [](std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '"' || c == '\\') out += std::string("\\") + ch;
      else if (c >= 0x20) out += ch;
      else if (c == '\n') out += "\\n";
      else if (c == '\t') out += "\\t";
      else if (c == '\b') out += "\\b";
      else if (c == '\f') out += "\\f";
      else if (c == '\r') out += "\\r";
      else out += "\\u00" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
    return out + "\"";
  };
  for (const unsigned char c : {0x00, 0x01, 0x0a, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x5b, 0x5c, 0x5d,
                                0x7f, 0x80, 0xa2, 0xdc, 0xff}) {
    for (std::size_t size : {1, 7, 8, 9, 16, 17, 25}) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = static_cast<char>(c);
        if (at + 1 < size) text[size - 1] = static_cast<char>(0xc3);  // a byte above 0x7f after it
        std::string out = "x";
        write_string(out, text);
        EXPECT_EQ(out, "x" + escaped(text)) << int(c) << " at " << at << " of " << size;
      }
    }
  }
  std::string out;
  write_string(out, "");
  EXPECT_EQ(out, "\"\"");
}

// Whole numbers up to 10^16, of every length and at the edge of exact integers, are their own
// digits and ".0", as the standard library's shortest fixed form gives them.
TEST(Write, WholeNumbersAreTheirDigits) {
  std::vector<double> wholes = {1, 9, 10, 99, 100, 1000, 123456789, 9007199254740991.0,
                                9007199254740992.0, 9007199254740994.0, 1e15, 9999999999999998.0};
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    wholes.push_back(static_cast<double>(random() >> (11 + i % 53)));
  }
  for (double whole : wholes) {
    for (double v : {whole, -whole}) {
      if (v == 0) continue;
      char reference[64];
      char* end = std::to_chars(reference, reference + 64, v, std::chars_format::fixed).ptr;
      EXPECT_EQ(f64(v), std::string(reference, end) + ".0") << std::hexfloat << v;
    }
  }
}

// Numbers that come again, after others that take their place or beside them, are written as
// write_f64 writes them: wholes, fractions, long texts that are not kept, zeros of both signs.
TEST(Write, RecentNumbersAreWrittenAsEveryNumber) {
  std::vector<double> values = {0.0, -0.0, 1.0 / 3, -1.0 / 3, 5e-324, -1.7976931348623157e308,
                                std::nan(""), std::numeric_limits<double>::infinity(), 2828.42712474619,
                                -0.000012345678901234567, 1e21, 12.5, 4e15, -9007199254740993.0};
  std::mt19937_64 random(3);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<double>(random() % 5000) / 7);
  RecentNumbers numbers;
  for (int round = 0; round < 3; ++round) {
    for (double v : values) {
      std::string out = "x";
      numbers.write(out, v);
      EXPECT_EQ(out, "x" + f64(v)) << std::hexfloat << v;
    }
  }
}

TEST(Write, DisplayFormNeverUsesAnExponent) {
  EXPECT_EQ(display_f64(100), "100.0");
  EXPECT_EQ(display_f64(2.5), "2.5");
  EXPECT_EQ(display_f64(1e-7), "0.0000001");
  EXPECT_EQ(display_f64(1e21), "1000000000000000000000.0");
  EXPECT_EQ(display_f64(-0.0), "-0.0");
}

// The shortest digits of the value's own width, laid out without exponent or ".0".
TEST(Write, PlainShortestForm) {
  const std::pair<double, const char*> doubles[] = {
      {100, "100"}, {2.5, "2.5"}, {1e-7, "0.0000001"}, {-0.0, "-0"},
      {1e23, "100000000000000000000000"}, {-12.345679, "-12.345679"}, {0.1 + 0.2, "0.30000000000000004"},
      {3, "3"}, {-5, "-5"}, {1e15, "1000000000000000"}, {0.035 * 100, "3.5000000000000004"},
      {123456789012345680000.0, "123456789012345680000"}};
  for (auto [value, text] : doubles) {
    std::string out;
    write_plain(out, value);
    EXPECT_EQ(out, text);
  }
  std::string tiny;
  write_plain(tiny, std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(tiny.size(), 2 + 323 + 1u);  // "0.", the zeros, "5"
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"}, {123456789.0f, "123456790"}, {340.15747f, "340.15747"}, {-0.0f, "-0"}};
  for (auto [value, text] : floats) {
    std::string out;
    write_plain(out, value);
    EXPECT_EQ(out, text);
  }
}

// Floats around the page and drawing range, where exact integer bounds find the digits: every
// 4099th one from 2^-11 to 2^21 of both signs, against the standard library's shortest digits
// laid out plainly, and the edges of that range, powers of two and long fractions.
TEST(Write, PlainFloatsMatchTheStandardDigits) {
  auto expected = [](float v) {
    char text[64];
    const std::string sci(text, std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific).ptr);
    const std::size_t mark = sci.find('e');
    const int exponent = std::stoi(sci.substr(mark + 1));
    std::string digits;
    for (char c : sci.substr(0, mark)) {
      if (c != '.') digits += c;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());
    std::string plain = exponent < 0        ? "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits
                        : exponent + 1 < n ? digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1)
                                           : digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
    return (std::signbit(v) ? "-" : "") + plain;
  };
  std::vector<float> values = {0.0009765625f, 0.00097656244f, 1048576.0f, 1048575.94f, 1048576.1f,
                               0.5f, 1.0f, 2.0f, 1024.0f, 42.0f, 800.89f, 553.276f, 1.0f / 3,
                               0.0011111111f, 999999.94f, 0.0078431377f, 9.999999f, 99.99999f};
  for (std::uint32_t bits = 0x3A000000; bits < 0x4A000000; bits += 4099) values.push_back(std::bit_cast<float>(bits));
  for (const float magnitude : values) {
    for (const float v : {magnitude, -magnitude}) {
      std::string out;
      write_plain(out, v);
      char text[kPlainLength];
      const std::string into(text, write_plain(text, v));
      EXPECT_EQ(out, expected(v)) << std::bit_cast<std::uint32_t>(v);
      EXPECT_EQ(into, out);
    }
  }
}

// Every digit count a double's shortest digits can have (1 to 17), with the point before, in
// and after them, in the plain, display and number forms, against the standard library's text.
TEST(Write, DigitsLaidOutAtEveryCountAndPoint) {
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53: from here to_chars writes every digit
  const std::string digits = "12345678901234567";    // a leading 1: the neighbours take 17 digits
  for (std::size_t n = 1; n <= 17; ++n) {
    for (int e = -8; e <= 22; ++e) {
      const double decimal =
          std::strtod((digits.substr(0, n) + "e" + std::to_string(e - static_cast<int>(n) + 1)).c_str(), nullptr);
      for (const double v : {decimal, std::nextafter(decimal, 0.0), std::nextafter(decimal, 1e300)}) {
        char fixed[400], scientific[64];
        const std::string plain(fixed, std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed).ptr);
        const std::string sci(
            scientific, std::to_chars(scientific, scientific + sizeof scientific, v, std::chars_format::scientific).ptr);
        const std::size_t mark = sci.find('e');
        const int exponent = std::stoi(sci.substr(mark + 1));
        const std::string with_point = plain.find('.') == std::string::npos ? plain + ".0" : plain;
        std::string out;
        write_plain(out, v);
        if (v < kExactWhole) {
          EXPECT_EQ(out, plain) << sci;
          EXPECT_EQ(display_f64(v), with_point) << sci;
        }
        out.clear();
        write_f64(out, v);
        if (exponent < -5 || exponent > 15) {
          EXPECT_EQ(out, sci.substr(0, mark + 2) + std::to_string(std::abs(exponent))) << sci;
        } else if (v < kExactWhole) {
          EXPECT_EQ(out, with_point) << sci;
        }
      }
    }
  }
}

// The digits of our own shortest-decimal search against the standard library's, on the values
// where such searches go wrong: both ends of every binary exponent, subnormals, integers near
// 2^53, short decimals and their neighbours, and random bit patterns.
TEST(Write, ShortestDigitsMatchTheStandardLibrary) {
  auto expect_same = [](double value) {
    char reference[64];
    char* end = std::to_chars(reference, reference + 64, value, std::chars_format::scientific).ptr;
    const detail::Decimal decimal = detail::shortest_decimal(value);
    const std::string digits = std::to_string(decimal.digits);
    std::string ours = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
    const int exponent = decimal.exponent + static_cast<int>(digits.size()) - 1;
    ours += exponent < 0 ? "e-" : "e+";
    ours += (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent));
    EXPECT_EQ(ours, std::string(reference, end)) << std::hexfloat << value;
  };
  constexpr double kMax = std::numeric_limits<double>::max();
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, kMax), power * 1.5})
      if (v > 0 && v <= kMax) expect_same(v);
  }
  for (double v : {kMax, std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                   std::nextafter(std::numeric_limits<double>::min(), 0.0), 9007199254740991.0,
                   9007199254740993.0, 1e23, 5e-324, 2.2250738585072014e-308, 0.1, 0.3})
    expect_same(v);
  for (int e = -320; e <= 300; e += 7) {
    for (int m = 1; m <= 999; m += 37) {
      const double v = std::strtod((std::to_string(m) + "e" + std::to_string(e)).c_str(), nullptr);
      for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, kMax)})
        if (w > 0) expect_same(w);
    }
  }
  // Values of up to eight decimals, as drawings hold them, and their neighbours: below 10^9 those
  // of up to six decimals take a shortcut, which must give the same digits, also at its size
  // limit and where a whole value or one decimal fewer is within reach.
  std::mt19937_64 random(19);
  constexpr double kTens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  for (int i = 0; i < 300000; ++i) {
    const double v = static_cast<double>(random() % 2000000000000000ull) / kTens[i % 9];
    for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, kMax)})
      if (w > 0) expect_same(w);
  }
  for (double v : {1e9, 999999999.999999, 999999999.9999995, 0.000001, 0.0000005, 0.0000015, 2.9999999999999996,
                   123.456, 1.000001, 0.1 + 0.2})
    for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, kMax)}) expect_same(w);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFull);
    if (v > 0) expect_same(v);
  }
}

// A float is written as the double its shortest digits name would be: the same text, whatever
// the value, as reading the digits back and writing the double.
TEST(Write, FloatNumberFormIsTheDoubleOfItsDigits) {
  const auto through_double = [](float v) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    double wide = 0;
    std::from_chars(digits, end, wide);
    return f64(std::isfinite(v) ? wide : static_cast<double>(v));
  };
  const auto f32 = [](float v) {
    std::string out;
    write_f32(out, v);
    return out;
  };
  EXPECT_EQ(f32(0.1f), "0.1");
  EXPECT_EQ(f32(90.0f), "90.0");
  EXPECT_EQ(f32(27.336f), "27.336");
  EXPECT_EQ(f32(1e16f), "1e+16");
  EXPECT_EQ(f32(-0.0f), "-0.0");
  EXPECT_EQ(f32(std::nanf("")), "null");
  std::vector<float> values = {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(), 16777217.0f, 1e15f, 1e-5f, 1e-6f,
                               std::numeric_limits<float>::infinity()};
  std::mt19937 bits(31);
  for (int k = 0; k < 200'000; ++k) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits())));
  for (int k = -20'000; k <= 20'000; ++k) values.push_back(static_cast<float>(k) / 100);  // drawing coordinates
  // Around the sizes from which whole values, tenths and hundredths take the general search.
  for (float edge : {16777216.0f, 2097152.0f, 262144.0f, 1048576.0f, 131072.0f}) {
    float v = edge;
    for (int k = 0; k < 2'000; ++k) v = std::nextafter(v, 0.0f);
    for (int k = 0; k < 4'000; ++k, v = std::nextafter(v, 1e30f)) values.push_back(v);
    for (int k = -500; k <= 500; ++k) values.push_back(edge + static_cast<float>(k) / 4);
  }
  for (float v : values) ASSERT_EQ(f32(v), through_double(v)) << std::bit_cast<std::uint32_t>(v);
}

}  // namespace
}  // namespace kavrin_model::json
