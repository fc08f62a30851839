// The report command end to end, and the reports of a run folder.
#include <gtest/gtest.h>

#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/codec.hpp"
#include "program_run.hpp"
#include "two_plates.hpp"

namespace kavrin {
namespace {

using testing::contents;
using testing::mode_of;
using testing::put;
using testing::run;
using testing::Scratch;
namespace json = kavrin_model::json;

// The deliveries reported with more options.
struct Deliveries : testing::Deliveries {
  // Builds `report A B` followed by `more`, so a test spells out only what comes after the two
  // inputs: `{"--out", f}` becomes `report A B --out f`.
  std::vector<std::string> report(std::vector<std::string> more) const {
    std::vector<std::string> args{"report", a, b};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

// Without a newline, `find` gives `npos` and the whole text comes back, so one-line and empty
// messages need no special case.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The id of the match of `file` in the result the program writes for the deliveries.
std::string match_of(const Deliveries& d, const std::string& file) {
  // Takes the id from a real `compare` run instead of a fixed string. This relies on a later
  // `report` run over the same deliveries giving the match the same id. If no match has `file` on
  // its after side, the answer is the empty string, which callers have to check.
  const auto ran = run(d.scratch, {"compare", d.a, d.b});
  auto result = kavrin_model::contract::RunResult::from_json(ran.out);
  EXPECT_TRUE(result.ok()) << ran.err;
  for (const auto& match : result->matches)
    if (match.after && *match.after == file) return std::string(match.id.text());
  return "";
}

// All cases share one output path, because none of them may create it: a refused report ends with
// status 3 and leaves no file behind.
TEST(Report, Complaints) {
  Deliveries d;
  const std::string out = d.scratch / "r.out";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first case names two inputs that the test never creates and still expects the complaint
  // about `--out`, so that check has to come before the inputs are opened. Names are matched by
  // exact case: `PDF` and `changes` are refused.
  const Case cases[] = {
      {{"report", "missing-a", "missing-b"}, "report needs --out FILE"},
      {{"report", d.a, "--out", out}, "report needs exactly two inputs"},
      {d.report({"--out", out, "--format", "PDF"}), "unknown format PDF"},
      {d.report({"--out", out, "--format", "csv", "--table", "changes"}), "write: no table changes"},
      {d.report({"--out", out, "--format", "svg"}), "this format needs --position KEY"},
      {d.report({"--out", out, "--format", "dxf", "--position", "X"}), "no position X"},
      {d.report({"--out", out, "--format", "xlsx", "--group", "Changed"}), "unknown group Changed"},
  };
  for (const Case& c : cases) {
    const auto ran = run(d.scratch, c.args);
    EXPECT_EQ(ran.status, 3) << c.message;
    EXPECT_EQ(first_line(ran.err), "kavrin: " + c.message);
    // `contents` answers `<missing>` for a file that is not there, so this fails even when an
    // empty file was left behind.
    EXPECT_EQ(contents(out), "<missing>") << c.message;
  }

  const std::string review = d.scratch / "review.json";
  // The entry carries one field the command does not know, `reviewer`; the complaint has to name
  // both the review file and that field.
  put(review, R"([{"match_id": "m", "change_id": null, "report_version": 1, "action": "confirmed",
                   "note": "", "reviewer": "me"}])");
  const auto ran = run(d.scratch, d.report({"--out", out, "--format", "json", "--review", review}));
  EXPECT_EQ(ran.status, 3);
  // `rfind` with position 0 tests for a prefix: it gives 0 when the line starts with the text and
  // `npos` otherwise. What follows the field name is left open.
  EXPECT_EQ(first_line(ran.err).rfind("kavrin: " + review + ": unknown field `reviewer`", 0), 0u) << ran.err;
}

TEST(Report, FilesOfEachFormat) {
  Deliveries d;
  // The svg and dxf cases need a position to draw. An empty id would make them fail for an
  // unrelated reason, so the test stops here instead.
  const std::string hole = match_of(d, "hole.dxf");
  ASSERT_FALSE(hole.empty());
  struct Case {
    std::vector<std::string> options;
    std::string start;
  };
  // The order of the cases matters, since each one's place names its file: the checks after the
  // loop read the sixth as `r6` for its locale and write to the first, `r1`, again. Add new cases
  // at the end. The case without options shows that PDF is the default format.
  const Case cases[] = {
      {{"--format", "xlsx"}, "PK\x03\x04"},
      {{}, "%PDF-1.7\n"},
      {{"--format", "pdf-letter", "--locale", "pl"}, "%PDF-1.7\n"},
      {{"--format", "csv"}, "\xEF\xBB\xBF"},
      {{"--format", "csv", "--table", "Parts", "--locale", "de-AT"}, "\xEF\xBB\xBF"},
      {{"--format", "json", "--locale", "pl"}, "{\n  \"anonymous\": false,"},
      {{"--format", "svg", "--position", hole}, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "},
      {{"--format", "dxf", "--position", hole}, "999\nKavrin review drawing."},
  };
  int serial = 0;
  for (const Case& c : cases) {
    // `serial` is raised before use, so the files run from `r1` to `r8` and no case meets a file
    // that already exists.
    const std::string out = d.scratch / ("r" + std::to_string(++serial));
    std::vector<std::string> options{"--out", out};
    options.insert(options.end(), c.options.begin(), c.options.end());
    const auto ran = run(d.scratch, d.report(options));
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    // Only the opening bytes are compared. A file shorter than `start` fails too, because `substr`
    // then returns less.
    EXPECT_EQ(contents(out).substr(0, c.start.size()), c.start) << serial;
  }
  // The language reaches the writers.
  EXPECT_NE(contents(d.scratch / "r6").find("\"locale\": \"pl\""), std::string::npos);
  // An existing file is replaced only with --force.
  const auto again = run(d.scratch, d.report({"--out", d.scratch / "r1", "--format", "xlsx"}));
  // `r1` is left over from the first case, so the same options that succeeded there are now
  // refused.
  EXPECT_EQ(again.status, 3);
  EXPECT_EQ(run(d.scratch, d.report({"--out", d.scratch / "r1", "--format", "xlsx", "--force"})).status, 0);
}

TEST(Report, AnEarlierResult) {
  Deliveries d;
  const std::string result = d.scratch / "result.json";
  // `compare` ends with 1 for these two deliveries, not 0. The later steps read the file it
  // writes, hence the assertion.
  ASSERT_EQ(run(d.scratch, {"compare", d.a, d.b, "--out", result}).status, 1);
  const std::string tables = d.scratch / "tables.json";
  const std::string out = d.scratch / "r.json";
  const auto same = run(d.scratch, d.report({"--out", out, "--format", "json", "--result", result}));
  EXPECT_EQ(same.status, 0) << same.err;
  // The result was calculated without a tables file, so adding one changes the settings and the
  // earlier result no longer fits. The report goes to the new name `r2`, which keeps the existing
  // `r.json` from causing the refusal.
  put(tables, R"([["b","t.xlsx","Sheet1",2,"comma",[{"field":"quantity","column":"C"}],true]])");
  const auto other = run(d.scratch, d.report({"--out", d.scratch / "r2", "--format", "json", "--result", result,
                                              "--tables", tables}));
  EXPECT_EQ(other.status, 3);
  EXPECT_EQ(first_line(other.err),
            "kavrin: " + result + ": the result was not calculated from these inputs with these settings");
}

TEST(Report, RunFolderReports) {
  Deliveries d;
  const std::string folder = d.scratch / "run";
  const auto ran = run(d.scratch, {"compare", d.a, d.b, "--output", folder, "--formats", "json,csv,xlsx"});
  EXPECT_EQ(ran.status, 1) << ran.err;
  auto document = json::parse(contents(folder + "/run.json"));
  ASSERT_TRUE(document.ok());
  // Arrays compare in order: the list has the workbook before the CSV although `--formats` asked
  // for `csv` first, and it leaves out `run.json` itself.
  EXPECT_EQ(*document->as_object()->find("files"),
            json::Value(json::Array{"result.json", "report.xlsx", "changes.csv"}));
  for (const char* file : {"run.json", "result.json", "report.xlsx", "changes.csv"})
    EXPECT_EQ(mode_of(folder + "/" + file), 0600u) << file;
  EXPECT_EQ(contents(folder + "/changes.csv").substr(0, 3), "\xEF\xBB\xBF");
}

}  // namespace
}  // namespace kavrin
