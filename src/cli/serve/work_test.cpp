// The job worker with a fake compare: its child's arguments, environment and state, the time
// limit, the outcome of each kind of end, and no process left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "service_testing.hpp"

namespace kavrin::serve {
namespace {

using testing::Running;
using kavrin::testing::contents;

std::string error_of(const std::string& document) {
  const std::size_t at = document.find("\"error\":");
  return document.substr(at + 8, document.find(",\"formats\"") - at - 8);
}

// Processes whose command line holds `mark` (zombies excepted).
int alive_with(const std::string& mark) {
  int alive = 0;
  for (const std::string& name : kavrin::testing::names_in("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = contents("/proc/" + name + "/cmdline");
    std::ifstream stat("/proc/" + name + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    const bool zombie = close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
    if (!zombie && line.find(mark) != std::string::npos) ++alive;
  }
  return alive;
}

TEST(ServiceWorker, TheChildsArgumentsEnvironmentAndState) {
  ::setenv("KAVRIN_DWG_READER", "/x/dwg", 1);
  ::setenv("kavrin_x", "1", 1);
  ::setenv("TMPDIR", "/tmp", 1);
  // What serve sets, inherited by the worker thread: the child must not keep it.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  Running running;
  running.scratch().folder("root/a");
  running.scratch().folder("root/b");
  running.behave("exit 3");
  const std::string id = running.order(R"({"a":"a","b":"b","formats":["json","pdf"],"locale":"de","reference":"Q-17"})");
  running.ended_document(id);
  const std::string folder = running.work() + "/" + id;
  EXPECT_EQ(contents(running.log() + "/argv"),
            "compare\n" + running.root() + "/a\n" + running.root() + "/b\n--output\n" + folder +
                "/run\n--formats\njson,pdf\n--locale\nde\n--json\n--reference\nQ-17\n");
  const std::string env = contents(running.log() + "/env");
  EXPECT_NE(env.find("KAVRIN_DWG_READER=/x/dwg\n"), std::string::npos);
  EXPECT_NE(env.find("TMPDIR=/tmp\n"), std::string::npos);
  EXPECT_EQ(env.find("kavrin_x"), std::string::npos);
  EXPECT_EQ(env.find("HOME="), std::string::npos);
  EXPECT_EQ(env.find("\nPATH="), std::string::npos);
  EXPECT_EQ(contents(running.log() + "/cwd"), folder + "\n");
  // Nothing blocked, nothing ignored, and only the three standard streams open.
  // (Signals 32 and 33 belong to the C library, which keeps them from sigaction.)
  const std::string signals = contents(running.log() + "/signals");
  const std::uint64_t blocked = std::stoull(signals.substr(signals.find("SigBlk:") + 8, 16), nullptr, 16);
  const std::uint64_t ignored = std::stoull(signals.substr(signals.find("SigIgn:") + 8, 16), nullptr, 16);
  EXPECT_EQ(blocked, 0u) << signals;
  EXPECT_EQ(ignored & ~std::uint64_t{0x180000000}, 0u) << signals;
  const std::string fds = contents(running.log() + "/fds");
  EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("eventpoll"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("eventfd"), std::string::npos) << fds;
  // Without a reference the arguments end with --json; an empty one is an empty last argument.
  running.ended_document(running.order(R"({"a":"a","b":"b"})"));
  EXPECT_EQ(contents(running.log() + "/argv").substr(contents(running.log() + "/argv").size() - 8), "\n--json\n");
  running.ended_document(running.order(R"({"a":"a","b":"b","reference":""})"));
  const std::string with_empty = contents(running.log() + "/argv");
  EXPECT_EQ(with_empty.substr(with_empty.size() - 13), "--reference\n\n");
}

TEST(ServiceWorker, OutcomesOfEachEnd) {
  Running running;
  running.scratch().folder("root/q");
  const std::string root = running.root();
  struct Case {
    std::string behave;
    std::string error;
    bool done;
  } cases[] = {
      {R"(echo 'noise' >&2; echo '{"error":{"code":"usage","message":"bad )" + root + R"(/q/x.dxf","status":3}}' >&2; exit 3)",
       R"({"code":"failed","message":"bad q/x.dxf"})", false},
      {R"(echo '{"error":{"code":"aborted","message":"m","status":3}}' >&2; exit 3)",
       R"({"code":"worker_ended","message":"the process that calculated ended before it was done"})", false},
      {R"(echo '{"error":{"code":"failed","message":"m","status":3}}' >&2; echo 5 >&2; exit 3)",
       R"({"code":"worker_ended","message":"the process that calculated ended before it was done"})", false},
      {R"(echo '{"error":{"code":"failed","status":3}}' >&2; exit 3)",
       R"({"code":"failed","message":"the comparison did not finish"})", false},
      {R"(echo '{"error":{"code":"failed","message":"m","status":3}}' >&2; exit 2)",
       R"({"code":"worker_ended","message":"the process that calculated ended before it was done"})", false},
      {R"(mkdir -p "$5"; echo '{"state":"running"}' > "$5/run.json"; exit 0)",
       R"({"code":"worker_ended","message":"the process that calculated ended before it was done"})", false},
      {R"(mkdir -p "$5"; echo '{"state":"done"}  ' > "$5/run.json"; exit 2)", "null", true},
      {R"(mkdir -p "$5"; echo '{"state":"done"}' > "$5/run.json"; kill -9 $$)",
       R"({"code":"worker_ended","message":"the process that calculated ended before it was done"})", false},
      // More than a pipe holds before the end: drained while it runs, the complaint kept.
      {R"(echo '{"error":{"code":"failed","message":"big","status":3}}' >&2; /usr/bin/head -c 204800 /dev/zero | /usr/bin/tr '\0' 'x' >&2; echo >&2; exit 3)",
       R"({"code":"failed","message":"big"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behave);
    running.behave(c.behave);
    const auto began = std::chrono::steady_clock::now();
    const std::string id = running.order(R"({"a":"q","b":"q"})");
    const std::string document = running.ended_document(id);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_EQ(error_of(document), c.error);
    EXPECT_EQ(kavrin::testing::mode_of(running.work() + "/" + id) != 0, c.done);
  }
  // The cut after 65,536 bytes splits a character: the complaint before it still counts.
  running.behave(R"(printf '{"error":{"code":"failed","message":"cut","status":3}}\n' >&2; )"
                 R"(/usr/bin/head -c 65480 /dev/zero | /usr/bin/tr '\0' 'x' >&2; printf '\303\251\303\251' >&2; exit 3)");
  EXPECT_EQ(error_of(running.ended_document(running.order(R"({"a":"q","b":"q"})"))),
            R"({"code":"failed","message":"cut"})");
  // A folder of the job's id that exists already.
  {
    auto held = running.service().lock();
    const std::string next = "j_" + std::to_string(running.service().board.count + 1) + "_";
    running.service().draw = [](std::size_t) -> kavrin_model::Result<std::string, Refusal> {
      return std::string("AAAAAAAAAAAA");
    };
    std::filesystem::create_directory(running.work() + "/" + next + "AAAAAAAAAAAA");
  }
  const std::string taken = error_of(running.ended_document(running.order(R"({"a":"q","b":"q"})")));
  EXPECT_EQ(taken.rfind(R"({"code":"failed","message":"no process for this job: File exists (os error 17))", 0), 0u) << taken;
}

TEST(ServiceWorker, ASideReplacedByALinkOutOfTheRootFails) {
  Running running;
  running.scratch().folder("root/q");
  running.scratch().folder("outside");
  running.behave("exec /bin/sleep 100");
  const std::string blocker = running.order(R"({"a":"q","b":"q"})");
  const std::string id = running.order(R"({"a":"q","b":"q"})");
  running.wait_running(blocker);
  std::filesystem::remove(running.root() + "/q");
  running.scratch().link("root/q", running.scratch() / "outside");
  running.ask("DELETE", "/v1/jobs/" + blocker);
  EXPECT_EQ(error_of(running.ended_document(id)),
            R"({"code":"failed","message":"no process for this job: the side is no longer below the root"})");
}

// A fake compare that starts a fake reader program in a process group of its own, which starts a
// grandchild; then waits. DELETE, the time limit and the stop leave no process of it behind.
// The sleeps run as "$log/sleeper", a link to sleep, so only they carry that name.
constexpr std::string_view kWithReader =
    "/usr/bin/setsid /bin/sh -c \"$log/sleeper 101 & $log/sleeper 102\" &\n"
    "\"$log/sleeper\" 103 &\n"
    "wait\n";

TEST(ServiceWorker, NoProcessOfAJobOutlivesIt) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  Running running(16, std::chrono::seconds(1));
  running.scratch().folder("root/q");
  running.behave(kWithReader);
  const std::string kMark = running.log() + "/sleeper";
  ASSERT_EQ(::symlink("/bin/sleep", kMark.c_str()), 0);
  // The time limit.
  const std::string timed = running.order(R"({"a":"q","b":"q"})");
  EXPECT_EQ(error_of(running.ended_document(timed)),
            R"({"code":"time","message":"the job took longer than a job may"})");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(alive_with(kMark), 0);
  // DELETE.
  running.service().job_limit = std::chrono::seconds(3600);
  const std::string deleted = running.order(R"({"a":"q","b":"q"})");
  running.wait_running(deleted);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(alive_with(kMark), 4);  // the reader (its command line names the sleeper) and three sleeps
  running.ask("DELETE", "/v1/jobs/" + deleted);
  running.ended_document(deleted);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(alive_with(kMark), 0);
  // The stop: the worker records the end of its job and returns.
  const std::string stopped = running.order(R"({"a":"q","b":"q"})");
  running.wait_running(stopped);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  running.end_worker();
  {
    auto held = running.service().lock();
    EXPECT_FALSE(running.service().board.running);
    running.service().reap_orphans();
    EXPECT_EQ(running.service().board.jobs.at(stopped).state, JobState::Failed);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(alive_with(kMark), 0);
}

}  // namespace
}  // namespace kavrin::serve
