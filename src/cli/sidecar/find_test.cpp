/*
 * Checks how a reader program is located and how its time limit is parsed, then that the three
 * handles combine both under their own variable names. The tests change the real process
 * environment through a scoped guard, which puts the earlier state back before the next case runs.
 * Programs are scratch files that are looked up but never started.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "kavrin_cli/sidecar.hpp"
#include "scratch.hpp"

namespace kavrin::sidecar {
namespace {

using kavrin::testing::Scratch;

// Sets (or, given nothing, unsets) an environment variable for one scope.
class Variable {
 public:
  // The earlier value is copied into a string before anything changes, because the pointer getenv
  // returns may not survive the setenv or unsetenv that follows.
  Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Variable() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after later changes.
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the guard; the callers pass literals or a
  // constant.
  const char* name_;
  std::optional<std::string> before_;
};

constexpr const char* PROGRAM = "KAVRIN_TEST_READER";

// The running test binary's path, or an empty string on failure. The length comes from readlink,
// which writes no terminating zero.
std::string own_executable() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(FindProgram, TheVariableAloneDecidesWhenSet) {
  Scratch folder;
  // Being found does not depend on the execute bit: this file lacks a program's content, yet the
  // first case expects it back.
  const std::string plain = folder.file("plain", "not even executable");
  ASSERT_EQ(::symlink(plain.c_str(), folder.at("link").c_str()), 0);
  // The links separate the cases: one to a regular file is found under the link's own path, while
  // a dangling one or one to a folder gives nothing.
  ASSERT_EQ(::symlink(folder.at("absent").c_str(), folder.at("dangling").c_str()), 0);
  ASSERT_EQ(::symlink(folder.path().c_str(), folder.at("folder-link").c_str()), 0);
  const struct {
    std::string value;
    std::optional<std::string> found;
  } cases[] = {
      {plain, plain},
      {folder.at("link"), folder.at("link")},
      {"", std::nullopt},
      {folder.path(), std::nullopt},
      {folder.at("absent"), std::nullopt},
      {folder.at("dangling"), std::nullopt},
      {folder.at("folder-link"), std::nullopt},
      {"/dev/null", std::nullopt},
  };
  const std::string self = own_executable();
  const std::string own_name = self.substr(self.rfind('/') + 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Variable set(PROGRAM, c.value);
    // The program of that name beside the executable exists, yet is never a fallback.
    EXPECT_EQ(find_program(PROGRAM, own_name.c_str()), c.found);
  }
}

TEST(FindProgram, LooksBesideTheExecutableWhenUnset) {
  Variable unset(PROGRAM, std::nullopt);
  const std::string self = own_executable();
  ASSERT_FALSE(self.empty());
  // The test binary serves as the neighbouring program, since it is certain to exist in its own
  // folder.
  EXPECT_EQ(find_program(PROGRAM, self.substr(self.rfind('/') + 1).c_str()), self);
  EXPECT_EQ(find_program(PROGRAM, "kavrin-no-such-reader"), std::nullopt);
}

// Overflow is judged by value, not by digit count: 24 digits with leading zeros still give 2^64 -
// 1, while the 20 digits of 2^64 give nothing.
TEST(SecondsFrom, ReadsAnOptionalPlusAndDigitsWithinSixtyFourBits) {
  const struct {
    std::optional<std::string> value;
    std::optional<std::uint64_t> seconds;
  } cases[] = {
      {"45", 45},
      {"+45", 45},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"000018446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"45s", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++45", std::nullopt},
      {" 45", std::nullopt},
      {"45 ", std::nullopt},
      {"4\xff", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    Variable set("KAVRIN_TEST_SECONDS", c.value);
    EXPECT_EQ(seconds_from("KAVRIN_TEST_SECONDS"), c.seconds);
  }
}

TEST(Find, EachHandleReadsItsOwnVariables) {
  Scratch folder;
  const std::string program = folder.file("reader", "x");
  {
    Variable reader("KAVRIN_DWG_READER", program);
    Variable seconds("KAVRIN_DWG_SECONDS", "+45");
    const auto dwg = dwg::Sidecar::find();
    ASSERT_TRUE(dwg);
    EXPECT_EQ(dwg->program, program);
    EXPECT_EQ(dwg->seconds, 45u);
  }
  {
    Variable reader("KAVRIN_PDF_READER", program);
    // A malformed time does not cost the handle; the seconds stay empty, and the limit then
    // follows the input size.
    Variable seconds("KAVRIN_PDF_SECONDS", "45s");
    const auto pdf = pdf::Sidecar::find();
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->seconds, std::nullopt);
  }
  {
    Variable reader("KAVRIN_PDF_READER", "");
    EXPECT_FALSE(pdf::Sidecar::find());
  }
  {
    Variable reader("KAVRIN_OCR_READER", program);
    Variable seconds("KAVRIN_OCR_SECONDS", std::nullopt);
    const auto ocr = ocr::Sidecar::find();
    ASSERT_TRUE(ocr);
    EXPECT_EQ(ocr->program, program);
    EXPECT_EQ(ocr->seconds, 30u);
  }
  {
    Variable reader("KAVRIN_OCR_READER", program);
    Variable seconds("KAVRIN_OCR_SECONDS", "7");
    EXPECT_EQ(ocr::Sidecar::find()->seconds, 7u);
  }
}

}  // namespace
}  // namespace kavrin::sidecar
