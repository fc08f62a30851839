/*
 * Runs the watcher on real folders, with the program at KAVRIN_DOUBLE standing in for the one that
 * does the jobs. The fixture supplies a watcher and options, and each of its tests makes job
 * folders, starts the watcher and polls copies of its status until an expected state appears,
 * since the work happens on another thread. The remaining tests check the tick period by itself
 * and many threads starting and stopping one watcher.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kavrin_station/watcher.hpp"
#include "testing/double.hpp"

namespace kavrin_station {
namespace {

using namespace std::chrono_literals;

TEST(TickPeriod, IsHalfTheSettleTimeWithinBounds) {
  // 4 s halves to exactly the upper bound and 200 ms to a value inside the range; 0 ms still gives
  // 50 ms, so the loop never spins without a rest.
  const std::pair<std::chrono::milliseconds, std::chrono::milliseconds> cases[] = {
      {10s, 2s}, {3s, 1500ms}, {60ms, 50ms}, {0ms, 50ms}, {4s, 2s}, {200ms, 100ms}};
  for (const auto& [settle, period] : cases) EXPECT_EQ(tick_period(settle), period) << settle.count();
}

class Watching : public testing::WithJobs {
 protected:
  Watcher watcher{KAVRIN_DOUBLE};
  // This reads jobs while the fixture is being constructed, before SetUp runs. A settle time of 60
  // ms gives the shortest tick period, 50 ms.
  WatchOptions options{jobs, "en", {"json"}, 60ms};

  void SetUp() override {
    WithJobs::SetUp();
    set("KAVRIN_DOUBLE_RUN", R"({"state":"done"})");
  }
  // Waits up to 10 s for the status to satisfy `ready`.
  template <class Ready>
  WatchStatus await(Ready ready) {
    for (int i = 0; i < 1000; ++i) {
      WatchStatus status = watcher_status(watcher);
      if (ready(status)) return status;
      std::this_thread::sleep_for(10ms);
    }
    // Running out of time is a non-fatal failure: the latest status is still returned and the
    // calling test goes on.
    ADD_FAILURE() << "the watcher never got there";
    return watcher_status(watcher);
  }
  static std::vector<std::string> jobs_of(const WatchStatus& status) {
    std::vector<std::string> names;
    for (const WatchEvent& event : status.events) names.push_back(event.job);
    return names;
  }
};

TEST_F(Watching, ListsTheEventsOfATickNewestFirst) {
  for (const char* job : {"e1", "e2", "e3"}) make_job(job);
  ASSERT_TRUE(start_watcher(watcher, options));
  const auto status = await([](const WatchStatus& s) { return s.events.size() == 3; });
  EXPECT_EQ(jobs_of(status), (std::vector<std::string>{"e3", "e2", "e1"}));
  EXPECT_EQ(status.phase, WatchPhase::Watching);
  EXPECT_EQ(status.events[0].kind, WatchEvent::Kind::Done);
}

TEST_F(Watching, KeepsTheNewest200Events) {
  // One job more than the list keeps: j000 is pushed first, so it is the one dropped from the
  // back, leaving j200 to j001.
  for (int i = 0; i < 201; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "j%03d", i);
    make_job(name);
  }
  ASSERT_TRUE(start_watcher(watcher, options));
  // Waiting for a non-empty list is enough, because the loop adds a tick's events and trims the
  // list under one lock; no half-filled list can be seen.
  const auto status = await([](const WatchStatus& s) { return !s.events.empty(); });
  ASSERT_EQ(status.events.size(), 200u);
  EXPECT_EQ(status.events.front().job, "j200");
  EXPECT_EQ(status.events.back().job, "j001");
}

TEST_F(Watching, StartingOnAFileKeepsTheRunningWatcher) {
  ASSERT_TRUE(start_watcher(watcher, options));
  await([](const WatchStatus& s) { return s.phase == WatchPhase::Watching; });
  // The plain file passes stat but is not a folder, while the absent path below fails in stat
  // itself. Both are refused before the old thread is stopped.
  auto refused = start_watcher(watcher, {scratch.file("plain"), "en", {"json"}, 60ms});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "not a folder");
  EXPECT_FALSE(start_watcher(watcher, {scratch / "absent", "en", {"json"}, 60ms}));
  EXPECT_EQ(watcher_status(watcher).phase, WatchPhase::Watching);
  // The phase alone could be left over from a dead thread; an event for a new job shows that the
  // first watch still ticks.
  make_job("later");
  await([](const WatchStatus& s) { return s.events.size() == 1; });
}

TEST_F(Watching, RestartingAndStoppingKeepTheEvents) {
  make_job("first");
  ASSERT_TRUE(start_watcher(watcher, options));
  await([](const WatchStatus& s) { return s.events.size() == 1; });
  const std::string other = scratch.folder("other");
  scratch.file("other/second/a/x", "1");
  scratch.file("other/second/b/x", "2");
  ASSERT_TRUE(start_watcher(watcher, {other, "en", {"json"}, 60ms}));
  // The count reaches 2 only if the event from the first folder survives the restart.
  const auto status = await([](const WatchStatus& s) { return s.events.size() == 2; });
  EXPECT_EQ(jobs_of(status), (std::vector<std::string>{"second", "first"}));
  stop_watcher(watcher);
  // The second stop finds no run to join and just sets Off again.
  stop_watcher(watcher);
  EXPECT_EQ(watcher_status(watcher).phase, WatchPhase::Off);
  EXPECT_EQ(watcher_status(watcher).events.size(), 2u);
}

TEST_F(Watching, AVanishedFolderIsLostUntilItReturns) {
  ASSERT_TRUE(start_watcher(watcher, options));
  await([](const WatchStatus& s) { return s.phase == WatchPhase::Watching; });
  ASSERT_EQ(::rename(jobs.c_str(), (scratch / "away").c_str()), 0);
  await([](const WatchStatus& s) { return s.phase == WatchPhase::FolderLost; });
  ASSERT_EQ(::rename((scratch / "away").c_str(), jobs.c_str()), 0);
  // No restart is needed, because the loop kept ticking while the folder was away.
  await([](const WatchStatus& s) { return s.phase == WatchPhase::Watching; });
}

TEST_F(Watching, StoppingDuringAJobKillsItAndRemovesItsOutput) {
  make_job("slow");
  set("KAVRIN_DOUBLE_SLEEP", "30000");
  set("KAVRIN_DOUBLE_RECORD", scratch / "started");
  ASSERT_TRUE(start_watcher(watcher, options));
  while (kavrin::testing::contents(scratch / "started") == "<missing>") std::this_thread::sleep_for(5ms);
  // The record file exists by now, so the stop arrives while the job sleeps. The flag handed to
  // run_compare_job has to end the job, or the join would last as long as the sleep.
  stop_watcher(watcher);
  EXPECT_EQ(watcher_status(watcher).phase, WatchPhase::Off);
  EXPECT_TRUE(watcher_status(watcher).events.empty());
  EXPECT_TRUE(kavrin::testing::names_in(jobs + "/slow/results").empty());
}

// Eight threads make 20 calls each, a third of them stops. Starts replace each other's runs under
// starting_; assigning over a std::thread that is still joinable would terminate the test program.
TEST(Watcher, StartsAndStopsFromManyThreadsWithOneWatcherThreadAtMost) {
  kavrin::testing::Scratch scratch;
  Watcher watcher{KAVRIN_DOUBLE};
  const WatchOptions options{scratch.path(), "en", {"json"}, 60ms};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) {
        if ((i + k) % 3 == 0) {
          stop_watcher(watcher);
        } else {
          EXPECT_TRUE(start_watcher(watcher, options));
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The last call made by the threads may have been a start, so only this stop makes Off certain.
  stop_watcher(watcher);
  EXPECT_EQ(watcher_status(watcher).phase, WatchPhase::Off);
}

}  // namespace
}  // namespace kavrin_station
