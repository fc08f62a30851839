#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

#include "kavrin_cli/sidecar.hpp"

namespace kavrin::sidecar {

Running RUNNING;

void kill_running() {
  std::lock_guard guard(RUNNING.lock);
  if (RUNNING.pidfd < 0) return;
  // The slot is emptied before the child is reaped, so its pid and group id are still its own.
  syscall(SYS_pidfd_send_signal, RUNNING.pidfd, SIGKILL, nullptr, 0);
  if (RUNNING.group > 0) ::kill(-RUNNING.group, SIGKILL);
}

}  // namespace kavrin::sidecar
