#include "kavrin_model/utf8.hpp"

#include <gtest/gtest.h>

namespace kavrin_model {
namespace {

// A bad sequence is found wherever it stands, also past runs of ASCII read eight bytes at once.
TEST(Utf8, ValidityIsJudgedAtEveryPosition) {
  const std::string bad[] = {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "\xF5\x80\x80\x80", "\xE2\x82", "\xFF"};
  const std::string good[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
  for (std::size_t before = 0; before <= 17; ++before) {
    for (std::size_t after : {std::size_t{0}, std::size_t{9}}) {
      const std::string ascii_before(before, 'a'), ascii_after(after, 'z');
      for (const std::string& b : bad) {
        EXPECT_FALSE(valid_utf8(ascii_before + b + ascii_after)) << before << " " << after;
      }
      for (const std::string& g : good) {
        EXPECT_TRUE(valid_utf8(ascii_before + g + ascii_after)) << before << " " << after;
      }
    }
  }
  EXPECT_TRUE(valid_utf8(""));
  EXPECT_TRUE(valid_utf8(std::string(1000, 'x')));
}

}  // namespace
}  // namespace kavrin_model
