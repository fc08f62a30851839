#include "kavrin_cli/out.hpp"
#include "kavrin_cli/run_folder.hpp"
#include "kavrin_cli/sidecar.hpp"

namespace kavrin::out {

namespace {

std::string abort_message() {
  const auto paths = written();
  if (paths.empty()) return "aborted; no result was written";
  std::string message = "aborted; written before the stop: ";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) message += ", ";
    message += paths[i];
  }
  return message;
}

}  // namespace

void abort() {
  // Never released: a write in progress ends first, and none starts after.
  WRITING.lock.lock();
  sidecar::kill_running();
  process::kill_enlisted();  // the kernel hosts
  if (WRITING.run) {
    WRITING.run->ended("aborted", {"aborted", "stopped before it was finished"});
    WRITING.run.reset();
  }
  leave(complain(Kind::Aborted, abort_message(), ""));
}

}  // namespace kavrin::out
