#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "kavrin_cli/sidecar.hpp"
#include "scratch.hpp"

namespace kavrin::sidecar {
namespace {

using kavrin::testing::Scratch;

constexpr Limit TEN_SECONDS{10, 0};
constexpr Limit ONE_SECOND{1, 0};
constexpr Limit SHORT{0, 300'000'000};  // for programs that never answer
constexpr std::uint64_t NO_SIZE_LIMIT = UINT64_MAX;

// Every call leaves RUNNING empty and no child of the test process behind.
void expect_nothing_left() {
  {
    std::lock_guard held(RUNNING.lock);
    EXPECT_EQ(RUNNING.pidfd, -1);
    EXPECT_EQ(RUNNING.group, 0);
  }
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  return bytes;
}

struct Case {
  const char* what;
  const char* body;
  std::string input;
  Limit limit;
  std::uint64_t size_limit;
  std::optional<std::string> answer;
};

TEST(Ask, AnswersOnlyAfterACompleteBoundedOutputAndExitZero) {
  const std::string three_mib = pattern(3 << 20);
  const Case cases[] = {
      {"echo", "exec /bin/cat", "drawing bytes", TEN_SECONDS, NO_SIZE_LIMIT, "drawing bytes"},
      {"echo of megabytes, both pipes busy at once", "exec /bin/cat", three_mib, TEN_SECONDS,
       NO_SIZE_LIMIT, three_mib},
      {"exactly the size limit", "printf 12345678", "", TEN_SECONDS, 8, "12345678"},
      {"one byte over the size limit", "printf 123456789", "", TEN_SECONDS, 8, std::nullopt},
      {"exactly the limit over many pieces", "exec /bin/head -c 200000 /dev/zero", "",
       TEN_SECONDS, 200000, std::string(200000, '\0')},
      {"one byte over it over many pieces", "exec /bin/head -c 200001 /dev/zero", "",
       TEN_SECONDS, 200000, std::nullopt},
      {"answer, then exit 1", "printf answer; exit 1", "", TEN_SECONDS, NO_SIZE_LIMIT,
       std::nullopt},
      {"answer, then killed", "printf answer; kill -KILL $$", "", TEN_SECONDS, NO_SIZE_LIMIT,
       std::nullopt},
      {"exit 0 without output", "exit 0", "input", TEN_SECONDS, NO_SIZE_LIMIT, std::nullopt},
      {"exit 0 without reading a large input", "printf ok", pattern(4 << 20), TEN_SECONDS,
       NO_SIZE_LIMIT, "ok"},
      {"megabytes on standard error", "/bin/head -c 8388608 /dev/zero >&2; printf ok", "",
       TEN_SECONDS, NO_SIZE_LIMIT, "ok"},
      {"an empty environment", "/bin/cat /proc/$$/environ; printf end", "", TEN_SECONDS,
       NO_SIZE_LIMIT, "end"},
      {"the largest time limit", "exec /bin/cat", "x", Limit{UINT64_MAX, 999'999'999},
       NO_SIZE_LIMIT, "x"},
      {"no answer by the deadline", "exec /bin/sleep 30", "", SHORT, NO_SIZE_LIMIT,
       std::nullopt},
      {"answer, output closed, still running at the deadline",
       "printf answer; exec >&-; exec /bin/sleep 30", "", SHORT, NO_SIZE_LIMIT,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch folder;
    const auto answer = ask(folder.script("reader", c.body), c.input, c.limit, c.size_limit);
    EXPECT_EQ(answer.has_value(), c.answer.has_value());
    if (answer && c.answer) {
      EXPECT_TRUE(*answer == *c.answer) << answer->size() << " bytes";
    }
    expect_nothing_left();
  }
}

TEST(Ask, ProgramsThatCannotStartGiveNothing) {
  Scratch folder;
  const std::string not_executable = folder.file("plain", "#!/bin/sh\nprintf x\n", 0644);
  const std::string with_nul = folder.script("reader", "printf x") + std::string(1, '\0');
  for (const std::string& program :
       {folder.at("absent"), not_executable, folder.path(), std::string(), with_nul}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(ask(program, "x", TEN_SECONDS, NO_SIZE_LIMIT), std::nullopt);
    expect_nothing_left();
  }
}

// The child runs with no signal blocked and none ignored, whatever the caller's mask and
// dispositions (`kavrin` ignores SIGPIPE). The state is read by grep started through env, as
// dash clears its mask. Only glibc's two internal signals, 32 and 33, reach the program
// ignored: posix_spawn sets them so in the child, beyond any attribute; a glibc program
// installs its own handlers.
TEST(Ask, ResetsTheSignalMaskAndDispositions) {
  Scratch folder;
  const std::string program = folder.file(
      "reader", "#!/usr/bin/env -S /bin/grep -hE ^Sig(Blk|Ign) /proc/self/status\n", 0755);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t mask_before;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &mask_before), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction pipe_before {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &pipe_before), 0);

  const auto answer = ask(program, "", TEN_SECONDS, NO_SIZE_LIMIT);

  sigaction(SIGPIPE, &pipe_before, nullptr);
  pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  ASSERT_TRUE(answer);
  const std::string prefix = "SigBlk:\t0000000000000000\nSigIgn:\t";
  ASSERT_EQ(answer->size(), prefix.size() + 17);
  EXPECT_EQ(answer->substr(0, prefix.size()), prefix);
  constexpr std::uint64_t GLIBC_INTERNAL = 3ull << 31;
  EXPECT_EQ(std::stoull(answer->substr(prefix.size()), nullptr, 16) & ~GLIBC_INTERNAL, 0u);
  expect_nothing_left();
}

TEST(Ask, TheChildLeadsItsGroupWithStandardErrorDiscarded) {
  Scratch folder;
  const std::string program = folder.script("reader",
                                            "read pid comm state ppid group rest < /proc/$$/stat\n"
                                            "test \"$pid\" = \"$group\" && echo leads its group\n"
                                            "/bin/readlink /proc/$$/fd/2");
  EXPECT_EQ(ask(program, "", TEN_SECONDS, NO_SIZE_LIMIT), "leads its group\n/dev/null\n");
  expect_nothing_left();
}

// A process the reader started dies with it: the test process becomes the reaper of orphans
// to see how the reader's own child ended.
TEST(Ask, KillsTheReadersGroupOnTimeout) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  Scratch folder;
  const std::string program = folder.script(
      "reader", "/bin/sleep 30 &\necho $! > " + folder.at("grandchild") + "\nexec /bin/sleep 30");
  EXPECT_EQ(ask(program, "", ONE_SECOND, NO_SIZE_LIMIT), std::nullopt);

  pid_t grandchild = 0;
  std::ifstream(folder.at("grandchild")) >> grandchild;
  ASSERT_GT(grandchild, 0);
  int status = 0;
  pid_t reaped = 0;
  for (int tries = 0; tries < 1000 && reaped == 0; ++tries) {
    reaped = ::waitpid(grandchild, &status, WNOHANG);
    if (reaped == 0) ::usleep(2000);
  }
  if (reaped == 0) {  // still alive: end it here so later tests see no stray child
    ::kill(grandchild, SIGKILL);
    ::waitpid(grandchild, &status, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_EQ(reaped, grandchild);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  expect_nothing_left();
}

// The abort path's view: while a reader runs, RUNNING names it, and killing through the slot
// takes the answer it would have given.
TEST(Ask, KillRunningEndsTheCall) {
  Scratch folder;
  const std::string program = folder.script("reader", "/bin/sleep 2; printf answer");
  std::optional<std::string> answer = "not yet";
  std::thread caller([&] { answer = ask(program, "", TEN_SECONDS, NO_SIZE_LIMIT); });
  for (bool running = false; !running; ::usleep(1000)) {
    std::lock_guard held(RUNNING.lock);
    running = RUNNING.pidfd >= 0 && RUNNING.group > 0;
  }
  kill_running();
  caller.join();
  EXPECT_EQ(answer, std::nullopt);
  expect_nothing_left();
}

}  // namespace
}  // namespace kavrin::sidecar
