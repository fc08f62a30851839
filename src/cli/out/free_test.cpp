/*
 * Checks which output paths count as free, against a folder holding a file, a folder, a pipe and
 * links to them, to a device and to nothing. The tests call free directly and compare the verdict,
 * and for refusals the exact complaint. The base fixture resets FORCE around each test, so a test
 * may set it and leave it set.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "testing.hpp"

namespace kavrin::out {
namespace {

using testing::TempDir;

class Free : public testing::OutTest {
 protected:
  void SetUp() override {
    OutTest::SetUp();
    testing::put(dir / "file", "x");
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const auto& [link, to] : {std::pair{"to-file", "file"}, {"to-folder", "folder"},
                                   {"to-nothing", "nothing"}, {"to-pipe", "pipe"},
                                   {"to-null", "/dev/null"}}) {
      // A relative target such as "file" resolves against the folder of the link, not the working
      // directory, so the links stay inside the fixture.
      ASSERT_EQ(::symlink(to, (dir / link).c_str()), 0);
    }
  }
  TempDir dir;
};

TEST_F(Free, RefusesFilesFoldersAndLinksToThemOrToNothing) {
  const struct {
    const char* name;
    bool is_free;
  } cases[] = {{"nothing", true},    {"file", false},      {"folder", false},
               {"pipe", true},       {"to-file", false},   {"to-folder", false},
               {"to-nothing", false}, {"to-pipe", true},    {"to-null", true},
               {"folder/nothing", true}};
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    const auto result = free(path);
    EXPECT_EQ(result.ok(), c.is_free) << c.name;
    if (!result.ok()) {
      EXPECT_EQ(result.error(),
                failed(path + ": there is a file of this name; --force replaces it"));
    }
  }
  EXPECT_TRUE(free("/dev/null").ok());
}

TEST_F(Free, ForceFreesEveryPath) {
  FORCE = true;
  for (const char* name : {"file", "folder", "to-file", "to-nothing"}) {
    EXPECT_TRUE(free(dir / name).ok()) << name;
  }
}

TEST_F(Free, RefusesAPathWithNul) {
  // Force is on to show that the NUL check comes before the shortcut that frees every other path.
  FORCE = true;
  // The length is needed: without it the string would end at the NUL and be the plain path "x".
  const std::string path("x\0y", 3);
  const auto result = free(path);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), failed(path + ": invalid input parameter"));
}

}  // namespace
}  // namespace kavrin::out
