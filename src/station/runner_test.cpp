/*
 * Drives run_compare_job with real child processes, and read_capped_output with real pipes. The
 * program at KAVRIN_DOUBLE plays the comparing program, and each test tells it through
 * KAVRIN_DOUBLE_ variables how to behave. The moments of a tick are handed in as plain numbers, so
 * a job comes due without any waiting: a first call lets the scan see the inputs, a second one
 * runs the jobs. Scan state, job run and stop flag live in the fixture and are shared by the calls
 * of a test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "kavrin_process/child.hpp"
#include "kavrin_station/runner.hpp"
#include "testing/double.hpp"

namespace kavrin_station {
namespace {

using namespace std::chrono_literals;
using Kind = WatchEvent::Kind;

// The same text as the constant in runner.cpp, which sits in an unnamed namespace and can't be
// reached from here; a change to one needs the other.
constexpr const char* ENDED_EARLY = "the program that compares ended before it was done";

class Runner : public testing::WithJobs {
 protected:
  kavrin_watch::ScanState scan{jobs, 0s, {}};
  JobRun run{KAVRIN_DOUBLE, {"json", "pdf", "xlsx"}, "de"};
  std::atomic<bool> stop{false};

  // The events of the tick in which the jobs made beforehand are due.
  std::vector<WatchEvent> tick() {
    // Seeing a job for the first time must not run it, so this call yields no event.
    auto seen = run_compare_job(scan, 0s, stop, run);
    EXPECT_TRUE(seen && seen->empty());
    auto events = run_compare_job(scan, 1s, stop, run);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failed tick the caller gets an empty list.
    EXPECT_TRUE(events) << (events ? "" : events.error().text);
    return events ? *events : std::vector<WatchEvent>{};
  }
  std::set<std::string> results(const std::string& job = "j") {
    return kavrin::testing::names_in(scratch / ("jobs/" + job + "/results"));
  }
};

TEST_F(Runner, TurnsEachWayTheProgramEndsIntoAnEvent) {
  const std::string usage = R"({"error":{"code":"usage","message":"no such locale","status":3}})";
  struct Case {
    const char* what;
    const char* exit;
    const char* run;  // run.json; nullptr for none
    std::string errors;
    const char* signal;
    WatchEvent expected;  // job and folder filled in below
  };
  // Done needs a normal exit with status 0 to 2 and a run record whose state is "done". Otherwise
  // the first line that parses as JSON decides: "[1]" parses, so the search ends there and the
  // usage complaint after it is not read. The code turns to "failed" only for status 3 with
  // "usage" or "failed"; "aborted" keeps "worker_ended" but still hands on its message. In "not
  // UTF-8" one bad byte empties the whole text, so the good line before it is lost too.
  const Case cases[] = {
      {"same", "0", R"({"format":"kavrin.run","state":"done"})", "", nullptr, {Kind::Done, "", "", "same", "", ""}},
      {"changed", "1", R"({"state":"done"})", "", nullptr, {Kind::Done, "", "", "changed", "", ""}},
      {"review", "2", "{\"state\" : \"done\"}\n\r\t ", "", nullptr, {Kind::Done, "", "", "review", "", ""}},
      {"still running", "1", R"({"state":"running"})", "", nullptr, {Kind::Failed, "", "", "", "worker_ended", ENDED_EARLY}},
      {"no run record", "0", nullptr, "", nullptr, {Kind::Failed, "", "", "", "worker_ended", ENDED_EARLY}},
      {"run record not JSON", "0", R"({"state":"done"} x)", "", nullptr, {Kind::Failed, "", "", "", "worker_ended", ENDED_EARLY}},
      {"status beyond 2", "4", R"({"state":"done"})", "", nullptr, {Kind::Failed, "", "", "", "worker_ended", ENDED_EARLY}},
      {"usage", "3", nullptr, usage + "\n", nullptr, {Kind::Failed, "", "", "", "failed", "no such locale"}},
      {"failed", "3", nullptr, R"({"error":{"code":"failed","message":"m","status":3}})", nullptr, {Kind::Failed, "", "", "", "failed", "m"}},
      {"aborted", "3", R"({"state":"aborted"})", R"({"error":{"code":"aborted","message":"stopped","status":3}})", nullptr, {Kind::Failed, "", "", "", "worker_ended", "stopped"}},
      {"usage code with status 2", "2", nullptr, usage, nullptr, {Kind::Failed, "", "", "", "worker_ended", "no such locale"}},
      {"plain lines first", "3", nullptr, "warming up\r\nnot {json\r\n" + usage + "\r\n{\"error\":{}}\n", nullptr, {Kind::Failed, "", "", "", "failed", "no such locale"}},
      {"a first JSON line without a code", "3", nullptr, "[1]\n" + usage, nullptr, {Kind::Failed, "", "", "", "worker_ended", ENDED_EARLY}},
      {"not UTF-8", "3", nullptr, usage + "\n\xff\n", nullptr, {Kind::Failed, "", "", "", "worker_ended", ENDED_EARLY}},
      {"empty message", "3", nullptr, R"({"error":{"code":"usage","message":"","status":3}})", nullptr, {Kind::Failed, "", "", "", "failed", ""}},
      {"killed from outside", "0", R"({"state":"done"})", R"({"error":{"code":"failed","message":"late","status":3}})", "9", {Kind::Failed, "", "", "", "worker_ended", "late"}},
  };
  for (const Case& c : cases) {
    // The variables below that depend on a condition are set only when the case has them, so those
    // of the case before must not carry over.
    clear();
    kavrin::testing::Scratch fresh;
    // A new folder and a new scan state for each case: job "j" is then not one already handled,
    // and its results come from this case alone.
    scan = {fresh.folder("jobs"), 0s, {}};
    fresh.file("jobs/j/a/x.dxf", "a");
    fresh.file("jobs/j/b/x.dxf", "b");
    set("KAVRIN_DOUBLE_EXIT", c.exit);
    if (c.run != nullptr) set("KAVRIN_DOUBLE_RUN", c.run);
    if (!c.errors.empty()) set("KAVRIN_DOUBLE_STDERR", c.errors);
    if (c.signal != nullptr) set("KAVRIN_DOUBLE_SIGNAL", c.signal);
    const auto events = tick();
    ASSERT_EQ(events.size(), 1u) << c.what;
    WatchEvent expected = c.expected;
    expected.job = "j";
    const auto folders = kavrin::testing::names_in(fresh / "jobs/j/results");
    // The result folder's name can't be known beforehand, so it is read from the disk and put into
    // the expected event.
    if (expected.kind == Kind::Done) {
      ASSERT_EQ(folders.size(), 1u) << c.what;
      expected.folder = fresh / ("jobs/j/results/" + *folders.begin());
      EXPECT_EQ(folders.begin()->size(), 20u);
      EXPECT_EQ(kavrin::testing::names_in(expected.folder), std::set<std::string>{"run.json"});
    } else {
      // Holds even for the cases that wrote a run.json: the output of a failed job is discarded.
      EXPECT_TRUE(folders.empty()) << c.what;
    }
    EXPECT_EQ(events[0], expected) << c.what << ": " << events[0].code << " / " << events[0].message;
  }
}

// Opening a pipe for reading normally blocks until a writer comes, so a reader of run.json that
// waited for one would show here as a test that never ends.
TEST_F(Runner, ARunRecordThatIsAPipeDoesNotHoldTheWatcher) {
  make_job("j");
  set("KAVRIN_DOUBLE_PIPE", "1");
  const auto events = tick();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, "worker_ended");
}

TEST_F(Runner, HandsTheProgramItsArgumentsAndOnlyItsOwnVariables) {
  make_job("j");
  const std::string record = scratch / "record";
  set("KAVRIN_DOUBLE_RECORD", record);
  set("KAVRIN_DWG_SECONDS", "7");
  set("HOME", "/home/someone");
  set("LANG", "de_DE.UTF-8");
  set("kavrin_lower", "1");
  // PATH has to exist here, or its absence from the child's variables would prove nothing.
  ASSERT_NE(std::getenv("PATH"), nullptr);
  tick();
  ::unsetenv("KAVRIN_DWG_SECONDS");
  ::unsetenv("kavrin_lower");
  std::vector<std::string> args;
  std::set<std::string> names;
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("arg ")) args.push_back(line.substr(4));
    // The position of "=" counts from the start of the line, hence the minus 4: in "env LANG=x" it
    // is 8, which leaves the 4 letters of "LANG".
    if (line.starts_with("env ")) names.insert(line.substr(4, line.find('=') - 4));
  }
  const std::string job = jobs + "/j";
  // The launch has 11 strings, but the program's own name is not recorded. ASSERT, since the lines
  // below index into the list.
  ASSERT_EQ(args.size(), 10u);
  EXPECT_EQ(args[0], "compare");
  EXPECT_EQ(args[1], job + "/a");
  EXPECT_EQ(args[2], job + "/b");
  EXPECT_EQ(args[3], "--output");
  // While the job runs its output has an unfinished name; only finish_job_output gives it the
  // final one.
  EXPECT_TRUE(args[4].starts_with(job + "/results/.unfinished-")) << args[4];
  EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()),
            (std::vector<std::string>{"--formats", "json,pdf,xlsx", "--locale", "de", "--json"}));
  std::set<std::string> expected{"KAVRIN_DWG_SECONDS", "KAVRIN_DOUBLE_RECORD"};
  for (const char* passed : {"TMP", "TEMP", "TMPDIR", "SYSTEMROOT"}) {
    // These are passed on only if the machine running the test has them, so the expected set is
    // built from the environment.
    if (std::getenv(passed) != nullptr) expected.insert(passed);
  }
  EXPECT_EQ(names, expected);
}

TEST_F(Runner, RunsDueJobsInNameOrder) {
  // Made in reverse, so that the order of creation can't pass for the order of names.
  make_job("j2");
  make_job("j1");
  set("KAVRIN_DOUBLE_RUN", R"({"state":"done"})");
  const auto events = tick();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].job, "j1");
  EXPECT_EQ(events[1].job, "j2");
  EXPECT_TRUE(tick().empty()) << "handled for these inputs";
}

TEST_F(Runner, AMissingProgramFailsTheTickAndRemovesTheOutput) {
  make_job("j");
  run.program = scratch / "no-such-kavrin";
  ASSERT_TRUE(run_compare_job(scan, 0s, stop, run));
  // A launch that fails ends the whole tick with an error; it does not become a Failed event.
  EXPECT_FALSE(run_compare_job(scan, 1s, stop, run));
  EXPECT_TRUE(results().empty());
  EXPECT_TRUE(run_compare_job(scan, 2s, stop, run)) << "handled: not tried again";
}

// Ended: no such process, or one that only waits to be reaped by whoever adopted it.
bool gone(pid_t pid) {
  // The end of a process is not instant after the kill, so this looks up to 200 times, 10 ms
  // apart: about 2 s.
  for (int i = 0; i < 200; ++i) {
    const std::string stat = kavrin::testing::contents("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may itself hold ")", so the last one counts. The
    // state letter follows two places on: in "12 (sh) Z" the parenthesis is at 6 and the letter at
    // 8.
    const auto paren = stat.rfind(')');
    if (stat == "<missing>" || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z")) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(Runner, AStopKillsTheJobWithItsGroupAndMakesNoEvent) {
  make_job("j1");
  make_job("j2");
  const std::string grandchild = scratch / "grandchild";
  const std::string terminated = scratch / "terminated";
  set("KAVRIN_DOUBLE_SLEEP", "30000");
  set("KAVRIN_DOUBLE_CHILD", grandchild);
  set("KAVRIN_DOUBLE_TERM", terminated);
  set("KAVRIN_DOUBLE_RUN", R"({"state":"done"})");
  ASSERT_TRUE(run_compare_job(scan, 0s, stop, run));
  // The stop waits for the grandchild's file, so it strikes a job that is running and has a
  // process below it.
  std::thread stopper([&] {
    while (kavrin::testing::contents(grandchild) == "<missing>") std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(20ms);
    stop = true;
  });
  auto events = run_compare_job(scan, 1s, stop, run);
  // Joined before any ASSERT: an early return with a joinable thread would end the whole test
  // program.
  stopper.join();
  ASSERT_TRUE(events);
  EXPECT_TRUE(events->empty());
  // SIGKILL can't be handled, so this text shows that SIGTERM came first and left time to react.
  EXPECT_EQ(kavrin::testing::contents(terminated), "aborted\n") << "asked to end first";
  EXPECT_TRUE(gone(std::stoi(kavrin::testing::contents(grandchild))));
  EXPECT_TRUE(results("j1").empty());
  EXPECT_TRUE(results("j2").empty()) << "the second job never started";
}

// Writes the bytes into a pipe from a thread of its own and reads them back capped.
std::string capped(const std::string& bytes) {
  auto pipe = kavrin::process::open_pipe();
  // A pipe holds a limited amount, so writing and reading in one thread could block for good. The
  // write end moves into the thread and closes with it, which gives the reader its end of input.
  // The reader closes its end at the cap; with SIGPIPE ignored, the next write then fails and ends
  // the loop instead of killing the test.
  std::thread writer([&, fd = std::move(pipe->write)] {
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  });
  std::string text = read_capped_output(std::move(pipe->read));
  writer.join();
  return text;
}

TEST(ReadCappedOutput, TakesAtMost64KiBOfValidText) {
  // One byte below the cap of 65,536. With "\xc3\xa4" after it only "\xc3" still fits, and that
  // half letter is dropped. After 65,534 letters both bytes fit and stay. "\xe0\x80" can't begin
  // any letter, so nothing is trimmed and the whole text counts as invalid. Below the cap nothing
  // is trimmed either, so "ab\xe2\x82" gives an empty text.
  const std::string a(65'535, 'a');
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"short", "complaint\n", "complaint\n"},
      {"empty", "", ""},
      {"longer than the cap", a + "bcdef", a + "b"},
      {"a two-byte letter cut", a + "\xc3\xa4", a},
      {"a three-byte letter cut", std::string(65'534, 'a') + "\xe2\x82\xac", std::string(65'534, 'a')},
      {"a four-byte letter cut", std::string(65'533, 'a') + "\xf0\x9f\x98\x80", std::string(65'533, 'a')},
      {"a letter that ends at the cap", std::string(65'534, 'a') + "\xc3\xa4", std::string(65'534, 'a') + "\xc3\xa4"},
      {"an invalid byte at the cap", a + "\xff", ""},
      {"an impossible start at the cap", std::string(65'534, 'a') + "\xe0\x80", ""},
      {"invalid early", "\xff" + a, ""},
      {"cut short by its end", "ab\xe2\x82", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(capped(c.bytes), c.text) << c.what;
}

}  // namespace
}  // namespace kavrin_station
