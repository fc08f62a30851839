#pragma once
// The STEP benchmarks' shared support: the generated fixtures (written by the test run into
// build/step-fixtures) and the host's peak resident size.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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

}  // namespace step_host
