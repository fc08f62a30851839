#pragma once
// Tests of the runner and the watcher: jobs in a scratch folder and the stand-in for `kavrin`,
// steered through its KAVRIN_DOUBLE_* variables, which are cleared before and after each test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scratch.hpp"

namespace kavrin_station::testing {

inline constexpr const char* DOUBLE_VARIABLES[] = {
    "KAVRIN_DOUBLE_RECORD", "KAVRIN_DOUBLE_RUN",  "KAVRIN_DOUBLE_PIPE",  "KAVRIN_DOUBLE_STDERR",
    "KAVRIN_DOUBLE_SLEEP",  "KAVRIN_DOUBLE_CHILD", "KAVRIN_DOUBLE_TERM", "KAVRIN_DOUBLE_EXIT",
    "KAVRIN_DOUBLE_SIGNAL"};

class WithJobs : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const char* name : DOUBLE_VARIABLES) ::unsetenv(name);
  }
  static void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

  // A job whose two sides hold one small file each.
  void make_job(const std::string& name) {
    scratch.file("jobs/" + name + "/a/x.dxf", "a");
    scratch.file("jobs/" + name + "/b/x.dxf", "b");
  }

  kavrin::testing::Scratch scratch;
  std::string jobs = scratch.folder("jobs");
};

}  // namespace kavrin_station::testing
