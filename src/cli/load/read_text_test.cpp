/*
 * Checks that `read_text` gives back a file's exact bytes, and that its complaints name the path
 * and the reason.
 */
#include "kavrin_cli/load.hpp"

#include <gtest/gtest.h>

#include <string>

#include "scratch.hpp"

namespace kavrin {
namespace {

TEST(ReadText, TextComesBackUnchanged) {
  testing::Scratch root;
  // A byte order mark, CRLF line ends and a two-byte character: none may be stripped or converted.
  const std::string text = "\xef\xbb\xbf[\r\n{\"a\": \"\xc3\xbc.dxf\"}]\r\n";
  root.file("d.json", text);
  auto read = read_text(root.at("d.json"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, text);
}

TEST(ReadText, Complaints) {
  testing::Scratch root;
  root.file("latin1.json", "[\"\xfc\"]");
  root.fifo("pipe");
  // The lone byte 0xfc is "ü" in Latin-1 but not valid UTF-8. The last path, cut at its NUL, would
  // complain of a directory instead.
  const std::pair<std::string, std::string> cases[] = {
      {root.at("latin1.json"), root.at("latin1.json") + ": the file is not valid UTF-8"},
      {root.at("missing"), root.at("missing") + ": No such file or directory (os error 2)"},
      {root.path(), root.path() + ": Is a directory (os error 21)"},
      {root.at("pipe"), root.at("pipe") + ": not a regular file"},
      {root.path() + '\0', root.path() + '\0' + ": the path contains a NUL byte"},
  };
  for (const auto& [path, message] : cases) {
    auto read = read_text(path);
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_EQ(read.error(), failed(message));
  }
}

}  // namespace
}  // namespace kavrin
