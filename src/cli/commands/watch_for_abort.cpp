#include <csignal>
#include <pthread.h>

#include "kavrin_cli/main.hpp"
#include "kavrin_cli/run_folder.hpp"

namespace kavrin {

// The three signals are blocked in every thread (threads and reader programs started later
// inherit the mask; reader programs get theirs reset) and taken by one thread with sigwait.
void watch_for_abort() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  sigset_t before;
  if (pthread_sigmask(SIG_BLOCK, &stops, &before) != 0) return;
  pthread_t watcher;
  auto* waited = new sigset_t(stops);
  const auto wait_for_stop = [](void* set) -> void* {
    int signal = 0;
    const int got = sigwait(static_cast<sigset_t*>(set), &signal);
    delete static_cast<sigset_t*>(set);
    if (got == 0) out::abort();
    return nullptr;
  };
  if (pthread_create(&watcher, nullptr, wait_for_stop, waited) != 0) {
    delete waited;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);  // no watcher: the signals act as usual
    return;
  }
  pthread_detach(watcher);
}

}  // namespace kavrin
