#pragma once
// Test-only helpers for checking written files with outside programs: a scratch folder per test,
// files written into it, and commands run through the shell with their output captured.
// Typical use:
//
//   if (!consumer::have("unzip")) GTEST_SKIP() << "unzip is not installed";
//   const auto path = consumer::Scratch().file("a.zip", archive);
//   auto [status, output] = consumer::run("unzip -t " + path);
//   consumer::run(consumer::python + " check.py " + path);

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace kavrin_zip::testing::consumer {

struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

inline Outcome run(const std::string& command) {
  Outcome outcome{-1, {}};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) outcome.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// Debian's Python, whose modules (zipfile, ezdxf, openpyxl) the checks use; a python3 earlier
// on PATH may be another installation without them.
inline const std::string python = "/usr/bin/python3";

// Whether a program is on PATH.
inline bool have(const std::string& program) {
  return run("command -v " + program + " >/dev/null").status == 0;
}

// Whether python3 can import `module`.
inline bool have_python_module(const std::string& module) {
  return run(python + " -c 'import " + module + "'").status == 0;
}

// A folder of its own for the running test, removed afterwards.
class Scratch {
 public:
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("kavrin-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string path(std::string_view name) const { return (dir_ / name).string(); }
  // Writes `bytes` to the file `name` in the folder and answers its path.
  std::string file(std::string_view name, std::string_view bytes) const {
    std::ofstream(path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }
  std::string read(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace kavrin_zip::testing::consumer
