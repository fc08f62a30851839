#pragma once
// Test support: the reader programs run as `kavrin` runs them (no arguments, an empty
// environment, the input on a pipe), and other programs run with arguments to see how they end.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "kavrin_cli/sidecar.hpp"

namespace kavrin_readers::testing {

inline std::optional<std::string> ask_program(const char* program, const std::string& input,
                                              std::uint64_t size_limit = 1ull << 31) {
  return kavrin::sidecar::ask(program, input, {120, 0}, size_limit);
}

// How a program ended: its exit status, or 128 + the signal that ended it.
inline int ending_of(const char* program, std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), envp) != 0) return -1;
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace kavrin_readers::testing
