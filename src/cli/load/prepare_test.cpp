/*
 * Runs `prepare` on real inputs in a scratch folder, once to the end and then through its
 * complaints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrin_cli/load.hpp"
#include "scratch.hpp"
#include "zip_builder.hpp"

namespace kavrin {
namespace {

using kavrin_model::contract::InputKind;

// One side is a folder and the other an archive, so kinds or content ids given to the wrong side
// would be noticed.
TEST(Prepare, LoadsBothSidesAndSpecifiesTheRun) {
  testing::Scratch root;
  root.file("a/x.dxf", "x");
  kavrin_zip::testing::ZipBuilder zip;
  zip.add("y.dxf", "y");
  root.file("b.zip", zip.build());
  Args args;
  args.files = {root.at("a"), root.at("b.zip")};
  auto prepared = prepare(args, "compare");
  ASSERT_TRUE(prepared.ok()) << prepared.error().message;
  EXPECT_EQ(prepared->a.kind, InputKind::Folder);
  EXPECT_EQ(prepared->b.kind, InputKind::Zip);
  EXPECT_EQ(prepared->a.package.files().at("x.dxf"), "x");
  EXPECT_EQ(prepared->b.package.files().at("y.dxf"), "y");
  // The baseline is optional in the spec, so it must be known to be there before the lines below
  // look into it.
  ASSERT_TRUE(prepared->spec.baseline);
  EXPECT_EQ(prepared->spec.baseline->kind, InputKind::Folder);
  EXPECT_EQ(prepared->spec.baseline->content_id, prepared->a.package.content_id());
  EXPECT_EQ(prepared->spec.candidate.kind, InputKind::Zip);
  EXPECT_EQ(prepared->spec.candidate.content_id, prepared->b.package.content_id());
}

TEST(Prepare, Complaints) {
  testing::Scratch root;
  root.folder("a");
  // Well-formed JSON, but its one decision names neither an a nor a b file, which `specify`
  // refuses.
  root.file("decisions.json", "[{}]");
  const std::string a = root.at("a");
  const std::string gone = root.at("gone");
  const std::string also_gone = root.at("also-gone");
  struct Case {
    std::vector<std::string> files;
    const char* command;
    Complaint complaint;
  };
  // The bad decisions file is passed in each case, yet only the last complains of it: the number
  // of inputs and then their loading come first. A wrong count or a bad option is a usage
  // complaint, an input that cannot be loaded a failed one.
  const Case cases[] = {
      {{a}, "compare", usage("compare needs exactly two inputs")},
      {{a, a, a}, "report", usage("report needs exactly two inputs")},
      {{}, "save", usage("save needs exactly two inputs")},
      {{gone, also_gone}, "compare", failed(gone + ": No such file or directory (os error 2)")},
      {{a, gone}, "compare", failed(gone + ": No such file or directory (os error 2)")},
      {{a, a}, "compare", usage(root.at("decisions.json") + ": a decision names no file")},
  };
  for (const Case& c : cases) {
    Args args;
    args.files = c.files;
    args.values["--decisions"] = root.at("decisions.json");
    auto prepared = prepare(args, c.command);
    ASSERT_FALSE(prepared.ok()) << c.complaint.message;
    EXPECT_EQ(prepared.error(), c.complaint);
  }
}

}  // namespace
}  // namespace kavrin
