#pragma once
// Test support of the kernel client: the generated STEP fixtures and Debian's sample files.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <optional>
#include <sstream>
#include <string>

#include "kavrin_occt/native.hpp"

namespace kavrin_occt::testing {

inline std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A generated fixture; the test fails when it is missing.
inline std::string fixture(const std::string& name) {
  auto bytes = read_file(std::string(KAVRIN_STEP_FIXTURES) + "/" + name);
  if (!bytes) ADD_FAILURE() << "missing fixture " << name;
  return bytes.value_or("");
}

// One of the STEP files that occt-misc installs; nothing when absent.
inline std::optional<std::string> occt_sample(const std::string& name) {
  return read_file("/usr/share/opencascade/data/step/" + name);
}

// The plate's text with a fault marker comment after its head line.
inline std::string with_fault(const std::string& text, const std::string& fault) {
  const auto line = text.find('\n');
  return text.substr(0, line + 1) + "/* kavrin-fault: " + fault + " */\n" + text.substr(line + 1);
}

// The value of a result; a failure is reported with its text and gives a default value.
template <class T>
T must(kavrin_solid::kernel::Result<T> result) {
  if (result.ok()) return std::move(result).value();
  ADD_FAILURE() << "kernel failure: " << result.error().text;
  return T{};
}

template <class T>
T must(std::optional<T> value) {
  if (value) return *value;
  ADD_FAILURE() << "nothing where a value was expected";
  return T{};
}

// The shape of the model's one root label.
inline kavrin_solid::kernel::Handle root_shape(kavrin_solid::kernel::Kernel& k,
                                               kavrin_solid::kernel::Handle document) {
  const auto roots = must(k.roots(document));
  if (roots.size() != 1) {
    ADD_FAILURE() << roots.size() << " roots";
    return 0;
  }
  return must(must(k.label(document, roots.front())).shape);
}

// The failure's text, or "<ok>".
template <class T>
std::string error_of(const kavrin_solid::kernel::Result<T>& result) {
  return result.ok() ? std::string("<ok>") : result.error().text;
}

constexpr std::uint64_t LIMIT = 3'221'225'472;

inline std::unique_ptr<Native> started(std::uint64_t limit = LIMIT) {
  auto native = Native::start(limit);
  if (!native.ok()) {
    ADD_FAILURE() << native.error().text;
    return nullptr;
  }
  return std::move(native).value();
}

// True once the process is gone (not even a zombie left), within the seconds given.
inline bool gone_within(pid_t pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace kavrin_occt::testing
