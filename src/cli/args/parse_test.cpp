/*
 * Feeds parse() argument lists and compares the whole record or the exact complaint. Two option
 * sets are used: that of compare, which has no flags, and a shorter one with flags. Since --force
 * sets out::FORCE for the process, the tests also look at that switch, and the last one resets it
 * between two calls.
 */
#include "kavrin_cli/args.hpp"
#include "../out/testing.hpp"

namespace kavrin {
namespace {

using Strings = std::vector<std::string>;

const Strings kCompare = {"--out",   "--normalized", "--decisions", "--tables",   "--profile",
                          "--output", "--formats",   "--locale",    "--reference"};
const Strings kReportValues = {"--out", "--format", "--search", "--reference"};
const Strings kReportFlags = {"--open", "--queries", "--anonymous"};

class Parse : public out::testing::OutTest {};

struct ParseCase {
  Strings arguments;
  Args args;
};

TEST_F(Parse, FillsTheRecord) {
  // In the second case pdf goes to --format, the lone dash, -x and the empty text stay files in
  // the order typed, and the doubled --open is kept once. In the third, --unknown is taken as a
  // path because no list names it.
  const ParseCase cases[] = {
      {{}, {}},
      {{"a", "--format", "pdf", "-", "b", "-x", "", "--open", "--open"},
       {{"a", "-", "b", "-x", ""}, {{"--format", "pdf"}}, {"--open"}}},
      {{"--out", "--unknown", "--format", "-x"}, {{}, {{"--out", "--unknown"}, {"--format", "-x"}}, {}}},
      {{"--out", "one", "--out", "two"}, {{}, {{"--out", "two"}}, {}}},
      {{"--search", "--json", "--reference", "--out"},
       {{}, {{"--search", "--json"}, {"--reference", "--out"}}, {}}},
      {{"--json", "a", "--json"}, {{"a"}, {}, {}}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments, kReportValues, kReportFlags);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->files, c.args.files);
    EXPECT_EQ(parsed->values, c.args.values);
    EXPECT_EQ(parsed->flags, c.args.flags);
  }
  EXPECT_FALSE(out::FORCE);
}

TEST_F(Parse, RefusesWrongUse) {
  // The walk stops at the first complaint: {"--bad", "--out"} reports --bad and never gets to the
  // missing value of --out. A text such as --out=x equals no listed option, so it is refused as
  // unknown and not split at the sign.
  const struct {
    Strings arguments;
    std::string message;
  } cases[] = {
      {{"a", "b", "--out"}, "--out needs a value"},
      {{"--out", "--normalized", "x"}, "--out needs a value"},
      {{"--out", "--force"}, "--out needs a value"},
      {{"--out", "--json"}, "--out needs a value"},
      {{"--reference"}, "--reference needs a value"},
      {{"--out=x"}, "unknown option --out=x"},
      {{"--"}, "unknown option --"},
      {{"--format", "pdf"}, "unknown option --format"},
      {{"--open"}, "unknown option --open"},
      {{"--bad", "--out"}, "unknown option --bad"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.arguments, kCompare, {});
    ASSERT_FALSE(parsed.ok()) << c.message;
    EXPECT_EQ(parsed.error(), usage(c.message));
  }
  // A flag is refused as a value too.
  const auto parsed = parse({"--format", "--open"}, kReportValues, kReportFlags);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), usage("--format needs a value"));
}

TEST_F(Parse, SearchTakesForceAsItsText) {
  // The walk skips the text it took as a value, so the branch that sets out::FORCE is not reached.
  const auto parsed = parse({"--search", "--force"}, kReportValues, kReportFlags);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(*parsed->value("--search"), "--force");
  EXPECT_EQ(parsed->value("--out"), nullptr);
  EXPECT_FALSE(out::FORCE);
}

TEST_F(Parse, ChecksTheOutputFilesAfterTheWalk) {
  out::testing::TempDir dir;
  const std::string taken = dir / "taken";
  const std::string other = dir / "other";
  out::testing::put(taken, "x");
  out::testing::put(other, "x");
  const auto refusal = [](const std::string& path) {
    return failed(path + ": there is a file of this name; --force replaces it");
  };

  // Both files exist. The complaint names the --out path though --normalized was typed first,
  // since the check has a fixed order.
  auto parsed = parse({"--normalized", other, "--out", taken}, kCompare, {});
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), refusal(taken));
  // The second --out replaces the first in the map, so the taken path is not checked and only the
  // other file is refused.
  parsed = parse({"--out", taken, "--out", dir / "new", "--normalized", other}, kCompare, {});
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), refusal(other));
  // A later complaint still leaves the replace permission on.
  EXPECT_FALSE(parse({"--force", "--bad"}, kCompare, {}).ok());
  EXPECT_TRUE(out::FORCE);
  // Without this reset the next parse would pass even if its own trailing --force had no effect.
  out::FORCE = false;
  parsed = parse({"--out", taken, "a", "--force"}, kCompare, {});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->files, Strings{"a"});
  EXPECT_TRUE(out::FORCE);
}

}  // namespace
}  // namespace kavrin
