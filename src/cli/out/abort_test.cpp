/*
 * Checks what abort() prints, its exit status and what it leaves on disk. The effects on files are
 * checked in the parent after the child has ended.
 */
#include "testing.hpp"

namespace kavrin::out {
namespace {

using testing::contents;
using testing::TempDir;

// Each statement runs in a child process, which abort ends. Death tests run before all others,
// so nothing is written in this process when the child starts.
using ::testing::ExitedWithCode;
using Text = ::testing::Matcher<const std::string&>;

TEST(AbortDeathTest, SaysNoResultWasWritten) {
  EXPECT_EXIT(abort(), ExitedWithCode(3), Text("kavrin: aborted; no result was written\n"));
  // JSON is set in the child, so the parent keeps its own setting.
  EXPECT_EXIT(
      {
        JSON = true;
        abort();
      },
      ExitedWithCode(3),
      Text(R"({"error":{"code":"aborted","message":"aborted; no result was written","status":3}})"
           "\n"));
}

TEST(AbortDeathTest, EndsTheRunAndNamesTheFilesWritten) {
  TempDir dir;
  const std::string folder = dir / "run";
  EXPECT_EXIT(
      {
        if (!Run::begin(folder, {}).ok() || !into_run("result.json", "{}").ok() ||
            !write(dir / "a.json", "a").ok() || !write(dir / "b.json", "b").ok()) {
          // Leaves with 1 if the preparation fails, so that this cannot pass for the expected
          // status 3.
          leave(1);
        }
        abort();
      },
      ExitedWithCode(3),
      Text("kavrin: aborted; written before the stop: " + dir / "a.json" + ", " + dir / "b.json" +
           "\n"));
  // The result written into the run folder is gone and was not named in the message; run.json
  // alone remains and records the abort.
  EXPECT_EQ(testing::names_in(folder), std::set<std::string>{"run.json"});
  EXPECT_EQ(contents(folder + "/run.json"),
            "{\n"
            "  \"error\": {\n"
            "    \"code\": \"aborted\",\n"
            "    \"message\": \"stopped before it was finished\"\n"
            "  },\n"
            "  \"files\": [],\n"
            "  \"format\": \"kavrin.run\",\n"
            "  \"format_version\": 1,\n"
            "  \"state\": \"aborted\"\n"
            "}\n");
  // Files written outside the run folder stay as they were.
  EXPECT_EQ(contents(dir / "a.json"), "a");
}

}  // namespace
}  // namespace kavrin::out
