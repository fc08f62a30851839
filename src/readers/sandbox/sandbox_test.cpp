// The sandbox seen from outside: a probe program enters it and tries what it must not do.
#include "kavrin_readers/sandbox.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include "fixtures.hpp"
#include "kavrin_readers/pdf.hpp"
#include "programs.hpp"

namespace kavrin_readers {
namespace {

using testing::ending_of;

TEST(Sandbox, RefusesFilesAndEndsOnForbiddenCalls) {
  if (!sandbox::enabled()) GTEST_SKIP() << "the filter is off in this build";
  struct Case {
    const char* attempt;
    int ending;
  } cases[] = {
      {"open", 0},        // EACCES, softly
      {"write-file", 0},  // EACCES, softly
      {"echo", 0},        // standard input and output still work
      {"socket", 128 + SIGSYS},
      {"execve", 128 + SIGSYS},
      {"fork", 128 + SIGSYS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ending_of(KAVRIN_SANDBOX_PROBE, {c.attempt}), c.ending) << c.attempt;
  }
}

TEST(Sandbox, TheFixturesStillAnswerInTheRealProgram) {
  // The program, sandboxed, gives byte for byte the answer of the reading in this process.
  for (const auto& fixture : testing::writer_fixtures()) {
    const auto answer = testing::ask_program(KAVRIN_PDF_PROGRAM, fixture.pdf);
    ASSERT_TRUE(answer.has_value()) << fixture.name;
    EXPECT_TRUE(*answer == pdf::answer(fixture.pdf)) << fixture.name;
  }
  EXPECT_TRUE(testing::ask_program(KAVRIN_PDF_PROGRAM, "") == pdf::error_answer("empty"));
}

}  // namespace
}  // namespace kavrin_readers
