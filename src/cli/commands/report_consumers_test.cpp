// The report command on the sample deliveries of the repository, each file opened with the
// program its users open it in: the workbook in LibreOffice, the mark-up in rsvg-convert and
// ezdxf, the tables and the JSON document in Python.
#include <gtest/gtest.h>

#include "consumer.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

namespace consumer = kavrin_zip::testing::consumer;
using testing::contents;
using testing::run;
using testing::Scratch;

const std::string kQuote = std::string(KAVRIN_EXAMPLES) + "/quote";
const std::string kOrder = std::string(KAVRIN_EXAMPLES) + "/order";

// The report of the sample deliveries in `format`, written to `file` in the scratch folder.
std::string sample_report(const Scratch& scratch, const std::string& file, std::vector<std::string> options) {
  std::vector<std::string> args{"report", kQuote, kOrder, "--out", scratch / file};
  args.insert(args.end(), options.begin(), options.end());
  const auto ran = run(scratch, args);
  EXPECT_EQ(ran.status, 0) << ran.err;
  return scratch / file;
}

TEST(ReportOfTheSamples, WorkbookOpensInLibreOfficeWithSevenSheets) {
  if (!consumer::have("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  Scratch scratch;
  const std::string workbook = sample_report(scratch, "r.xlsx", {"--format", "xlsx"});
  const auto converted = consumer::run(
      "cd " + scratch.path() + " && soffice --headless -env:UserInstallation=file://" + (scratch / "profile") +
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' r.xlsx");
  ASSERT_EQ(converted.status, 0) << converted.output;
  for (const char* sheet : {"Summary", "Parts", "Changes", "Issues", "Sources", "Decisions", "Estimates"})
    EXPECT_NE(contents(scratch / ("r-" + std::string(sheet) + ".csv")), "<missing>") << sheet;
  // The Parts sheet of the workbook and the Parts table as CSV hold the same rows.
  const std::string csv = sample_report(scratch, "parts.csv", {"--format", "csv", "--table", "Parts"});
  const std::string json = sample_report(scratch, "r.json", {"--format", "json"});
  const std::string script = scratch.file("same.py", R"(
import csv, json, sys
folder = sys.argv[1]
with open(folder + "/r-Parts.csv", newline="", encoding="utf-8") as f:
    sheet = list(csv.reader(f))[2:]
with open(folder + "/parts.csv", newline="", encoding="utf-8-sig") as f:
    table = [row[:-2] for row in list(csv.reader(f))[1:]]
with open(folder + "/r.json", encoding="utf-8") as f:
    document = json.load(f)
rows = document["tables"]["Parts"]["rows"]
assert len(sheet) == len(table) == len(rows) > 0, (len(sheet), len(table), len(rows))
assert [r[0] for r in sheet] == [r[0] for r in table] == [r[0] for r in rows]
print("same")
)");
  const auto same = consumer::run(consumer::python + " " + script + " " + scratch.path());
  EXPECT_EQ(same.output, "same\n");
}

TEST(ReportOfTheSamples, MarkupOfTheChangedPlate) {
  Scratch scratch;
  // KV-1002 is the plate that the order makes 2 mm longer.
  const std::string svg = sample_report(scratch, "plate.svg", {"--format", "svg", "--position", "KV-1002"});
  const std::string dxf = sample_report(scratch, "plate.dxf", {"--format", "dxf", "--position", "KV-1002"});
  const std::string text = contents(svg);
  for (const char* group : {"<g id=\"KAVRIN_A\"", "<g id=\"KAVRIN_B\"", "<g id=\"KAVRIN_CHANGES\""})
    EXPECT_NE(text.find(group), std::string::npos) << group;
  EXPECT_NE(text.find("<rect "), std::string::npos);  // the length change is boxed
  if (consumer::have("xmllint")) {
    const auto lint = consumer::run("xmllint --noout " + svg);
    EXPECT_EQ(lint.status, 0) << lint.output;
  }
  if (consumer::have("rsvg-convert")) {
    const auto png = consumer::run("rsvg-convert -o " + (scratch / "plate.png") + " " + svg);
    EXPECT_EQ(png.status, 0) << png.output;
    EXPECT_GT(contents(scratch / "plate.png").size(), 1000u);
  }
  if (consumer::have_python_module("ezdxf")) {
    const auto opened = consumer::run(consumer::python +
                                      " -c 'import ezdxf, sys; d = ezdxf.readfile(sys.argv[1]); a = d.audit(); "
                                      "assert not a.has_errors; print(len(d.modelspace()) > 0)' " + dxf);
    EXPECT_EQ(opened.output, "True\n");
  }
}

}  // namespace
}  // namespace kavrin
