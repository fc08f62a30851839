/*
 * Holds the layout of the usage text in place by cutting it at its line feeds and checking the
 * number of lines, the wording of selected ones and the indentation of each line after the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kavrin_cli/help.hpp"

namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each round resumes one past the line feed just found, so "a\n\nb" gives "a", "" and "b".
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    lines.emplace_back(text.substr(start, end - start));
  }
  // The rest is added even when it is empty, so a text ending in a line feed would count one line
  // more.
  lines.emplace_back(text.substr(start));
  return lines;
}

TEST(Usage, HasTwentyOneLinesWithoutFinalLineFeed) {
  const std::string_view text = kavrin::help::usage();
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(lines_of(text).size(), 21u);
}

TEST(Usage, LinesAreExact) {
  const std::vector<std::string> lines = lines_of(kavrin::help::usage());
  // ASSERT stops the test here, because the fixed indexes below would read past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0],
            "usage: kavrin compare <A.zip|folder> <B.zip|folder> [--out FILE] [--normalized FILE] "
            "[--decisions FILE] [--tables FILE]");
  EXPECT_EQ(lines[1],
            "                [--profile flat] [--output FOLDER [--formats json,pdf,pdf-letter,xlsx,csv] "
            "[--locale LANGUAGE] [--reference TEXT]]");
  EXPECT_EQ(lines[12],
            "       kavrin facts DRAWING.dxf [--unit mm|inch|cm|m|ft] [--layer NAME=cut|etch|ignore ...] "
            "[--others cut|etch|ignore] [--out FILE]");
  EXPECT_EQ(lines[18], "       kavrin capabilities");
  EXPECT_EQ(lines[20], "       kavrin --version | --help [--locale en|de|fr|it|es|pl]");
}

// Continuations sit under the first command's arguments, later commands under "kavrin".
TEST(Usage, IndentationOfContinuationsAndCommands) {
  const std::vector<std::string> lines = lines_of(kavrin::help::usage());
  // Indexes from zero: 1 continues compare, 3 to 5 continue report and 7 continues save.
  const std::vector<std::size_t> continuations{1, 3, 4, 5, 7};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const bool continuation =
        std::find(continuations.begin(), continuations.end(), i) != continuations.end();
    const std::string prefix = continuation ? std::string(16, ' ') + "[" : "       kavrin ";
    EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix) << "line " << i + 1;
  }
}

}  // namespace
