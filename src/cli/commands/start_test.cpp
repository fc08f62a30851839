// The program's start: usage, help, version, unknown words and options, complaint forms.
#include <gtest/gtest.h>

#include "kavrin_cli/help.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using testing::Scratch;
using testing::run;

// The usage text as it ends a complaint on standard error, with the closing newline included.
const std::string kUsage = std::string(help::usage()) + "\n";

// The first word is taken as the command, so a leading `--force` is an unknown command, while an
// option after `compare` is an unknown option. `--json` switches to the JSON form whether it
// stands first or last, and the usage text is then left out. A path that cannot be opened also
// gets no usage text, and the newline in its name is written as `\n` to keep the complaint on one
// line.
TEST(Start, WrongUseAndItsForms) {
  Scratch scratch;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, kUsage},
      {{""}, kUsage},
      {{"--json"},
       "{\"error\":{\"code\":\"usage\",\"message\":\"wrong use; kavrin --help says how\","
       "\"status\":3}}\n"},
      {{"--json", "compare", "a", "b"},
       "{\"error\":{\"code\":\"usage\",\"message\":\"wrong use; kavrin --help says how\","
       "\"status\":3}}\n"},
      {{"Compare"}, "kavrin: unknown command Compare\n" + kUsage},
      {{"--force", "compare"}, "kavrin: unknown command --force\n" + kUsage},
      {{"compare", "a", "b", "--out=x"}, "kavrin: unknown option --out=x\n" + kUsage},
      {{"compare", "a", "b", "--format", "pdf"}, "kavrin: unknown option --format\n" + kUsage},
      {{"compare", "a", "--json"},
       "{\"error\":{\"code\":\"usage\",\"message\":\"compare needs exactly two inputs\","
       "\"status\":3}}\n"},
      {{"capabilities", "x"}, "kavrin: capabilities takes no file\n" + kUsage},
      {{"compare", "a\nb", "c"}, "kavrin: a\\nb: No such file or directory (os error 2)\n"},
  };
  for (const Case& c : cases) {
    const auto ran = run(scratch, c.args);
    EXPECT_EQ(ran.status, 3) << ::testing::PrintToString(c.args);
    EXPECT_EQ(ran.err, c.err) << ::testing::PrintToString(c.args);
    // Complaints go to standard error alone, so a reader of standard output never takes one for a
    // result.
    EXPECT_EQ(ran.out, "");
  }
}

TEST(Start, VersionAndHelp) {
  Scratch scratch;
  // The extra word is ignored here, whereas `capabilities` refuses one.
  auto ran = run(scratch, {"--version", "x"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "kavrin 0.1.0\n");

  // `--locale` wins over the environment, and an unknown `xx` falls back to English, not to the
  // French of `LANG`. An empty `LC_ALL` counts as unset, so `LANG` decides; `LC_ALL=C` is set and
  // gives English despite the Italian `LANG`.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string language;
  } cases[] = {
      {{"--help"}, {}, "en"},
      {{"help", "compare"}, {"LANG=de_DE.UTF-8"}, "de"},
      {{"-h", "--locale", "de_AT"}, {"LANG=fr_FR"}, "de"},
      {{"--help", "--locale", "xx"}, {"LANG=fr_FR"}, "en"},
      {{"--help"}, {"LC_ALL=", "LANG=pl_PL.UTF-8"}, "pl"},
      {{"--help"}, {"LC_ALL=C", "LANG=it_IT.UTF-8"}, "en"},
  };
  for (const Case& c : cases) {
    ran = run(scratch, c.args, c.env);
    EXPECT_EQ(ran.status, 0);
    // `kUsage` already ends its line, so the second newline puts a blank line before the long
    // help.
    EXPECT_EQ(ran.out, kUsage + "\n" + std::string(help::long_help(c.language)))
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(ran.err, "");
  }
}

TEST(Start, StandardOutputThatFails) {
  Scratch scratch;
  // The fourth argument names the target of standard output. On Linux every write to `/dev/full`
  // fails with error 28, so the program has to notice the failed write and end with 3 although the
  // command itself is valid.
  const auto ran = run(scratch, {"--version"}, {}, "/dev/full");
  EXPECT_EQ(ran.status, 3);
  EXPECT_EQ(ran.err, "kavrin: standard output: No space left on device (os error 28)\n");
}

}  // namespace
}  // namespace kavrin
