// The service's frame inside the test process: the stop with a running job, and requests whose
// handling fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "kavrin_cli/serve.hpp"
#include "loopback.hpp"
#include "scratch.hpp"

namespace kavrin::serve {
namespace {

using namespace std::chrono_literals;

// Processes of this group that have not ended (zombies count as ended).
int alive_in_group(pid_t group) {
  int alive = 0;
  for (const std::string& name : testing::names_in("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    pid_t pgrp = 0;
    rest >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z') ++alive;
  }
  return alive;
}

// A stop whose worker never clears `running` still ends the process after about 5 s, with
// status 0, the job's whole process group killed and the work folder removed.
TEST(ServiceStop, KillsTheRunningGroupAndEndsAfterTheGrace) {
  testing::Scratch scratch;
  const std::string work = scratch.folder("work");
  scratch.file("work/j_1_x/run/run.json", "{}");
  int pids[2];
  ASSERT_EQ(::pipe(pids), 0);
  const auto began = std::chrono::steady_clock::now();
  const pid_t service = ::fork();
  ASSERT_GE(service, 0);
  if (service == 0) {
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      ::execl("/bin/sh", "sh", "-c", "sleep 100 & sleep 100", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(job, job);
    [[maybe_unused]] const ssize_t told = ::write(pids[1], &job, sizeof job);
    std::this_thread::sleep_for(300ms);  // the shell starts its two sleeps
    Service s;
    s.work_folder = work;
    s.board.running = {"j_1_x", job};
    s.stop();
  }
  pid_t job = 0;
  ASSERT_EQ(::read(pids[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
  int status = 0;
  ASSERT_EQ(::waitpid(service, &status, 0), service);
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(took, 5s);
  EXPECT_LT(took, 7s);
  EXPECT_EQ(testing::mode_of(work), 0u);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(alive_in_group(job), 0);
  ::close(pids[0]);
  ::close(pids[1]);
}

// A request whose handling throws while it holds the lock loses its connection; the lock is free
// again and later requests are answered.
TEST(ServiceHandle, AFailedRequestLeavesTheServiceUsable) {
  std::uint16_t port = 0;
  const int listener = testing::listen_loopback(port);
  ASSERT_GE(listener, 0);
  auto server = http::Server::make(listener);
  ASSERT_TRUE(server.ok());
  Service service;
  service.port = port;
  std::atomic<int> calls = 0;
  service.hook_locked = [&](Service&) {
    if (calls++ == 0) throw std::bad_alloc();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&] { answer_requests(service, **server); });
  const std::string request = "GET /v1/x HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  testing::Client first(port);
  ASSERT_TRUE(first.send(request));
  EXPECT_TRUE(first.closes_within(3000));
  for (int i = 0; i < 3; ++i) {
    testing::Client next(port);
    ASSERT_TRUE(next.send(request));
    EXPECT_TRUE(next.answer());
  }
  (*server)->close();
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace kavrin::serve
