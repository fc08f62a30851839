#pragma once
// Seconds on one of the system's clocks, for the bench programs that time steps themselves.

#include <ctime>

inline double clock_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
