// The watcher with the real `kavrin` on the sample deliveries.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_station/watcher.hpp"
#include "scratch.hpp"

namespace kavrin_station {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The one event of a watched folder holding the sample quote and order as one job.
WatchEvent sample_job(const kavrin::testing::Scratch& scratch, const std::vector<std::string>& formats) {
  const std::string jobs = scratch.folder("jobs");
  scratch.folder("jobs/sample");
  // Both deliveries are in place before the watcher starts, so no scan can meet half a job.
  fs::copy(KAVRIN_EXAMPLES "/quote", scratch / "jobs/sample/a", fs::copy_options::recursive);
  fs::copy(KAVRIN_EXAMPLES "/order", scratch / "jobs/sample/b", fs::copy_options::recursive);
  Watcher watcher{KAVRIN_PROGRAM};
  EXPECT_TRUE(start_watcher(watcher, {jobs, "en", formats, 60ms}));
  WatchStatus status;
  // Polls up to 6000 times with 10 ms between, so a run gets at least a minute, and stops at the
  // first event.
  for (int i = 0; i < 6000 && status.events.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
    status = watcher_status(watcher);
  }
  stop_watcher(watcher);
  EXPECT_EQ(status.events.size(), 1u);
  // With no event the default one goes back. Its kind is Done, so expect_reports gets past its
  // first check and fails on the empty job name.
  return status.events.empty() ? WatchEvent{} : status.events[0];
}

void expect_reports(const WatchEvent& event, const std::vector<std::string>& endings) {
  ASSERT_EQ(event.kind, WatchEvent::Kind::Done) << event.code << ": " << event.message;
  EXPECT_EQ(event.job, "sample");
  EXPECT_EQ(event.outcome, "changed");  // the sample order differs from the quote on purpose
  const auto names = kavrin::testing::names_in(event.folder);
  for (const char* name : {"run.json", "result.json"}) EXPECT_EQ(names.count(name), 1u) << name;
  // Endings are gathered in a set, so several reports of one format still count as 1.
  std::set<std::string> found;
  for (const auto& name : names) found.insert(fs::path(name).extension().string());
  for (const auto& ending : endings) EXPECT_EQ(found.count(ending), 1u) << ending;
  auto run = kavrin_model::json::parse(kavrin::testing::contents(event.folder + "/run.json"));
  // Stops here if the text does not parse, is no object or lacks "state", because the next line
  // dereferences all three.
  ASSERT_TRUE(run && run->as_object() && run->as_object()->find("state"));
  EXPECT_EQ(*run->as_object()->find("state")->as_string(), "done");
}

TEST(EndToEnd, AJobWithTheFormatsTheCommandLineWritesEndsDone) {
  kavrin::testing::Scratch scratch;
  expect_reports(sample_job(scratch, {"json", "xlsx"}), {".xlsx"});
}

TEST(EndToEnd, AJobWithTheDesktopFormatsEndsWithItsReportsOrTheRefusal) {
  kavrin::testing::Scratch scratch;
  const WatchEvent event = sample_job(scratch, {"json", "pdf", "xlsx"});
  // Both ends are accepted because the formats depend on what the program under test can write; a
  // refusal must still name its reason and leave no results.
  if (event.kind == WatchEvent::Kind::Failed) {
    // While the command line refuses a report format, the job fails with its complaint.
    EXPECT_EQ(event.code, "failed");
    EXPECT_NE(event.message.find("is not available"), std::string::npos) << event.message;
    EXPECT_TRUE(kavrin::testing::names_in(scratch / "jobs/sample/results").empty());
    // Leaves the test at once, so the report checks below run only for a job that was not refused.
    GTEST_SKIP() << "kavrin refused a format: " << event.message;
  }
  expect_reports(event, {".pdf", ".xlsx"});
}

}  // namespace
}  // namespace kavrin_station
