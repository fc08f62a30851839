#pragma once
// Test support: the kavrin program started as a child process with its own arguments and
// environment, its standard output and error captured.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scratch.hpp"

namespace kavrin::testing {

struct Ran {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct Started {
  pid_t pid = -1;
  std::string out_path;
  std::string err_path;
  bool captured = true;  // false when the output went elsewhere

  Ran wait() const {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    if (captured) ran.out = contents(out_path);
    ran.err = contents(err_path);
    return ran;
  }
};

// Starts the program (or a copy of it at `program`); `stdout_path` replaces the captured output
// (e.g. "/dev/full").
inline Started start(const Scratch& scratch, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, std::string stdout_path = "",
                     const std::string& program = KAVRIN_PROGRAM) {
  Started started;
  static int serial = 0;
  ++serial;
  started.captured = stdout_path.empty();
  started.out_path = stdout_path.empty() ? scratch / ("out-" + std::to_string(serial)) : stdout_path;
  started.err_path = scratch / ("err-" + std::to_string(serial));
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, started.out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

inline Ran run(const Scratch& scratch, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {}, std::string stdout_path = "",
               const std::string& program = KAVRIN_PROGRAM) {
  return start(scratch, args, env, std::move(stdout_path), program).wait();
}

}  // namespace kavrin::testing
