// Starting a child. Between fork and execve the child makes only async-signal-safe calls; an
// error of chdir or execve travels back as its number through a close-on-exec pipe.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kavrin_process/launch.hpp"
#include "kavrin_model/utf8.hpp"

extern char** environ;

namespace kavrin::process {
namespace {

[[noreturn]] void give_up(int report, int error) {
  [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// The child's descriptors are at most this; sources are copied above it first, so that no
// dup2 in the child overwrites the source of a later one.
constexpr int HIGHEST_TARGET = 9;

// In the child, after fork. `places` holds (target, source) pairs, every source above
// HIGHEST_TARGET.
[[noreturn]] void become(const Launch& spec, char* const* argv, char* const* envp, int report,
                         pid_t parent, const std::vector<std::pair<int, int>>& places) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent is gone already
  for (const auto& [target, source] : places) {
    if (::dup2(source, target) < 0) give_up(report, errno);
  }
  if (!spec.folder.empty() && ::chdir(spec.folder.c_str()) != 0) give_up(report, errno);
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &by_default, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(spec.program.c_str(), argv, envp);
  give_up(report, errno);
}

std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

kavrin_model::Result<Child, int> launch(const Launch& spec) {
  if (has_nul(spec.program) || has_nul(spec.folder)) return kavrin_model::fail(EINVAL);
  for (const auto* list : {&spec.argv, &spec.env}) {
    for (const std::string& text : *list) {
      if (has_nul(text)) return kavrin_model::fail(EINVAL);
    }
  }
  const auto argv = pointers(spec.argv);
  const auto envp = pointers(spec.env);
  Fd null_in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  Fd null_out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!null_in.open() || !null_out.open()) return kavrin_model::fail(errno);
  std::vector<std::pair<int, int>> wanted = {{0, spec.in >= 0 ? spec.in : null_in.get()},
                                             {1, spec.out >= 0 ? spec.out : null_out.get()},
                                             {2, spec.err >= 0 ? spec.err : null_out.get()}};
  for (const auto& entry : spec.more) {
    if (entry.first <= 2 || entry.first > HIGHEST_TARGET) return kavrin_model::fail(EINVAL);
    wanted.push_back(entry);
  }
  std::vector<Fd> copies;
  std::vector<std::pair<int, int>> places;
  for (const auto& [target, source] : wanted) {
    Fd copy(::fcntl(source, F_DUPFD_CLOEXEC, HIGHEST_TARGET + 1));
    if (!copy.open()) return kavrin_model::fail(errno);
    places.emplace_back(target, copy.get());
    copies.push_back(std::move(copy));
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return kavrin_model::fail(errno);
  Fd report_read(report[0]);
  Fd report_write(report[1]);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return kavrin_model::fail(errno);
  if (pid == 0) {
    become(spec, argv.data(), envp.data(), report_write.get(), parent, places);
  }
  ::setpgid(pid, pid);  // also here, so the group exists before anyone signals it
  report_write.reset();
  Child child;
  child.pid = pid;
  child.pidfd = Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  int error = 0;
  ssize_t n;
  do {
    n = ::read(report_read.get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof error)) {
    ::waitpid(pid, nullptr, 0);
    return kavrin_model::fail(error);
  }
  return child;
}

std::vector<std::string> passed_environment() {
  std::vector<std::string> passed;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name = kavrin_model::lossy_utf8(text.substr(0, equals));
    if (name.rfind("KAVRIN_", 0) == 0 || name == "TMP" || name == "TEMP" || name == "TMPDIR" ||
        name == "SYSTEMROOT") {
      passed.emplace_back(text);
    }
  }
  return passed;
}

}  // namespace kavrin::process
