#pragma once
// Every child of the project starts here: fork and execve with arguments, an explicit
// environment and descriptors, an optional working folder, a process group of its own, an empty
// signal mask, every catchable signal at its default, and a parent-death signal, so a parent that
// dies (also by SIGKILL) takes its child with it.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_process/child.hpp"

namespace kavrin::process {

struct Launch {
  std::string program;               // a path; not looked up on the search path
  std::vector<std::string> argv;     // argv[0] included
  std::vector<std::string> env;      // NAME=value
  std::string folder;                // the working folder; empty keeps the parent's
  int in = -1;                       // descriptors that become 0, 1 and 2; -1 is the null device
  int out = -1;
  int err = -1;
  std::vector<std::pair<int, int>> more;  // further descriptors: (the child's number 3 to 9, ours)
};

// Starts the child with arguments, a working folder and a parent-death signal; the error is the
// system's error number (of fork, chdir or execve).
kavrin_model::Result<Child, int> launch(const Launch& spec);

// The variables of `environ` that a child of kavrin gets: names beginning "KAVRIN_", and TMP,
// TEMP, TMPDIR and SYSTEMROOT, compared after a lossy UTF-8 reading; values unchanged.
std::vector<std::string> passed_environment();

}  // namespace kavrin::process
