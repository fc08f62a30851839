/*
 * Takes a run folder through its whole life on a scratch folder: begun, given files, then finished
 * or failed. The state sits in the process-wide WRITING.run, which the base fixture clears around
 * each test. Expected run.json texts are spelled out byte for byte, so a change of member order,
 * indentation or the final newline fails here.
 */
#include <sys/stat.h>

#include "testing.hpp"

namespace kavrin::out {
namespace {

namespace json = kavrin_model::json;
using testing::contents;
using testing::names_in;
using testing::TempDir;

// The base the compare command gives.
json::Object compare_base() {
  json::Object base;
  for (const char* key : {"outcome", "completeness", "issue_counts"}) {
    // Null members hold a place that the end of the run may fill by name; those it does not name
    // stay null in the last document.
    base.insert_or_assign(key, json::Value());
  }
  base.insert_or_assign("run_id", json::Value("r1"));
  base.insert_or_assign("engine_version", json::Value("0.1.0"));
  return base;
}

// Success gives an empty text, so comparing with an expected message also fails when the call
// wrongly succeeds.
std::string complaint_of(const Done& done) { return done.ok() ? "" : done.error().message; }

class RunFolder : public testing::OutTest {
 protected:
  TempDir dir;
  std::string folder = dir / "run";
};

TEST_F(RunFolder, BeginsWithRunJsonRunning) {
  // With an empty mask the modes checked below are those the code asked for, not ones the mask
  // happened to narrow.
  testing::Umask mask(0);
  ASSERT_TRUE(Run::begin(folder, compare_base()).ok());
  // The members come out sorted by name, although the base put "outcome" in before "completeness".
  EXPECT_EQ(contents(folder + "/run.json"),
            "{\n"
            "  \"completeness\": null,\n"
            "  \"engine_version\": \"0.1.0\",\n"
            "  \"error\": null,\n"
            "  \"files\": [],\n"
            "  \"format\": \"kavrin.run\",\n"
            "  \"format_version\": 1,\n"
            "  \"issue_counts\": null,\n"
            "  \"outcome\": null,\n"
            "  \"run_id\": \"r1\",\n"
            "  \"state\": \"running\"\n"
            "}\n");
  EXPECT_EQ(testing::mode_of(folder), 0700u);
  EXPECT_EQ(testing::mode_of(folder + "/run.json"), 0600u);
  ASSERT_TRUE(WRITING.run.has_value());
  EXPECT_EQ(WRITING.run->folder, folder);
}

TEST_F(RunFolder, TakesAnEmptyFolderAndMakesItPrivate) {
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // The trailing slash covers the joining of names without a second slash, and an empty base shows
  // that the base is optional.
  ASSERT_TRUE(Run::begin(folder + "/", {}).ok());
  EXPECT_EQ(testing::mode_of(folder), 0700u);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"run.json"});
}

TEST_F(RunFolder, RefusesFoldersItCannotTake) {
  const std::string full = dir / "full";
  ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
  // A dot file counts as content: only the entries "." and ".." are passed over when the folder is
  // checked.
  testing::put(full + "/.hidden", "x");
  testing::put(dir / "file", "x");
  const struct {
    std::string folder;
    std::string message;
  } cases[] = {
      {full, full + ": the folder is not empty; a run gets a folder of its own"},
      {dir / "missing/run", dir / "missing/run" + ": No such file or directory (os error 2)"},
      {dir / "file", dir / "file" + ": File exists (os error 17)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(complaint_of(Run::begin(c.folder, {})), c.message);
    EXPECT_FALSE(WRITING.run.has_value());
  }
  // The refused folder is left as it was: no run.json inside, and still 0755 because the mode is
  // changed only after the check for emptiness.
  EXPECT_EQ(names_in(full), std::set<std::string>{".hidden"});
  EXPECT_EQ(testing::mode_of(full), 0755u);
}

// Without a begun run both adding a file and finishing are refused, and neither needs a folder to
// say so.
TEST_F(RunFolder, NeedsABegunRun) {
  EXPECT_EQ(complaint_of(into_run("result.json", "{}")), "no run was begun");
  const auto finished = finish_run(json::Value());
  ASSERT_FALSE(finished.ok());
  EXPECT_EQ(finished.error(), failed("no run was begun"));
}

TEST_F(RunFolder, FinishesWithTheFilesInTheirOrder) {
  testing::Umask mask(0);
  ASSERT_TRUE(Run::begin(folder, compare_base()).ok());
  FORCE = true;  // never replaces inside the run folder
  ASSERT_TRUE(into_run("result.json", "first").ok());
  ASSERT_TRUE(into_run("report.pdf", "pdf").ok());
  // The refused second write must neither change the first bytes nor list the name again; the
  // final document below names result.json once.
  EXPECT_EQ(complaint_of(into_run("result.json", "second")),
            "result.json: File exists (os error 17)");
  EXPECT_EQ(contents(folder + "/result.json"), "first");
  EXPECT_EQ(testing::mode_of(folder + "/report.pdf"), 0600u);

  json::Object end;
  // "outcome" replaces the null of the base, while "added" is new and sorts to the front.
  end.insert_or_assign("outcome", json::Value("changed"));
  end.insert_or_assign("added", json::Value(true));
  const auto document = finish_run(json::Value(end));
  ASSERT_TRUE(document.ok());
  // The returned text is the one on disk, so a caller can print it without reading the file back.
  EXPECT_EQ(*document, contents(folder + "/run.json"));
  EXPECT_EQ(*document,
            "{\n"
            "  \"added\": true,\n"
            "  \"completeness\": null,\n"
            "  \"engine_version\": \"0.1.0\",\n"
            "  \"error\": null,\n"
            "  \"files\": [\n"
            "    \"result.json\",\n"
            "    \"report.pdf\"\n"
            "  ],\n"
            "  \"format\": \"kavrin.run\",\n"
            "  \"format_version\": 1,\n"
            "  \"issue_counts\": null,\n"
            "  \"outcome\": \"changed\",\n"
            "  \"run_id\": \"r1\",\n"
            "  \"state\": \"done\"\n"
            "}\n");
  EXPECT_FALSE(WRITING.run.has_value());

  // A finished run is no longer touched by a complaint.
  fail_run(failed("later"));
  // A set says nothing about order; the order of the files is checked by the "files" list in the
  // document above.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"report.pdf", "result.json", "run.json"}));
  EXPECT_EQ(contents(folder + "/run.json"), *document);
}

TEST_F(RunFolder, AComplaintRemovesTheFilesAndMarksTheRunFailed) {
  ASSERT_TRUE(Run::begin(folder, {}).ok());
  ASSERT_TRUE(into_run("result.json", "{}").ok());
  // The line break shows that the message is escaped: in run.json it becomes a backslash and an n,
  // so the text stays on one line.
  fail_run(failed("a\nb"));
  EXPECT_FALSE(WRITING.run.has_value());
  EXPECT_EQ(names_in(folder), std::set<std::string>{"run.json"});
  EXPECT_EQ(contents(folder + "/run.json"),
            "{\n"
            "  \"error\": {\n"
            "    \"code\": \"failed\",\n"
            "    \"message\": \"a\\nb\"\n"
            "  },\n"
            "  \"files\": [],\n"
            "  \"format\": \"kavrin.run\",\n"
            "  \"format_version\": 1,\n"
            "  \"state\": \"failed\"\n"
            "}\n");
}

}  // namespace
}  // namespace kavrin::out
