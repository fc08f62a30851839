// Starting, watching and ending child processes.

#include "kavrin_process/child.hpp"
#include "kavrin_process/launch.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace kavrin::process {

// The arithmetic is unsigned and compared with the room left on the clock before anything is
// added, so no limit, however large, can overflow.
Clock::time_point deadline_after(Limit limit) {
  static_assert(std::is_same_v<Clock::duration, std::chrono::nanoseconds>);
  constexpr std::uint64_t NS = 1'000'000'000;
  const auto now = Clock::now();
  const auto room = static_cast<std::uint64_t>((Clock::time_point::max() - now).count());
  // Dividing first keeps the product below from wrapping. Past this test, seconds * NS is at most
  // `room`, which is below 2^63, and the nanoseconds add less than 2^32.
  if (limit.seconds > room / NS) return Clock::time_point::max();
  const std::uint64_t total = limit.seconds * NS + limit.nanoseconds;  // below 2^64: see above
  if (total > room) return Clock::time_point::max();
  // The cast keeps the value because `total` is at most `room`, itself taken from a signed count.
  return now + std::chrono::nanoseconds(static_cast<std::int64_t>(total));
}

std::optional<Pipe> open_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

std::optional<Child> start(const Start& start) {
  Launch spec;
  spec.program = start.program;
  spec.argv = {start.program};
  spec.env = start.environment;
  // If a standard stream is named twice the later entry wins; other numbers are all passed on in
  // order.
  for (const auto& [target, source] : start.descriptors) {
    if (target == STDIN_FILENO) {
      spec.in = source;
    } else if (target == STDOUT_FILENO) {
      spec.out = source;
    } else if (target == STDERR_FILENO) {
      spec.err = source;
    } else {
      spec.more.emplace_back(target, source);
    }
  }
  auto child = launch(spec);
  if (!child) return std::nullopt;
  if (!child->pidfd.open()) {
    ::kill(-child->pid, SIGKILL);  // its group, the child included
    // Reaps the killed child so that no zombie is left; only an interrupted wait is repeated.
    while (::waitpid(child->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }
  return std::move(*child);
}

namespace {

// The child's end as waitid tells it without reaping; si_pid 0 while it runs.
bool peek(int pidfd, siginfo_t& info) {
  for (;;) {
    // With WNOHANG waitid also returns 0 when nothing has ended, so si_pid is cleared first to
    // make 0 mean "still running". WNOWAIT leaves the child waitable for reap().
    info = siginfo_t{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      return true;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool exited_well(int pidfd, Clock::time_point deadline) {
  for (;;) {
    siginfo_t info;
    if (!peek(pidfd, info)) return false;
    if (info.si_pid != 0) return info.si_code == CLD_EXITED && info.si_status == 0;
    // The child is looked at before the clock, so one that has already ended is judged by its exit
    // code even if the deadline has passed. A past deadline still gets one look.
    if (Clock::now() >= deadline) return false;
    pollfd ended{pidfd, POLLIN, 0};
    ::poll(&ended, 1, 2);  // readable once the child has ended; a signal only cuts it short
  }
}

bool ended_by(int pidfd, Clock::time_point deadline) {
  for (;;) {
    siginfo_t info;
    // A failed look counts as ended here, whereas exited_well answers false to it.
    if (!peek(pidfd, info)) return true;  // nothing left to wait for
    if (info.si_pid != 0) return true;
    if (Clock::now() >= deadline) return false;
    pollfd ended{pidfd, POLLIN, 0};
    ::poll(&ended, 1, 2);
  }
}

void kill_group(int pidfd, pid_t group) {
  // The pidfd reaches exactly this child, and the group signal below also reaches processes it
  // started that stayed in its group. Results are ignored, as either may be gone already.
  if (pidfd >= 0) ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
  // Group 0 must be skipped: kill with 0 would signal the caller's own group.
  if (group > 0) ::kill(-group, SIGKILL);
}

void reap(int pidfd) {
  siginfo_t info{};
  // This wait has no deadline: it blocks until the child ends, so a child that may hang has to be
  // killed first.
  while (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED) != 0 && errno == EINTR) {
  }
}

}  // namespace kavrin::process
