// One exchange with a reader program: start it, feed its input and collect its answer on two
// detached threads, bound both in time and size, then reap it (killing it and its group first
// unless it ended well).

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <memory>
#include <pthread.h>
#include <unistd.h>
#include <utility>

#include "kavrin_cli/posix.hpp"
#include "kavrin_cli/sidecar.hpp"

namespace kavrin::sidecar {
namespace {

using process::Clock;
using process::deadline_after;
using process::exited_well;
using process::open_pipe;

// The reader thread's one message; shared, so it outlives whichever side ends first.
struct Outcome {
  std::mutex lock;
  std::condition_variable arrived;
  bool done = false;
  std::optional<std::string> bytes;
};

// Writes the whole input, then closes the pipe. A closed input (EPIPE) or any other error ends
// it quietly; SIGPIPE is blocked in this thread, and one left pending dies with the thread.
struct Feed {
  Fd to;
  std::string input;

  void operator()() {
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = ::write(to.get(), input.data() + done, input.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
};

// The whole stream, read in pieces of at most 64 KiB; nothing on a read error or as soon as it
// grows beyond `size_limit` bytes.
std::optional<std::string> read_bounded(int fd, std::uint64_t size_limit) {
  constexpr std::size_t PIECE = 65'536;
  std::string bytes;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + PIECE);
    const ssize_t n = ::read(fd, bytes.data() + had, PIECE);
    if (n < 0 && errno == EINTR) {
      bytes.resize(had);
      continue;
    }
    if (n < 0) return std::nullopt;
    bytes.resize(had + static_cast<std::size_t>(n));
    if (n == 0) return bytes;
    if (bytes.size() > size_limit) return std::nullopt;
  }
}

struct Collect {
  Fd from;
  std::uint64_t size_limit;
  std::shared_ptr<Outcome> outcome;

  void operator()() {
    auto bytes = read_bounded(from.get(), size_limit);
    from.reset();
    std::lock_guard held(outcome->lock);
    outcome->bytes = std::move(bytes);
    outcome->done = true;
    outcome->arrived.notify_one();
  }
};

// Runs `job` on a detached thread that owns it; false when no thread starts (the job is then
// dropped, closing what it owns).
template <class Job>
bool detach(Job job) {
  auto owned = std::make_unique<Job>(std::move(job));
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int failed = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        std::unique_ptr<Job> mine(static_cast<Job*>(raw));
        (*mine)();
        return nullptr;
      },
      owned.get());
  pthread_attr_destroy(&attributes);
  if (failed) return false;
  owned.release();  // the thread's now
  return true;
}

// The reader thread's outcome, or nothing when none arrives by the deadline.
std::optional<std::string> await(Outcome& outcome, Clock::time_point deadline) {
  std::unique_lock held(outcome.lock);
  if (!outcome.arrived.wait_until(held, deadline, [&] { return outcome.done; })) {
    return std::nullopt;
  }
  return std::move(outcome.bytes);
}

// Kills the child and its group unless it ended well, empties RUNNING and only then reaps the
// child, so the slot never names a process that could be recycled.
void finish(int pidfd, bool kill) {
  if (kill) kill_running();
  {
    std::lock_guard held(RUNNING.lock);
    RUNNING.pidfd = -1;
    RUNNING.group = 0;
  }
  process::reap(pidfd);
}

}  // namespace

std::optional<std::string> ask(const std::string& program, std::string_view input, Limit limit,
                               std::uint64_t size_limit) {
  auto to_child = open_pipe();
  auto from_child = open_pipe();
  if (!to_child || !from_child) return std::nullopt;
  auto child = process::start({program, {}, {{STDIN_FILENO, to_child->read.get()},
                                             {STDOUT_FILENO, from_child->write.get()}}});
  if (!child) return std::nullopt;
  const auto deadline = deadline_after(limit);
  to_child->read.reset();
  from_child->write.reset();
  const int pidfd = child->pidfd.get();
  {
    std::lock_guard held(RUNNING.lock);
    RUNNING.pidfd = pidfd;
    RUNNING.group = child->pid;
  }

  auto outcome = std::make_shared<Outcome>();
  const bool threads = detach(Feed{std::move(to_child->write), std::string(input)}) &&
                       detach(Collect{std::move(from_child->read), size_limit, outcome});
  std::optional<std::string> answer;
  if (threads) answer = await(*outcome, deadline);
  // An empty answer is nothing however the child ends, so it is not waited for.
  const bool good = answer && !answer->empty() && exited_well(pidfd, deadline);
  finish(pidfd, !good);
  if (!good) return std::nullopt;
  return answer;
}

}  // namespace kavrin::sidecar
