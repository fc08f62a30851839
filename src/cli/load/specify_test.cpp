/*
 * Runs specify() with option values, a baseline and a candidate delivery, and checks either the
 * run spec it returns or the complaint it gives. The fixture supplies small DXF deliveries, a
 * scratch folder for option files, and environment variables that switch the three readers on or
 * off. Option texts are written to the scratch folder first, since specify() takes the path of a
 * file and its complaints about a bad text start with that path. Tables of cases then cover
 * decisions, tables, faults of both files together, and the capability manifest.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "kavrin_cli/load.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "scratch.hpp"

namespace kavrin {
namespace {

namespace contract = kavrin_model::contract;
using contract::InputKind;
using Values = std::map<std::string, std::string>;

// Every test decides which reader programs are present: a variable naming a regular file makes
// its reader present, an empty one absent.
class Specify : public ::testing::Test {
 protected:
  // The file "reader" must exist before readers() can point a variable at it. All three variables
  // start out empty, so a reader configured in the developer's own environment cannot change a
  // result.
  void SetUp() override {
    folder.file("reader");
    readers(false, false, false);
  }
  void TearDown() override {
    for (const char* name : kVariables) ::unsetenv(name);
  }
  // All present readers share one file: these tests need it to exist, not to run. The order of the
  // parameters must stay that of kVariables, because present[i] is paired with kVariables[i].
  void readers(bool dwg, bool pdf, bool ocr) {
    const bool present[] = {dwg, pdf, ocr};
    for (int i = 0; i < 3; ++i)
      ::setenv(kVariables[i], present[i] ? folder.at("reader").c_str() : "", 1);
  }
  // Builds a delivery whose files all hold the same few bytes, so a case can differ by file name
  // and input kind alone.
  Delivery delivery(std::vector<std::string> names, InputKind kind) {
    Delivery d;
    for (std::string& name : names) d.package.add(std::move(name), "bytes", {});
    d.kind = kind;
    return d;
  }
  // The value of an option naming a file with this text.
  std::string option_file(const std::string& name, const std::string& text) {
    folder.file(name, text);
    return folder.at(name);
  }

  static constexpr const char* kVariables[] = {"KAVRIN_DWG_READER", "KAVRIN_PDF_READER",
                                               "KAVRIN_OCR_READER"};
  testing::Scratch folder;
  // DXF names keep the default deliveries free of DWG and PDF files, and the different kinds show
  // up a mix-up of the two sides.
  Delivery a = delivery({"a.dxf"}, InputKind::Folder);
  Delivery b = delivery({"b.dxf"}, InputKind::File);
};

// The expectation starts from the engine's default spec and changes just the two input kinds, then
// compares whole specs, so a default altered by specify() fails here too. With a null baseline the
// spec must have no baseline, and the candidate keeps its own kind.
TEST_F(Specify, WithoutOptionsTheDefaultWithTheDeliveriesKinds) {
  auto spec = specify({}, &a, b);
  ASSERT_TRUE(spec.ok());
  contract::RunSpec expected = kavrin_engine::default_spec(&a.package, b.package);
  expected.baseline->kind = InputKind::Folder;
  expected.candidate.kind = InputKind::File;
  EXPECT_EQ(*spec, expected);

  auto single = specify({}, nullptr, a);
  ASSERT_TRUE(single.ok());
  EXPECT_FALSE(single->baseline);
  EXPECT_EQ(single->candidate.kind, InputKind::Folder);
}

TEST_F(Specify, Decisions) {
  struct Case {
    std::string text;
    std::vector<contract::ManualMatch> matches;
    std::string fault;  // a part of the complaint after "{path}: "; empty when accepted
  };
  // A decision may be an object or a pair, and a null side equals one left out:
  // {"a":"m.dxf","b":null} gives the match {"m.dxf", {}}. One decision without a file rejects the
  // list even after a good one. In "[] x" the stray x is the fourth character, hence column 4. The
  // last text starts with a UTF-8 byte order mark, which is refused at column 1.
  const Case cases[] = {
      {"[]", {}, ""},
      {R"([{"a":"x.dxf"}, {"b":"y.dxf"}, ["p.dxf","q.dxf"], {"a":"m.dxf","b":null}])",
       {{"x.dxf", {}}, {{}, "y.dxf"}, {"p.dxf", "q.dxf"}, {"m.dxf", {}}},
       ""},
      {"[{}]", {}, "a decision names no file"},
      {R"([{"a":"x.dxf"},{"a":null,"b":null}])", {}, "a decision names no file"},
      {"[[null,null]]", {}, "a decision names no file"},
      {R"({"a":"x.dxf"})", {}, "expected a sequence at line 1"},
      {"[] x", {}, "line 1 column 4"},
      {R"([{"a":"x.dxf","bb":"y.dxf"}])", {}, "unknown field `bb`"},
      {R"([{"a":"x.dxf","a":"y.dxf"}])", {}, "duplicate field `a`"},
      {"\xef\xbb\xbf[]", {}, "line 1 column 1"},
  };
  for (const Case& c : cases) {
    const std::string path = option_file("decisions.json", c.text);
    auto spec = specify({{"--decisions", path}}, &a, b);
    if (c.fault.empty()) {
      ASSERT_TRUE(spec.ok()) << c.text << ": " << spec.error().message;
      EXPECT_EQ(spec->manual_matches, c.matches) << c.text;
    } else {
      ASSERT_FALSE(spec.ok()) << c.text;
      EXPECT_EQ(spec.error().kind, Kind::Usage) << c.text;
      // The path comes first so that the user can tell which option file is at fault.
      EXPECT_TRUE(spec.error().message.starts_with(path + ": ")) << spec.error().message;
      EXPECT_NE(spec.error().message.find(c.fault), std::string::npos) << spec.error().message;
    }
  }
}

TEST_F(Specify, Tables) {
  // The columns member shared by several cases, spliced into their JSON texts; it has no comma
  // around it, so the texts supply them.
  const std::string key = R"("columns":[{"field":"key","column":"A"}])";
  struct Case {
    std::string text;
    std::string fault;  // the complaint after "{path}: ", or a part of it; empty when accepted
    // True compares the complete message; false looks for the path in front and the fault
    // somewhere after it, which leaves the parser's own wording free.
    bool whole = false;
  };
  // The second text gives a table by position instead of by name, so its seven values must follow
  // the field order. Leaving out sum_duplicates is a fault, not a default. Faults found after
  // parsing read "invalid document" and name the table: header row 0, a second entry for side a
  // and t.csv, and a column called "1" instead of by letters.
  const Case cases[] = {
      {R"([{"side":"a","file":"t.csv",)" + key + R"(,"sum_duplicates":false}])", ""},
      {R"([["b","t.xlsx","Sheet1",2,"comma",[{"field":"quantity","column":"C"}],true]])", ""},
      {R"([{"side":"a","file":"t.csv",)" + key + "}]", "sum_duplicates"},
      {R"([{"side":"a","file":"t.csv","header_row":0,)" + key + R"(,"sum_duplicates":false}])",
       "invalid document: table t.csv: rows are counted from 1", true},
      {R"([{"side":"a","file":"t.csv",)" + key + R"(,"sum_duplicates":false},)" +
           R"({"side":"a","file":"t.csv",)" + key + R"(,"sum_duplicates":true}])",
       "invalid document: table t.csv: two settings for one table", true},
      {R"([{"side":"a","file":"t.csv","columns":[{"field":"key","column":"1"}],)"
       R"("sum_duplicates":false}])",
       "invalid document: table t.csv: a column is named by its letters", true},
  };
  for (const Case& c : cases) {
    const std::string path = option_file("tables.json", c.text);
    auto spec = specify({{"--tables", path}}, &a, b);
    if (c.fault.empty()) {
      ASSERT_TRUE(spec.ok()) << c.text << ": " << spec.error().message;
      EXPECT_EQ(spec->tables.size(), 1u) << c.text;
    } else {
      ASSERT_FALSE(spec.ok()) << c.text;
      EXPECT_EQ(spec.error().kind, Kind::Usage);
      const std::string& message = spec.error().message;
      if (c.whole) {
        EXPECT_EQ(message, path + ": " + c.fault);
      } else {
        EXPECT_TRUE(message.starts_with(path + ": ")) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
      }
    }
  }
}

TEST_F(Specify, OptionFileFaults) {
  const std::string bad_decisions = option_file("d.json", "[{}]");
  const std::string bad_tables = option_file("t.json", "[{}]");
  const std::string missing = folder.at("missing.json");
  // A file that cannot be read is a failure carrying the system's error text, while a readable
  // file with bad content is wrong use.
  const std::pair<Values, Complaint> cases[] = {
      {{{"--decisions", missing}},
       failed(missing + ": No such file or directory (os error 2)")},
      {{{"--tables", missing}}, failed(missing + ": No such file or directory (os error 2)")},
      // Decisions are read first.
      {{{"--decisions", bad_decisions}, {"--tables", bad_tables}},
       usage(bad_decisions + ": a decision names no file")},
  };
  for (const auto& [values, complaint] : cases) {
    auto spec = specify(values, &a, b);
    ASSERT_FALSE(spec.ok());
    EXPECT_EQ(spec.error(), complaint);
  }
}

TEST_F(Specify, ReadersPresentEnterTheManifest) {
  struct Case {
    std::vector<std::string> names;
    bool dwg, pdf, ocr;
    std::vector<std::string> manifest;
  };
  // Names are matched without regard to case, as x.PDF shows. Recognition enters with both the PDF
  // and the OCR reader; OCR alone adds nothing. Present readers add nothing either when no file
  // needs them, as in the x.dxf row. The DXF entry appears throughout, and the baseline is a.dxf
  // in each case.
  const Case cases[] = {
      {{"x.PDF"}, false, false, true, {"format.dxf.read"}},
      {{"x.PDF"}, false, true, false, {"format.dxf.read", "format.pdf.read"}},
      {{"x.pdf"}, false, true, true,
       {"format.dxf.read", "format.pdf.read", "format.pdf.recognition"}},
      {{"x.dxf"}, true, true, true, {"format.dxf.read"}},
      {{"x.dwg"}, true, false, false, {"format.dwg.read", "format.dxf.read"}},
  };
  for (const Case& c : cases) {
    readers(c.dwg, c.pdf, c.ocr);
    auto spec = specify({}, &a, delivery(c.names, InputKind::Zip));
    ASSERT_TRUE(spec.ok());
    std::vector<std::string> manifest;
    // Entries marked as not present are left out. The vectors are compared in order, so the
    // expected codes must be listed in the manifest's own order.
    for (const auto& [code, present] : spec->capability_manifest) {
      if (present) manifest.emplace_back(code.text());
    }
    EXPECT_EQ(manifest, c.manifest) << c.names[0] << c.dwg << c.pdf << c.ocr;
  }
}

}  // namespace
}  // namespace kavrin
