// Starting, watching and ending child processes.

#include "kavrin_process/child.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace kavrin::process {

Clock::time_point deadline_after(Limit limit) {
  static_assert(std::is_same_v<Clock::duration, std::chrono::nanoseconds>);
  constexpr std::uint64_t NS = 1'000'000'000;
  const auto now = Clock::now();
  const auto room = static_cast<std::uint64_t>((Clock::time_point::max() - now).count());
  if (limit.seconds > room / NS) return Clock::time_point::max();
  const std::uint64_t total = limit.seconds * NS + limit.nanoseconds;  // below 2^64: see above
  if (total > room) return Clock::time_point::max();
  return now + std::chrono::nanoseconds(static_cast<std::int64_t>(total));
}

std::optional<Pipe> open_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

namespace {

// The child's descriptors are at most this; sources are copied above it first, so that no
// dup2 in the child overwrites the source of a later one.
constexpr int HIGHEST_TARGET = 9;

std::optional<pid_t> spawn(const Start& start, const std::vector<int>& sources) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::nullopt;
  }
  sigset_t none;
  sigset_t catchable;
  sigemptyset(&none);
  sigfillset(&catchable);
  sigdelset(&catchable, SIGKILL);
  sigdelset(&catchable, SIGSTOP);
  const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
  bool ready = true;
  bool error_given = false;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const int target = start.descriptors[i].first;
    error_given = error_given || target == STDERR_FILENO;
    ready = ready && posix_spawn_file_actions_adddup2(&actions, sources[i], target) == 0;
  }
  if (!error_given) {
    ready = ready && posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                                      O_WRONLY, 0) == 0;
  }
  std::vector<char*> envp;
  for (const auto& entry : start.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(start.program.c_str()), nullptr};
  pid_t pid = 0;
  const bool started = ready && posix_spawnattr_setflags(&attributes, flags) == 0 &&
                       posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                       posix_spawnattr_setsigdefault(&attributes, &catchable) == 0 &&
                       posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
                       posix_spawn(&pid, start.program.c_str(), &actions, &attributes, argv,
                                   envp.data()) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<Child> start(const Start& start) {
  if (has_nul(start.program)) return std::nullopt;
  std::vector<Fd> copies;
  std::vector<int> sources;
  for (const auto& [target, source] : start.descriptors) {
    if (target < 0 || target > HIGHEST_TARGET) return std::nullopt;
    Fd copy(::fcntl(source, F_DUPFD_CLOEXEC, HIGHEST_TARGET + 1));
    if (!copy.open()) return std::nullopt;
    sources.push_back(copy.get());
    copies.push_back(std::move(copy));
  }
  const auto pid = spawn(start, sources);
  if (!pid) return std::nullopt;
  // The child is unreaped, so its pid is still ours to open.
  Fd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0)));
  if (!pidfd.open()) {
    ::kill(-*pid, SIGKILL);  // its group, the child included
    while (::waitpid(*pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }
  return Child{std::move(pidfd), *pid};
}

namespace {

// The child's end as waitid tells it without reaping; si_pid 0 while it runs.
bool peek(int pidfd, siginfo_t& info) {
  for (;;) {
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
    if (Clock::now() >= deadline) return false;
    pollfd ended{pidfd, POLLIN, 0};
    ::poll(&ended, 1, 2);  // readable once the child has ended; a signal only cuts it short
  }
}

bool ended_by(int pidfd, Clock::time_point deadline) {
  for (;;) {
    siginfo_t info;
    if (!peek(pidfd, info)) return true;  // nothing left to wait for
    if (info.si_pid != 0) return true;
    if (Clock::now() >= deadline) return false;
    pollfd ended{pidfd, POLLIN, 0};
    ::poll(&ended, 1, 2);
  }
}

void kill_group(int pidfd, pid_t group) {
  if (pidfd >= 0) ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
  if (group > 0) ::kill(-group, SIGKILL);
}

void reap(int pidfd) {
  siginfo_t info{};
  while (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED) != 0 && errno == EINTR) {
  }
}

}  // namespace kavrin::process
