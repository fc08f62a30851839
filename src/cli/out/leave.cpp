#include <atomic>
#include <cstdio>
#include <unistd.h>

#include "kavrin_cli/out.hpp"

namespace kavrin::out {

namespace {

// Flushes unless another thread holds the stream (a write to a stalled pipe must not stop the
// end).
void flush(std::FILE* stream) {
  if (::ftrylockfile(stream) != 0) return;
  std::fflush(stream);
  ::funlockfile(stream);
}

}  // namespace

void leave(int status) {
  static std::atomic_flag ending;
  if (ending.test_and_set()) {
    // The first caller is ending the process.
    for (;;) ::pause();
  }
  flush(stdout);
  flush(stderr);
  ::_exit(status);
}

}  // namespace kavrin::out
