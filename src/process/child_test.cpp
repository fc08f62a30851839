#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "kavrin_process/child.hpp"
#include "scratch.hpp"

namespace kavrin::process {
namespace {

using namespace std::chrono_literals;

// Ended: no such process, or one that only waits to be reaped by whoever adopted it.
bool gone(pid_t pid) {
  for (int i = 0; i < 300; ++i) {
    const std::string stat = kavrin::testing::contents("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    if (stat == "<missing>" || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z")) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A reader program started by a process that is then killed outright does not outlive it,
// although it leads a process group of its own.
TEST(Start, AChildDiesWithItsParent) {
  kavrin::testing::Scratch scratch;
  const std::string program = scratch.script("reader", "exec /bin/sleep 30");
  auto ids = open_pipe();
  ASSERT_TRUE(ids);
  const pid_t parent = ::fork();
  if (parent == 0) {
    auto child = start({program, {}, {}});
    const pid_t pid = child ? child->pid : 0;
    [[maybe_unused]] const ssize_t n = ::write(ids->write.get(), &pid, sizeof pid);
    ::pause();
    ::_exit(0);
  }
  ids->write.reset();
  pid_t reader = 0;
  ASSERT_EQ(::read(ids->read.get(), &reader, sizeof reader), static_cast<ssize_t>(sizeof reader));
  ASSERT_GT(reader, 0);
  EXPECT_EQ(::getpgid(reader), reader);
  ::kill(parent, SIGKILL);
  ::waitpid(parent, nullptr, 0);
  EXPECT_TRUE(gone(reader));
}

}  // namespace
}  // namespace kavrin::process
