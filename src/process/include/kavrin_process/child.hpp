#pragma once
// Child processes: started with an explicit environment and descriptors, in a process group of
// their own, watched and killed through a pidfd, bounded in time by saturating deadlines.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "kavrin_process/fd.hpp"

namespace kavrin::process {

using Clock = std::chrono::steady_clock;

struct Limit {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

// now + limit on the monotonic clock, or the clock's last instant when the sum lies beyond it.
Clock::time_point deadline_after(Limit limit);

struct Pipe {
  Fd read;
  Fd write;
};
// Both ends close-on-exec.
std::optional<Pipe> open_pipe();

// What a child starts with: no arguments, exactly `environment` ("NAME=value" entries), each
// `descriptors` entry (the child's number 0 to 9, the parent's descriptor) in place, the standard
// streams that no entry names on the null device, and everything else `launch` gives a child
// (its own group, a parent-death signal, signals reset). Every other descriptor stays closed.
struct Start {
  std::string program;
  std::vector<std::string> environment;
  std::vector<std::pair<int, int>> descriptors;
};

// A started child that has not been reaped: its pidfd and its id (which is its group's id).
struct Child {
  Fd pidfd;
  pid_t pid = 0;
};

// Nothing when the program cannot be started; a child whose pidfd cannot be opened is killed
// with its group and reaped.
std::optional<Child> start(const Start& start);

// Looks at the child every 2 ms, without reaping it, until it ends or the deadline passes: true
// when it exited normally with code 0.
bool exited_well(int pidfd, Clock::time_point deadline);

// True when the child has ended by the deadline (not reaped).
bool ended_by(int pidfd, Clock::time_point deadline);

// SIGKILL to the child through its pidfd and to its whole group.
void kill_group(int pidfd, pid_t group);

// Waits for the child to end and reaps it.
void reap(int pidfd);

// The program the variable names (any value, even empty), else `name` beside the running
// executable; present only when that is a regular file, following links.
std::optional<std::string> find_program(const char* variable, const char* name);

// The candidate that find_program looks at: the variable's value when set, else `name` beside
// the running executable (nothing when that cannot be told).
std::optional<std::string> program_candidate(const char* variable, const char* name);

// A whole number of seconds from the variable: optional "+", digits, at most 2^64 - 1.
std::optional<std::uint64_t> seconds_from(const char* variable);

// Children that live across many calls (the kernel hosts): the abort path kills every enlisted
// group. A child is delisted before it is reaped, so its pid is never a recycled one.
using Enlisted = std::uint64_t;
Enlisted enlist(int pidfd, pid_t group);
void delist(Enlisted token);
void kill_enlisted();

}  // namespace kavrin::process
