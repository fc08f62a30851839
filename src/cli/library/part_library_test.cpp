// The index and search commands end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dxf_plate.hpp"
#include "kavrin_model/json/codec.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using testing::contents;
using testing::put;
using testing::run;
using testing::Scratch;
namespace json = kavrin_model::json;

// Without a newline, find gives npos and substr returns the whole text, so an empty stream gives
// an empty line.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each case must end with status 3, its message on the first line of the error stream and nothing
// on standard output. The names missing.json and q.dxf are not created here, so a message about an
// option shows that the option was checked before the files were opened.
TEST(PartLibrary, WrongUseIsRefusedBeforeAnythingIsRead) {
  Scratch scratch;
  const std::string taken = scratch.file("taken.json");
  // The right format name with version 2: the fields parse, and the version check then refuses the
  // file.
  const std::string v2 = scratch.file("v2.json",
      R"({"format":"kavrin.index","format_version":2,"engine_version":"0.1.0","name":"n","content_id":"c","entries":[],"unreadable":[]})");
  // Here the version is right and the format name is wrong, which must lead to the same message as
  // a wrong version.
  const std::string other = scratch.file("other.json",
      R"({"format":"kavrin.other","format_version":1,"engine_version":"0.1.0","name":"n","content_id":"c","entries":[],"unreadable":[]})");
  // An eighth field after the seven known ones. The text before it is 126 characters long and "x"
  // with its quotes fills columns 127 to 129, hence column 129 in the expected message. Changing
  // this literal moves that number.
  const std::string eight = scratch.file("eight.json",
      R"({"format":"kavrin.index","format_version":1,"engine_version":"0.1.0","name":"n","content_id":"c","entries":[],"unreadable":[],"x":1})");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"index"}, "index needs one folder or archive"},
      {{"index", "a", "b", "--out", "o.json"}, "index needs one folder or archive"},
      {{"index", "a", "--out", "o.json"}, "index needs --name and --out"},
      {{"index", "a", "--name", "n"}, "index needs --name and --out"},
      {{"index", "a", "--name", "n", "--out", taken}, taken + ": there is a file of this name; --force replaces it"},
      {{"search", "missing.json"}, "search needs --like"},
      {{"search", "--like", "q.dxf"}, "search needs at least one library"},
      {{"search", "missing.json", "--like", "q.dxf", "--most", "-1"}, "--most -1: not a number"},
      {{"search", "missing.json", "--like", "q.dxf", "--most", "3x"}, "--most 3x: not a number"},
      {{"search", "missing.json", "--like", "q.dxf", "--most", ""}, "--most : not a number"},
      {{"search", "missing.json", "--like", "q.dxf", "--most", "+"}, "--most +: not a number"},
      {{"search", "missing.json", "--like", "q.dxf", "--most", "18446744073709551616"},
       "--most 18446744073709551616: not a number"},
      {{"search", v2, "--like", "q.dxf"}, v2 + ": not a part library this version reads"},
      {{"search", other, "--like", "q.dxf"}, other + ": not a part library this version reads"},
      {{"search", eight, "--like", "q.dxf"}, eight + ": unknown field `x`, expected one of `format`, "
       "`format_version`, `engine_version`, `name`, `content_id`, `entries`, `unreadable` at line 1 column 129"},
  };
  for (const Case& c : cases) {
    const auto ran = run(scratch, c.args);
    EXPECT_EQ(ran.status, 3) << c.message;
    EXPECT_EQ(first_line(ran.err), "kavrin: " + c.message);
    EXPECT_EQ(ran.out, "");
  }
}

// Builds an index from a folder, searches it, and then covers two limits: a search that asks for
// no hits and an index with no entries.
TEST(PartLibrary, IndexThenSearch) {
  Scratch scratch;
  const std::string lib = scratch / "lib";
  ::mkdir(lib.c_str(), 0755);
  const std::string bracket = plate(100, 50).hole(20, 20, 8).dxf();
  put(lib + "/bracket.dxf", bracket);
  // The same plate with a hole of 8.1 instead of 8, so it resembles the query but is not identical
  // to it.
  put(lib + "/bracket-b.dxf", plate(100, 50).hole(20, 20, 8.1).dxf());
  put(lib + "/far.dxf", plate(10, 300).dxf());
  put(lib + "/notes.txt", "x");
  const std::string index = scratch / "lib.json";
  auto ran = run(scratch, {"index", lib, "--name", "L", "--out", index});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_TRUE(contents(index).starts_with("{\n  \"format\": \"kavrin.index\",\n"));

  // The query has the same bytes as lib/bracket.dxf but lies in another folder. That makes the hit
  // identical, and the reported path must be the bare file name.
  const std::string query = scratch.file("q/bracket.dxf", bracket);
  // The same index is given twice, so bracket.dxf and bracket-b.dxf can each be found twice. The
  // limit of three keeps both identical hits and one bracket-b.dxf, which also shows that
  // identical hits come first. The plus sign in "+3" must be accepted.
  ran = run(scratch, {"search", index, index, "--like", query, "--most", "+3"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out.back(), '\n');
  auto document = json::parse(ran.out);
  ASSERT_TRUE(document.ok()) << ran.out;
  const json::Array& hits = *document->as_object()->find("hits")->as_array();
  ASSERT_EQ(hits.size(), 3u);  // two libraries of one file each, cut to three
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(*hits[i].as_object()->find("path")->as_string(), "bracket.dxf");
    EXPECT_EQ(*hits[i].as_object()->find("identical")->as_bool(), true);
    EXPECT_EQ(*hits[i].as_object()->find("library")->as_string(), "L");
  }
  EXPECT_EQ(*hits[2].as_object()->find("path")->as_string(), "bracket-b.dxf");
  const json::Object& q = *document->as_object()->find("query")->as_object();
  EXPECT_EQ(*q.find("path")->as_string(), "bracket.dxf");
  EXPECT_TRUE(ran.out.find("\"query\": {\n    \"bytes\": ") != std::string::npos) << ran.out;

  // Zero is a valid limit: the output is still a complete document, with an empty list of hits.
  ran = run(scratch, {"search", index, "--like", query, "--most", "0"});
  document = json::parse(ran.out);
  ASSERT_TRUE(document.ok());
  EXPECT_TRUE(document->as_object()->find("hits")->as_array()->empty());

  // A regular file that is no archive is an empty delivery.
  const std::string plain = scratch.file("plain.bin", "no archive");
  const std::string empty = scratch / "empty.json";
  ASSERT_EQ(run(scratch, {"index", plain, "--name", "E", "--out", empty}).status, 0);
  // Compares the exact end of the file, so the layout of empty lists and the final newline are
  // fixed here too.
  EXPECT_NE(contents(empty).find("\"entries\": [],\n  \"unreadable\": []\n}\n"), std::string::npos)
      << contents(empty);
}

}  // namespace
}  // namespace kavrin
