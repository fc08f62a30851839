#pragma once
// The confinement of a reader program. A reader parses hostile files, so it runs in two steps:
// `enter` at the very start (parent-death signal, no new privileges, resource limits), then
// `seal` once the input is read and every file the program needs is loaded: from there on it may
// only read its standard input, write its standard output and error, manage memory and exit.

#include <cstdint>

namespace kavrin_readers::sandbox {

struct Limits {
  std::uint64_t address_space = 0;  // bytes of virtual memory, 0 for none
  std::uint64_t cpu_seconds = 0;    // 0 for none; a backstop against a spinning orphan
};

// Exits at once when the parent is already gone. Sets no core files, no file writing (pipes are
// not files), a handful of descriptors and the address-space limit.
void enter(const Limits& limits);

// Sets the CPU-time backstop, known only once the input is read.
void limit_cpu(std::uint64_t seconds);

// Installs the system-call allow-list: opening a file fails with EACCES, anything not allowed
// ends the process with SIGSYS. Returns false when the filter could not be installed.
bool seal();

// False in builds made for sanitizers or valgrind, where the filter and the address-space
// limit stay off.
bool enabled();

}  // namespace kavrin_readers::sandbox
