// The short way for plain decimals gives MuPDF's own conversion bit for bit, errno included.
#include <gtest/gtest.h>

#include <mupdf/fitz.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

extern "C" float __real_fz_atof(const char* s);

namespace {

void expect_as_mupdf(const std::string& text) {
  errno = 7;
  const float want = __real_fz_atof(text.c_str());
  const int want_errno = errno;
  errno = 7;
  const float got = fz_atof(text.c_str());  // through the link's wrap
  EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << '"' << text << "\": " << want << " " << got;
  EXPECT_EQ(errno, want_errno) << text;
}

TEST(PlainReals, FormsAtAndAroundTheShortWay) {
  for (const char* text :
       {"", ".", "-", "-.", "--1", "1..2", "1.2.3", "+1", "1e5", "0x10", "inf", "nan", " 1", "1 ",
        "0", "-0", "-0.0", ".0", "0.", "5.", "-.5", "0.1", "0.3", "2.675", "1624.25", "-36.75",
        "16777215", "16777216", "16777217", "1677721.5", "1.6777216", "0.0000000001",
        "0.00000000001", "0000000000000000000000001.5", "99999999999999999999", "3.4028236e38",
        "340282366920938463463374607431768211456.5"}) {
    expect_as_mupdf(text);
  }
}

// Whole numbers below 2^24 and a little beyond, with 0 to 11 places, signs, leading zeros, a
// missing zero before the point and zeros after the last digit.
TEST(PlainReals, SampledDecimals) {
  std::mt19937_64 random(31);
  for (int i = 0; i < 300'000; ++i) {
    const auto n = static_cast<std::uint32_t>(random() % ((1u << 24) + 1000));
    const auto places = static_cast<std::size_t>(random() % 12);
    std::string digits = std::to_string(n);
    if (digits.size() <= places) digits.insert(0, places - digits.size() + (random() & 1), '0');
    if (places > 0) digits.insert(digits.size() - places, ".");
    digits.append(random() % 3, places > 0 ? '0' : ' ');
    if (digits.back() == ' ') digits = digits.substr(0, digits.find(' '));
    if (random() % 4 == 0) digits.insert(0, "-");
    expect_as_mupdf(digits);
  }
}

}  // namespace
