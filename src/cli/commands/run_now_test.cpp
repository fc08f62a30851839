// The kernel's start in a run: only when a STEP model is delivered, and a kernel that does not
// start is said on standard error while the run goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dxf_plate.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using testing::put;
using testing::run;
using testing::Scratch;

const std::string NOT_STARTED = "kavrin: the 3D kernel did not start, STEP models are not checked: ";

std::vector<std::string> codes_of(const kavrin_model::contract::RunResult& r) {
  std::vector<std::string> out;
  for (const auto& m : r.matches)
    for (const auto& d : m.quality) out.emplace_back(d.code.text());
  return out;
}

TEST(RunNow, TheKernelStartsOnlyForModels) {
  Scratch scratch;
  const std::string a = scratch / "a", b = scratch / "b";
  ::mkdir(a.c_str(), 0755);
  ::mkdir(b.c_str(), 0755);
  put(a + "/plate.dxf", kavrin_inspect::testing::plate(100, 50).dxf());
  put(b + "/plate.dxf", kavrin_inspect::testing::plate(100, 50).dxf());
  const auto plain = run(scratch, {"compare", a, b}, {"KAVRIN_OCCT_WASM=/nonexistent"});
  EXPECT_EQ(plain.err, "");

  // A model only in A, in capitals: the one kernel of the run reads it.
  put(a + "/PART.STP", "not a model");
  const auto started = run(scratch, {"compare", a, b});
  EXPECT_EQ(started.err, "");
  auto result = kavrin_model::contract::RunResult::from_json(started.out);
  ASSERT_TRUE(result.ok()) << started.out;
  EXPECT_EQ(codes_of(*result), std::vector<std::string>{"file.model_unreadable"});

  // A kernel that does not start: one plain line, also with --json, and the models unchecked.
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {"compare", a, b};
    if (json) args.push_back("--json");
    const auto failed = run(scratch, args, {"KAVRIN_OCCT_WASM=/nonexistent"});
    EXPECT_EQ(failed.err, NOT_STARTED + "/nonexistent: No such file or directory\n");
    auto unchecked = kavrin_model::contract::RunResult::from_json(failed.out);
    ASSERT_TRUE(unchecked.ok()) << failed.out;
    EXPECT_EQ(codes_of(*unchecked), std::vector<std::string>{"file.model_unchecked"});
    EXPECT_EQ(failed.status, 2);
  }
}

}  // namespace
}  // namespace kavrin
