/*
 * Checks the whole-file write on scratch folders: modes, replacing, refused paths and the
 * temporary file it goes through. Most tests also list the folder afterwards, because a leftover
 * temporary would show up only there.
 */
#include <unistd.h>

#include "testing.hpp"

namespace kavrin::out {
namespace {

using testing::contents;
using testing::names_in;
using testing::TempDir;

// The name the temporary is expected to have beside its target: for "t" in process 123 it is
// ".t.partial-123".
std::string partial(const std::string& name) {
  return "." + name + ".partial-" + std::to_string(::getpid());
}

TEST(Whole, WritesANewFileWithItsModeAndLeavesNoTemporary) {
  TempDir dir;
  // An empty mask lets the requested 0666 show in full.
  testing::Umask mask(0);
  ASSERT_TRUE(whole(dir / "open.txt", "open", false, false).ok());
  ASSERT_TRUE(whole(dir / "own.txt", "own", true, true).ok());
  EXPECT_EQ(contents(dir / "open.txt"), "open");
  EXPECT_EQ(testing::mode_of(dir / "open.txt"), 0666u);
  EXPECT_EQ(testing::mode_of(dir / "own.txt"), 0600u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"open.txt", "own.txt"}));
}

TEST(Whole, ReplacesOnlyWhenAsked) {
  TempDir dir;
  testing::put(dir / "t", "old");
  // A refused write must also clean up, which the single name listed at the end of the test
  // confirms.
  const auto kept = whole(dir / "t", "new", false, false);
  ASSERT_FALSE(kept.ok());
  EXPECT_EQ(kept.error(), "File exists (os error 17)");
  EXPECT_EQ(contents(dir / "t"), "old");
  ASSERT_TRUE(whole(dir / "t", "new", true, false).ok());
  EXPECT_EQ(contents(dir / "t"), "new");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"t"});
}

TEST(Whole, RefusesPathsWithoutAFinalName) {
  TempDir dir;
  for (const std::string& path : {std::string(), std::string("/"), dir / "..", dir / ".",
                                 dir.path() + "/", dir / std::string("a\0b", 3)}) {
    // Replacing is on, so the refusal cannot come from a file being there already.
    const auto result = whole(path, "x", true, false);
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error(), "invalid input parameter") << path;
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(Whole, FailsInAMissingFolder) {
  TempDir dir;
  const auto result = whole(dir / "missing/t", "x", false, false);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
}

// A file or link that already has the temporary's name belongs to someone else: the write fails
// and leaves it as it was.
TEST(Whole, LeavesATemporaryNameItDidNotCreate) {
  TempDir dir;
  testing::put(dir / "victim", "victim");
  testing::put(dir / partial("t"), "theirs");
  // Were the link followed, the write would land in "victim"; its unchanged bytes are checked
  // through the link below.
  ASSERT_EQ(::symlink("victim", (dir / partial("l")).c_str()), 0);
  // An invalid UTF-8 name takes U+FFFD in the temporary's name.
  testing::put(dir / partial("\xEF\xBF\xBD.txt"), "theirs too");
  for (const std::string name : {"t", "l", "\xFF.txt"}) {
    // Leave to replace covers the target only: a taken temporary name still fails the write,
    // although none of the three targets exists.
    const auto result = whole(dir / name, "mine", true, false);
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.error(), "File exists (os error 17)");
  }
  EXPECT_EQ(contents(dir / partial("t")), "theirs");
  EXPECT_EQ(contents(dir / partial("l")), "victim");
  EXPECT_EQ(contents(dir / partial("\xEF\xBF\xBD.txt")), "theirs too");
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"victim", partial("t"), partial("l"),
                                   partial("\xEF\xBF\xBD.txt")}));
}

}  // namespace
}  // namespace kavrin::out
