#include "kavrin_cli/sidecar.hpp"

namespace kavrin::sidecar {

Running RUNNING;

void kill_running() {
  std::lock_guard guard(RUNNING.lock);
  if (RUNNING.pidfd < 0) return;
  // The slot is emptied before the child is reaped, so its pid and group id are still its own.
  process::kill_group(RUNNING.pidfd, RUNNING.group);
}

}  // namespace kavrin::sidecar
