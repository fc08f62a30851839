// The version command end to end.
#include <gtest/gtest.h>

#include "program_run.hpp"

namespace kavrin {
namespace {

using testing::contents;
using testing::run;
using testing::Scratch;

TEST(VersionCommand, PrintsOrWritesTheAnswer) {
  Scratch scratch;
  // The nine-byte header line alone is enough for the answer; no PDF body follows it.
  const std::string pdf = scratch.file("a.pdf", "%PDF-1.7\n");
  const char* answer =
      "{\n  \"code\": \"1.7\",\n  \"format\": \"pdf\",\n  \"read_here\": \"reader\",\n"
      "  \"release\": \"PDF 1.7\"\n}";
  auto ran = run(scratch, {"version", pdf});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, std::string(answer) + "\n");
  const std::string out = scratch / "v.json";
  ran = run(scratch, {"version", pdf, "--out", out});
  EXPECT_EQ(ran.status, 0);
  // With --out the answer goes to the file alone, so standard output must stay empty.
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(contents(out), answer);

  // No file and two files: the counts on either side of the one accepted.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"version"}, {"version", pdf, pdf}}) {
    ran = run(scratch, wrong);
    EXPECT_EQ(ran.status, 3);
    EXPECT_TRUE(ran.err.starts_with("usage: kavrin compare")) << ran.err;
  }
  // The command lists only --out for parse, so --unit is refused even with a valid file; just the
  // first line of the error is compared.
  ran = run(scratch, {"version", pdf, "--unit", "mm"});
  EXPECT_EQ(ran.status, 3);
  EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), "kavrin: unknown option --unit");
  ran = run(scratch, {"version", scratch / "missing"});
  // The whole message is matched, including the path as given and the system's text for error 2.
  EXPECT_EQ(ran.err, "kavrin: " + scratch / "missing" + ": No such file or directory (os error 2)\n");
}

}  // namespace
}  // namespace kavrin
