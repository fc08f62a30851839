#pragma once
// Test helpers of the output layer: captured standard streams, the file-creation mask, the
// process-wide values reset around each test.

#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kavrin_cli/out.hpp"
#include "kavrin_cli/run_folder.hpp"
#include "scratch.hpp"

namespace kavrin {

inline void PrintTo(const Complaint& complaint, std::ostream* os) {
  *os << code_of(complaint.kind) << " \"" << complaint.message << "\"";
}

}  // namespace kavrin

namespace kavrin::out::testing {

using kavrin::testing::contents;
using kavrin::testing::mode_of;
using kavrin::testing::names_in;
using kavrin::testing::put;
using TempDir = kavrin::testing::Scratch;

// Sends the descriptor `fd` (1 or 2) to a file for the capture's lifetime; `text()` reads it.
class Capture {
 public:
  explicit Capture(int fd, const char* target = nullptr) : fd_(fd) {
    std::fflush(nullptr);
    file_ = dir_ / "captured";
    const int to = ::open(target ? target : file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          0600);
    saved_ = ::dup(fd_);
    ::dup2(to, fd_);
    ::close(to);
  }
  ~Capture() { restore(); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::string text() {
    restore();
    return contents(file_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(nullptr);
    std::clearerr(fd_ == 1 ? stdout : stderr);
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
  }

  int fd_;
  int saved_ = -1;
  TempDir dir_;
  std::string file_;
};

// Sets the file-creation mask for the lifetime of the value.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

// Starts and ends each test with the process-wide values as a process starts with them.
class OutTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    JSON = false;
    FORCE = false;
    WRITING.run.reset();
  }
};

}  // namespace kavrin::out::testing
