// Finding and starting the host. The module is looked for once per process, so each case runs
// in a process of its own (a death test's child) and leaves with 0 when all went as expected.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <iostream>
#include <unistd.h>

#include "kavrin_occt/frame.hpp"
#include "testing.hpp"

namespace kavrin_occt {
namespace {

// Ends the child process: 0 when the text is the one expected.
[[noreturn]] void expect_start_failure(const std::string& expected) {
  auto first = Native::start(testing::LIMIT);
  // The module is not looked for again: a working host now changes nothing.
  ::unsetenv("KAVRIN_OCCT_WASM");
  ::unsetenv("KAVRIN_OCCT_HOST");
  auto second = Native::start(testing::LIMIT);
  const bool as_expected = !first.ok() && first.error().text == expected && !second.ok() &&
                           second.error().text == expected;
  if (!as_expected) {
    std::cerr << "got \"" << (first.ok() ? std::string("<started>") : first.error().text)
              << "\" then \"" << (second.ok() ? std::string("<started>") : second.error().text)
              << "\"";
  }
  std::_Exit(as_expected ? 0 : 1);
}

std::string scratch_file(const std::string& name, const std::string& text, mode_t mode) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
  return path;
}

class Start : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Start, AReplacementModuleKeepsTheKernelFromStarting) {
  EXPECT_EXIT(
      {
        ::setenv("KAVRIN_OCCT_WASM", "/nonexistent", 1);
        expect_start_failure("/nonexistent: No such file or directory");
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        ::setenv("KAVRIN_OCCT_WASM", "", 1);
        expect_start_failure(": No such file or directory");
      },
      ::testing::ExitedWithCode(0), "");
  const std::string module = scratch_file("kernel.wasm", "\0asm", 0644);
  EXPECT_EXIT(
      {
        ::setenv("KAVRIN_OCCT_WASM", module.c_str(), 1);
        expect_start_failure(module + ": a WebAssembly kernel module cannot be used by this build");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Start, AHostThatIsNoneIsRememberedAsSuch) {
  const std::string folder = ::testing::TempDir();
  // Answers the handshake with a protocol of its own.
  const std::string answer =
      kavrin_solid::kernel::wire::ok_answer(R"({"operations":[],"protocol":2})");
  std::string script = "#!/bin/sh\nprintf '";
  for (unsigned char c : frame::write_answer_head(answer.size()) + answer) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    script += octal;
  }
  script += "'\ncat > /dev/null\n";
  const std::string other = scratch_file("other-host", script, 0755);
  const struct {
    std::string host;
    std::string text;
  } cases[] = {
      {"/bin/true", "/bin/true: not a kernel host of this program: it ended without an answer"},
      {other, other + ": not a kernel host of this program: it speaks another protocol"},
      {"/nonexistent/kavrin-occt", "/nonexistent/kavrin-occt: No such file or directory"},
      {folder, folder + ": not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          ::setenv("KAVRIN_OCCT_HOST", c.host.c_str(), 1);
          expect_start_failure(c.text);
        },
        ::testing::ExitedWithCode(0), "")
        << c.host;
  }
}

}  // namespace
}  // namespace kavrin_occt
