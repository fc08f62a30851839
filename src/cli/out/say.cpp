/*
 * Writes bytes straight to the standard output descriptor, holding the lock of stdout so that no
 * other thread's stdio output falls between the flush and the bytes.
 */
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "files.hpp"
#include "kavrin_cli/out.hpp"

namespace kavrin::out {

Done say(std::string_view bytes) {
  ::flockfile(stdout);
  // What stdio holds buffered goes first.
  kavrin_model::Status<std::string> done = kavrin_model::Ok{};
  if (std::fflush(stdout) != 0) done = kavrin_model::fail(os_error(errno));
  // Skipped after a failed flush, whose error is then reported.
  if (done) done = write_all(STDOUT_FILENO, bytes);
  ::funlockfile(stdout);
  if (!done) return kavrin_model::fail(failed("standard output: " + done.error()));
  return kavrin_model::Ok{};
}

}  // namespace kavrin::out
