#pragma once
// The STEP benchmarks' shared support: the generated fixtures (written by the test run into
// build/step-fixtures), the host's peak resident size and the processor time it used.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "kavrin_occt/native.hpp"

namespace step_host {

inline std::optional<std::string> file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::optional<std::string> fixture(const std::string& name) {
  return file(std::string(KAVRIN_STEP_FIXTURES) + "/" + name);
}

// The host's peak resident size in MB, from /proc (0 when no host runs).
inline double peak_mb(const kavrin_occt::Native& k) {
  const auto pid = k.host_pid();
  if (!pid) return 0;
  std::ifstream status("/proc/" + std::to_string(*pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// The processor time (user and system) the host has used so far, in seconds (0 when no host
// runs); the resolution is the kernel's clock tick.
inline double cpu_s(const kavrin_occt::Native& k) {
  const auto pid = k.host_pid();
  if (!pid) return 0;
  std::ifstream stat("/proc/" + std::to_string(*pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');  // the program's name may hold spaces
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; fields >> field && n <= 15; ++n) {
    if (n >= 14) ticks += std::stod(field);  // utime and stime
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The host's counted heap peak in MB (0 when the host cannot tell).
inline double counted_peak_mb(kavrin_occt::Native& k) {
  const auto memory = k.host_memory();
  return memory.ok() ? static_cast<double>(memory.value().peak) / 1e6 : 0;
}

}  // namespace step_host
