/*
 * Checks both text readers against tables of input and expected output, covering known codes,
 * unknown codes and codes cut off by the end of the text.
 */
#include "kavrin_io_dxf/text.hpp"

#include <gtest/gtest.h>

namespace kavrin_io_dxf::text {
namespace {

// In the last case "\C1;" vanishes, "\{" yields a real brace and "\S1;" leaves its one part
// without a slash.
TEST(TextCodes, MultiLineFormatCodes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"{\\fArial|b1|i0|c0|p34;Hole}\\P\\H0.5x;%%c10", "Hole\nØ10"},
      {"\\S1/2;", "1/2"},
      {"\\S1^2;", "1/2"},
      {"\\S1#2;", "1/2"},
      {"\\S1/2", "1/2"},
      {"a\\\\b", "a\\b"},
      {"\\{x\\}", "{x}"},
      {"{x", "x"},
      {"A\\~B", "A\u00A0B"},
      {"\\LUnder\\l", "Under"},
      {"\\N", "\\N"},
      {"\\M+C4E00", "\\M+C4E00"},
      {"end\\", "end\\"},
      {"ab\\W0.8", "ab"},
      {"one\\Xtwo", "one\ntwo"},
      {"\\C1;\\{\\S1;", "{1"},
  };
  for (const auto& [content, expected] : cases) EXPECT_EQ(mtext(content), expected) << content;
}

// "%%%%d" gives "%%d": the first three signs make one "%", and the "%d" left over is no code.
TEST(TextCodes, ControlCodes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"%%d45", "°45"},         {"%%P0.1", "±0.1"}, {"100%%%", "100%"},
      {"%%uUnder%%u", "Under"}, {"%%123", "%%123"}, {"50%%", "50%%"},
      {"%%C%%c", "ØØ"},         {"%%%%d", "%%d"},   {"%%\x05", "%%\x05"},
  };
  for (const auto& [content, expected] : cases) EXPECT_EQ(plain(content), expected) << content;
}

}  // namespace
}  // namespace kavrin_io_dxf::text
