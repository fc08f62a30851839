// The duplicates command end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dxf_plate.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using testing::contents;
using testing::put;
using testing::run;
using testing::Scratch;

// Options are tested first, then the document on standard output and in a file.
TEST(DuplicatesCommand, ChecksItsOptionsThenPrintsTheDocument) {
  Scratch scratch;
  // One value above the range, one below it, one not finite and one not a number. The path does
  // not exist either, so getting the --tol complaint shows that the tolerance is checked before
  // loading.
  for (const char* tol : {"1.5", "-0.1", "inf", "abc"}) {
    const auto ran = run(scratch, {"duplicates", "missing", "--tol", tol});
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), "kavrin: --tol is a length in mm between 0 and 1")
        << tol;
  }
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"duplicates"}, {"duplicates", "a", "b"}}) {
    const auto ran = run(scratch, wrong);
    EXPECT_EQ(ran.status, 3);
    EXPECT_TRUE(ran.err.starts_with("usage: kavrin compare")) << ran.err;
  }

  const std::string folder = scratch / "d";
  ::mkdir(folder.c_str(), 0755);
  // Identical plates are duplicates at any tolerance, so both ends of the allowed range, 0 and 1,
  // must group them.
  put(folder + "/a.dxf", plate(100, 50).dxf());
  put(folder + "/b.dxf", plate(100, 50).dxf());
  for (const char* tol : {"0", "1"}) {
    const auto ran = run(scratch, {"duplicates", folder, "--tol", tol});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // Matches the printed text with its indentation, so both names must stand in one group, in
    // this order.
    EXPECT_NE(ran.out.find("\"files\": [\n        \"a.dxf\",\n        \"b.dxf\"\n      ],"),
              std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.back(), '\n');
  }
  const std::string out = scratch / "dup.json";
  const auto ran = run(scratch, {"duplicates", folder, "--out", out});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "");
  // A document written to a file ends at its closing brace, while the one on standard output ends
  // with a newline.
  EXPECT_EQ(contents(out).back(), '}');
  // Without --tol the document states the default tolerance.
  EXPECT_NE(contents(out).find("\"tol_mm\": 0.001,"), std::string::npos);
}

}  // namespace
}  // namespace kavrin
