/*
 * Tests going back between two program versions with short strings in place of real programs. Each
 * test sets up a program file and a previous folder, calls restore_previous and then compares the
 * contents of both places. Failures are provoked by unusable records and by a limit on file size,
 * and the program file must come through them unchanged. Folder listings confirm that no temporary
 * stays behind.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "kavrin_station/versions.hpp"
#include "scratch.hpp"

namespace kavrin_station {
namespace {

using kavrin::testing::contents;
using kavrin::testing::mode_of;
using kavrin::testing::Scratch;

class GoingBack : public ::testing::Test {
 protected:
  Scratch scratch;
  // Uses scratch in its initialiser, so it must be declared after it.
  KeptVersions kept{scratch / "data/previous", scratch.file("app/Kavrin.AppImage", "running 2.0", 0755)};

  // Writes both files directly, without keep_running_version, so the record can hold any text.
  void keep(const std::string& program, const std::string& record) {
    scratch.file("data/previous/program", program, 0600);
    scratch.file("data/previous/version", record, 0600);
  }
};

TEST_F(GoingBack, RestoresTheKeptVersionAndKeepsTheOneThatRan) {
  keep("kept 1.4", "1.4.2 " + sha256_hex("kept 1.4"));
  EXPECT_EQ(previous_version(kept), "1.4.2");
  ASSERT_TRUE(restore_previous(kept, "2.0.0"));
  EXPECT_EQ(contents(kept.program_file), "kept 1.4");
  EXPECT_EQ(mode_of(kept.program_file), 0755u);
  EXPECT_EQ(contents(scratch / "data/previous/program"), "running 2.0");
  // The new record pairs the version passed in with the digest of the bytes that ran.
  EXPECT_EQ(contents(scratch / "data/previous/version"), "2.0.0 " + sha256_hex("running 2.0"));
  EXPECT_EQ(previous_version(kept), "2.0.0");

  // The version is taken from the argument, not from the program. As "2.0.0" is passed again, the
  // record below names 2.0.0 for the bytes "kept 1.4".
  ASSERT_TRUE(restore_previous(kept, "2.0.0")) << "going back twice returns to the start";
  EXPECT_EQ(contents(kept.program_file), "running 2.0");
  EXPECT_EQ(contents(scratch / "data/previous/program"), "kept 1.4");
  EXPECT_EQ(contents(scratch / "data/previous/version"), "2.0.0 " + sha256_hex("kept 1.4"));
  EXPECT_EQ(kavrin::testing::names_in(scratch / "data/previous"), (std::set<std::string>{"program", "version"}));
}

TEST_F(GoingBack, RecordsThatAreNotUsable) {
  // The line feed case shows the two depths of checking: previous_version still gives 1.4.2, while
  // restore_previous compares a digest that ends in "\n" and refuses. An error of nullptr means
  // that the text is not compared, just the failure.
  const struct {
    const char* what;
    std::string record;  // empty: no "version" file
    bool program;
    const char* previous;  // nullptr for none
    const char* error;
  } cases[] = {
      {"a line feed after the digest", "1.4.2 " + sha256_hex("kept") + "\n", true, "1.4.2", "the kept version is damaged"},
      {"no blank", "1.4.2", true, nullptr, "no earlier version is kept"},
      {"not UTF-8", "1.4\xff " + sha256_hex("kept"), true, nullptr, "no earlier version is kept"},
      {"no program", "1.4.2 " + sha256_hex("kept"), false, nullptr, nullptr},
      {"no record", "", true, nullptr, "no earlier version is kept"},
  };
  for (const auto& c : cases) {
    Scratch fresh;
    const KeptVersions here{fresh / "previous", fresh.file("app", "running", 0755)};
    fresh.folder("previous");
    if (c.program) fresh.file("previous/program", "kept");
    if (!c.record.empty()) fresh.file("previous/version", c.record);
    const auto previous = previous_version(here);
    EXPECT_EQ(previous ? *previous : "<none>", c.previous ? c.previous : "<none>") << c.what;
    const auto restored = restore_previous(here, "2.0.0");
    ASSERT_FALSE(restored) << c.what;
    if (c.error) {
      EXPECT_EQ(restored.error().text, c.error) << c.what;
    }
    EXPECT_EQ(contents(here.program_file), "running") << c.what;
  }
}

// Writes beyond `bytes` fail (EFBIG) while it lives, as on a full disk.
class FileSizeLimit {
 public:
  // Ignoring SIGXFSZ is what turns the limit into a failed write; by default the signal would end
  // the test process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, SIG_IGN);
    // Lowers just the soft limit. The hard limit stays, as an unprivileged process could not raise
    // it again afterwards.
    rlimit limit{bytes, before_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Puts back the stored limit and sets the signal to its default action, so files of any size
  // that was allowed before can be written after the block.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit before_{};
};

TEST_F(GoingBack, AFullDiskChangesNothingOrLeavesBothVersions) {
  const std::string large(100'000, 'r');
  // The running version does not fit when it is staged: nothing changes.
  ASSERT_TRUE(keep_running_version(kept.previous_folder, "kept", "1.4.2"));
  // 100,000 bytes against a limit of 1,000: the restore fails while staging the running version,
  // before the program file is touched.
  scratch.file("app/Kavrin.AppImage", large, 0755);
  {
    // The inner block ends the limit before the checks and the next setup, which writes 100,000
    // bytes again.
    FileSizeLimit full(1000);
    EXPECT_FALSE(restore_previous(kept, "2.0.0"));
  }
  EXPECT_EQ(contents(kept.program_file), large);
  EXPECT_EQ(contents(scratch / "data/previous/program"), "kept");
  // The record survives too, since restore_previous leaves it alone until keep_staged runs.
  EXPECT_EQ(previous_version(kept), "1.4.2");
  EXPECT_EQ(kavrin::testing::names_in(scratch / "data/previous"), (std::set<std::string>{"program", "version"}));

  // The kept version does not fit over the program file: nothing changes either.
  ASSERT_TRUE(keep_running_version(kept.previous_folder, large, "1.4.2"));
  // Now the running version has 7 bytes and is staged without trouble. The failure comes one step
  // later, when the large kept version is written over the program file.
  scratch.file("app/Kavrin.AppImage", "running", 0755);
  {
    FileSizeLimit full(1000);
    EXPECT_FALSE(restore_previous(kept, "2.0.0"));
  }
  EXPECT_EQ(contents(kept.program_file), "running");
  EXPECT_EQ(contents(scratch / "data/previous/program"), large);
  // The staged copy of "running" existed when the write failed and must be gone by now.
  EXPECT_EQ(kavrin::testing::names_in(scratch / "data/previous"), (std::set<std::string>{"program", "version"}));
  // Nor may a partly written file remain beside the program.
  EXPECT_EQ(kavrin::testing::names_in(scratch / "app"), std::set<std::string>{"Kavrin.AppImage"});
}

TEST(Updates, AreNeverLookedFor) { EXPECT_EQ(check_for_update(), "no_updates"); }

}  // namespace
}  // namespace kavrin_station
