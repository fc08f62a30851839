/*
 * Exercises the shelf on a real scratch folder, from the name check up to clearing the whole tree.
 * Two kinds of outcome are kept apart throughout: an absent file or folder is a success with an
 * empty value, whereas a refused name, a link or a folder in a file's place is an error. Strange
 * entries are put in place through the scratch folder directly, since the shelf itself would
 * refuse to write them.
 */
#include <gtest/gtest.h>

#include "kavrin_station/shelf.hpp"
#include "scratch.hpp"

namespace kavrin_station {
namespace {

using kavrin::testing::contents;
using kavrin::testing::names_in;
using kavrin::testing::Scratch;

const std::string ID = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(KeptNames, AreLowerCaseIdentifiersWithTheirEnding) {
  // Several wrong names keep a length of 40 or 41, so that a later test must catch them: the one
  // with "{" fails as a digit, the one with the moved hyphen fails at index 4. ID + "0.bin" has 41
  // characters, which is right for ".json" only.
  const std::pair<std::string, bool> cases[] = {
      {ID + ".bin", true},
      {ID + ".json", true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E.bin", false},
      {"{" + ID.substr(1) + ".bin", false},
      {ID + ".txt", false},
      {ID + ".bin.partial-123", false},
      {"0f8f-ad5bd9cb-469f-a165-70867728950e.bin", false},
      {ID + "0.bin", false},
      {ID.substr(0, 35) + ".json", false},
      {"x.bin", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(is_kept_name(name), valid) << name;
}

TEST(Shelf, WritesReadsListsAndRemoves) {
  Scratch scratch;
  const Shelf shelf(scratch / "data/kept");
  EXPECT_EQ(shelf.names("projects").value(), std::vector<std::string>{});
  // Just the first digit differs, which fixes the sorted order: 0, then 9, then a.
  const std::string a = "a" + ID.substr(1), nine = "9" + ID.substr(1), zero = "0" + ID.substr(1);
  for (const auto& name : {a + ".bin", nine + ".json", zero + ".json", zero + ".bin"}) {
    ASSERT_TRUE(shelf.write("projects", name, "first " + name));
  }
  // Overwrites the first content. The length 7 counts the six letters and the zero byte, which
  // must survive both writing and reading.
  ASSERT_TRUE(shelf.write("projects", a + ".bin", std::string("second\0", 7)));
  EXPECT_EQ(shelf.read("projects", a + ".bin").value(), std::string("second\0", 7));
  EXPECT_EQ(kavrin::testing::mode_of(scratch / ("data/kept/projects/" + a + ".bin")), 0600u);
  // Three entries that names must leave out: a foreign file, an identifier in capitals and a
  // temporary.
  scratch.file("data/kept/projects/notes.txt");
  scratch.file("data/kept/projects/0F8FAD5B-D9CB-469F-A165-70867728950E.bin");
  scratch.file("data/kept/projects/." + ID + ".bin.partial-123");
  EXPECT_EQ(shelf.names("projects").value(),
            (std::vector<std::string>{zero + ".bin", zero + ".json", nine + ".json", a + ".bin"}));

  // The folder exists and the file does not; in the next line the folder itself is missing. Both
  // read as nullopt.
  EXPECT_EQ(shelf.read("projects", "b" + ID.substr(1) + ".bin").value(), std::nullopt);
  EXPECT_EQ(shelf.read("templates", ID + ".bin").value(), std::nullopt);
  EXPECT_TRUE(shelf.remove("projects", a + ".bin"));
  EXPECT_TRUE(shelf.remove("projects", a + ".bin"));
  // Four files were written and one was removed.
  EXPECT_EQ(shelf.names("projects")->size(), 3u);
}

TEST(Shelf, RefusesOtherKindsAndNamesWithoutTouchingTheDisk) {
  Scratch scratch;
  const Shelf shelf(scratch / "kept");
  // Kinds are compared exactly, so the capital P is enough for a refusal.
  const auto kind = shelf.write("Projects", ID + ".bin", "x");
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error().text, "no such shelf");
  const auto name = shelf.read("projects", "x.bin");
  ASSERT_FALSE(name);
  EXPECT_EQ(name.error().text, "not a name of a kept file");
  EXPECT_FALSE(shelf.names("Templates"));
  EXPECT_FALSE(shelf.remove("projects", "../x.bin"));
  // Not even the root folder was made, because write checks kind and name before it creates
  // folders.
  EXPECT_TRUE(names_in(scratch.path()).empty());
}

TEST(Shelf, ReadsNoLinkAndAFolderIsAnError) {
  Scratch scratch;
  const Shelf shelf(scratch / "kept");
  scratch.file("secret", "secret");
  scratch.folder("kept/projects");
  // The link has a valid kept name and a readable target, so nothing but the refusal to follow it
  // can make the read fail.
  scratch.link("kept/projects/" + ID + ".bin", scratch / "secret");
  scratch.folder("kept/projects/" + ID + ".json");
  // A false result is an error here. An absent file would give a true result holding nullopt.
  EXPECT_FALSE(shelf.read("projects", ID + ".bin"));
  EXPECT_FALSE(shelf.read("projects", ID + ".json"));
}

TEST(Shelf, ClearRemovesEveryKindWithoutFollowingLinks) {
  Scratch scratch;
  const Shelf shelf(scratch / "kept");
  EXPECT_TRUE(shelf.clear()) << "an absent root";
  for (const char* kind : {"projects", "libraries", "templates"}) ASSERT_TRUE(shelf.write(kind, ID + ".bin", "x"));
  scratch.file("outside/keep", "k");
  // If clear followed this link, outside/keep would be lost; the link itself must go.
  scratch.link("kept/libraries/link", scratch / "outside");
  ASSERT_TRUE(shelf.clear());
  // The root "kept" is gone too, not just the folders inside it.
  EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"outside"});
  EXPECT_EQ(contents(scratch / "outside/keep"), "k");
}

}  // namespace
}  // namespace kavrin_station
