/*
 * Runs each row of a table through language() under the locale variables of that row, then hands
 * the code to long_help() and compares the text with that of the expected code. A
 * LocaleEnvironment sets the variables for one pass of the loop and restores them before the next,
 * so no row sees the values of another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kavrin_cli/help.hpp"

namespace {

const char* const VARIABLES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the three locale variables for one case and puts the former values back afterwards.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const std::optional<std::string> (&values)[3]) {
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(VARIABLES[i]);
      // Copied at once, because the following setenv or unsetenv may invalidate the pointer from
      // getenv. A variable that was not set leaves saved_[i] without a value, so the destructor
      // unsets it again instead of making it empty.
      if (old != nullptr) saved_[i] = old;
      set(VARIABLES[i], values[i]);
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) set(VARIABLES[i], saved_[i]);
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> saved_[3];
};

struct Case {
  std::vector<std::string> args;
  std::optional<std::string> environment[3];  // LC_ALL, LC_MESSAGES, LANG
  std::string language;
  std::string help;  // the code whose long help is chosen
};

TEST(Language, FromLocaleArgumentElseEnvironment) {
  const std::nullopt_t unset = std::nullopt;
  // In {"--locale", "--locale", "de"} the second word is the value of the first; cut at its
  // leading hyphen it becomes empty, which gives English. "C" is a usable value and ends the
  // search before LANG, while "" and invalid UTF-8 are passed over.
  const Case cases[] = {
      {{"--locale", "de_AT"}, {unset, unset, unset}, "de", "de"},
      {{"--locale", "xx"}, {unset, unset, unset}, "xx", "en"},
      {{"--locale"}, {unset, unset, unset}, "", "en"},
      {{}, {unset, unset, unset}, "", "en"},
      {{"--locale"}, {unset, unset, "fr_FR.UTF-8"}, "fr", "fr"},
      {{"--locale", "pl"}, {"de_DE", unset, unset}, "pl", "pl"},
      {{"compare", "--locale", "ES.UTF-8", "--locale", "de"}, {unset, unset, unset}, "es", "es"},
      {{"--locale", "--locale", "de"}, {unset, unset, unset}, "", "en"},
      {{"--locale", "fr-CH"}, {unset, unset, unset}, "fr", "fr"},
      {{"--locale", "de@euro"}, {unset, unset, unset}, "de", "de"},
      {{}, {"", unset, "pl_PL.UTF-8"}, "pl", "pl"},
      {{}, {"C", unset, "de_DE"}, "c", "en"},
      {{}, {"POSIX", "de_DE", "de_DE"}, "posix", "en"},
      {{}, {unset, "es_ES", "de_DE"}, "es", "es"},
      {{}, {"\xff\xfe", "it_IT.UTF-8", unset}, "it", "it"},
      {{"help"}, {"IT", unset, unset}, "it", "it"},
  };
  for (const Case& c : cases) {
    // Needs a name: an unnamed temporary would restore the variables before language() reads them.
    const LocaleEnvironment environment(c.environment);
    const std::string language = kavrin::help::language(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args) + " LC_ALL=" +
                 ::testing::PrintToString(c.environment[0]) + " LC_MESSAGES=" +
                 ::testing::PrintToString(c.environment[1]) + " LANG=" +
                 ::testing::PrintToString(c.environment[2]));
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(kavrin::help::long_help(language), kavrin::help::long_help(c.help));
  }
}

}  // namespace
