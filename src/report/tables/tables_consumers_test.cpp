// Report files as the programs users open them in read them: the workbook in openpyxl,
// LibreOffice and our own workbook reader, every part in xmllint, the CSV in Python's csv module
// and the JSON document in Python's json module.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "consumer.hpp"
#include "kavrin_engine/table/xlsx.hpp"
#include "kavrin_report/tables/tables.hpp"
#include "kavrin_zip/archive.hpp"

namespace kavrin_report::tables {
namespace {

namespace consumer = kavrin_zip::testing::consumer;
using model::Cell;

// Each sheet gets the same three rows, with text that begins with a minus or =, characters XML has
// to escape, a line break, a letter outside ASCII, empty cells, a fraction and a negative number.
// The flag decides the style of the title row.
model::Report sample(bool filtered) {
  model::Report report;
  report.scope = "Shown: 2 of 3, search \"x\"";
  report.filtered = filtered;
  report.completeness_text = "All files were checked.";
  report.completeness_label = "Completeness";
  report.scope_label = "Scope of this export";
  for (std::string_view name : model::sheet_names) {
    model::Sheet sheet;
    sheet.name = std::string(name);
    sheet.header = {"Key", "Value", "Note"};
    sheet.rows = {{Cell::from("P-1"), Cell::of_number(3), Cell::from("-5 mm <\"a\"> & b\nnext")},
                  {Cell::from("P-2 \xC3\x9F"), Cell::of_number(0.5), Cell()},
                  {Cell(), Cell::of_number(-0.25), Cell::from("=1+1")}};
    report.sheets.push_back(std::move(sheet));
  }
  return report;
}

// What every sheet's row 3 on holds, as text: the model's cells.
const std::vector<std::vector<std::string>> kRows = {
    {"P-1", "3", "-5 mm <\"a\"> & b\nnext"}, {"P-2 \xC3\x9F", "0.5", ""}, {"", "-0.25", "=1+1"}};

TEST(TablesConsumers, XmllintTakesEveryPart) {
  if (!consumer::have("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  auto workbook = xlsx(sample(true));
  ASSERT_TRUE(workbook.ok());
  auto archive = kavrin_zip::Archive::open(*workbook);
  ASSERT_TRUE(archive.ok());
  consumer::Scratch scratch;
  // Each part overwrites the same scratch file and is checked before the next one is read.
  for (std::size_t i = 0; i < archive->size(); ++i) {
    const std::string path = scratch.file("part.xml", *archive->read(i, 1u << 30));
    const auto lint = consumer::run("xmllint --noout " + path);
    EXPECT_EQ(lint.status, 0) << archive->entry(i).name << ": " << lint.output;
  }
}

TEST(TablesConsumers, OpenpyxlReadsTheWorkbook) {
  if (!consumer::have_python_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  consumer::Scratch scratch;
  // The report is filtered, so its title row has the filled style that the script looks for in A1.
  const std::string path = scratch.file("report.xlsx", *xlsx(sample(true)));
  // Row 1 holds the title and row 2 the header, so data begins in A3. Column C is 22 wide because
  // its longest text, the one with the line break, has 20 characters and 2 are added. C5 must be a
  // string and not a formula, though it reads =1+1.
  const std::string script = scratch.file("check.py", R"(
import sys, warnings, openpyxl
# The fixed style sheet names no cell style; openpyxl says so and supplies its own.
warnings.filterwarnings("ignore", "Workbook contains no default style")
book = openpyxl.load_workbook(sys.argv[1])
print(book.sheetnames)
for sheet in book.worksheets:
    assert sheet.freeze_panes == "A3", sheet.freeze_panes
    assert sheet["A2"].font.b and not sheet["A3"].font.b
    assert sheet["A1"].fill.fgColor.rgb == "FFFFE08A", sheet["A1"].fill.fgColor.rgb
    assert sheet.column_dimensions["C"].width == 22, sheet.column_dimensions["C"].width
    rows = [[c.value for c in row] for row in sheet.iter_rows(min_row=3, max_col=3)]
    assert rows == [["P-1", 3, "-5 mm <\"a\"> & b\nnext"], ["P-2 \u00df", 0.5, None], [None, -0.25, "=1+1"]], rows
    assert sheet["C5"].data_type == "s" and sheet["B3"].data_type == "n"
)");
  const auto outcome = consumer::run(consumer::python + " " + script + " " + path);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // The script prints just the sheet names, in workbook order.
  EXPECT_EQ(outcome.output, "['Summary', 'Parts', 'Changes', 'Issues', 'Sources', 'Decisions', 'Estimates']\n");
}

TEST(TablesConsumers, LibreOfficeConvertsEverySheet) {
  if (!consumer::have("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  consumer::Scratch scratch;
  const std::string path = scratch.file("report.xlsx", *xlsx(sample(false)));
  // A profile in the scratch directory keeps the run apart from the user's own LibreOffice. The -1
  // at the end of the filter options asks for every sheet, each in its own file such as
  // report-Parts.csv.
  const auto converted = consumer::run(
      "cd " + scratch.path("") + " && soffice --headless -env:UserInstallation=file://" + scratch.path("profile") +
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' report.xlsx");
  ASSERT_EQ(converted.status, 0) << converted.output;
  // The sheet name is what follows the last hyphen, without .csv; the first two rows, title and
  // header, are dropped. ensure_ascii=False keeps ß as the UTF-8 bytes that kRows has.
  const std::string script = scratch.file("check.py", R"(
import csv, glob, json, sys
out = {}
for name in sorted(glob.glob(sys.argv[1] + "/report-*.csv")):
    with open(name, newline="", encoding="utf-8") as f:
        out[name.rsplit("-", 1)[1][:-4]] = list(csv.reader(f))[2:]
print(json.dumps(out, sort_keys=True, ensure_ascii=False))
)");
  const auto read = consumer::run(consumer::python + " " + script + " " + scratch.path(""));
  ASSERT_EQ(read.status, 0) << read.output;
  for (std::string_view name : model::sheet_names) {
    // Rebuilds what json.dumps prints for the sheet, with a space after each comma and colon. The
    // values are all strings, as csv.reader returns them, so 3 is expected as "3".
    std::string expected = "\"" + std::string(name) + "\": [";
    for (std::size_t r = 0; r < kRows.size(); ++r) {
      expected += r ? ", [" : "[";
      for (std::size_t c = 0; c < kRows[r].size(); ++c) {
        std::string cell = kRows[r][c];
        std::string quoted;
        kavrin_model::json::write_string(quoted, cell);
        expected += (c ? ", " : "") + quoted;
      }
      expected += "]";
    }
    // With the closing bracket in the search text, a surplus row makes the search fail.
    expected += "]";
    EXPECT_NE(read.output.find(expected), std::string::npos) << expected << "\n" << read.output;
  }
}

// Collects the cells of one sheet as texts.
struct Collect final : kavrin_engine::table::xlsx::CellSink {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> cells;
  bool cell(const kavrin_engine::table::xlsx::CellValue& value) override {
    std::string text(value.text);
    // Numbers are turned back into text with the formatting the writers use, so that they compare
    // with kRows, 3 as "3".
    if (value.kind == kavrin_engine::table::xlsx::ValueKind::Number) {
      text.clear();
      kavrin_model::json::write_plain(text, value.number);
    }
    cells[{value.row, value.column}] = text;
    return true;
  }
};

TEST(TablesConsumers, OurWorkbookReaderReadsEverySheet) {
  const std::string bytes = *xlsx(sample(false));
  auto archive = kavrin_zip::Archive::open(bytes);
  ASSERT_TRUE(archive.ok());
  auto workbook = kavrin_engine::table::xlsx::Workbook::open(*archive, 1u << 30);
  ASSERT_TRUE(workbook.ok());
  ASSERT_EQ(workbook->sheets().size(), 7u);
  for (std::size_t s = 0; s < 7; ++s) {
    EXPECT_EQ(workbook->sheets()[s].name, model::sheet_names[s]);
    Collect collect;
    ASSERT_TRUE(workbook->read(s, collect).ok());
    for (std::uint32_t r = 0; r < kRows.size(); ++r)
      for (std::uint32_t c = 0; c < 3; ++c) {
        // The reader counts rows and columns from 0: the title is row 0, the header row 1, and
        // data starts at row 2.
        const auto found = collect.cells.find({r + 2, c});
        // A cell that isn't found counts as empty, because the writer leaves empty cells out.
        EXPECT_EQ(found == collect.cells.end() ? "" : found->second, kRows[r][c]) << s << " " << r << " " << c;
      }
  }
}

TEST(TablesConsumers, PythonReadsTheCsv) {
  if (!consumer::have(consumer::python)) GTEST_SKIP() << "python3 is not installed";
  consumer::Scratch scratch;
  const std::string path = scratch.file("changes.csv", *csv(sample(true), "Changes"));
  // utf-8-sig takes off the byte order mark, which would otherwise become part of the first field.
  // newline="" leaves line ends to the csv module, so the break inside the note comes through
  // unchanged.
  const std::string script = scratch.file("check.py", R"(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    print(json.dumps(list(csv.reader(f))))
)");
  const auto read = consumer::run(consumer::python + " " + script + " " + path);
  ASSERT_EQ(read.status, 0) << read.output;
  // The guard's apostrophe is part of what a CSV reader gets, so it shows in '-5 mm and '=1+1,
  // while the number -0.25 has none. The two closing fields are on every line.
  EXPECT_EQ(read.output,
            "[[\"Key\", \"Value\", \"Note\", \"Completeness\", \"Scope of this export\"], "
            "[\"P-1\", \"3\", \"'-5 mm <\\\"a\\\"> & b\\nnext\", \"All files were checked.\", \"Shown: 2 of 3, search \\\"x\\\"\"], "
            "[\"P-2 \\u00df\", \"0.5\", \"\", \"All files were checked.\", \"Shown: 2 of 3, search \\\"x\\\"\"], "
            "[\"\", \"-0.25\", \"'=1+1\", \"All files were checked.\", \"Shown: 2 of 3, search \\\"x\\\"\"]]\n");
}

}  // namespace
}  // namespace kavrin_report::tables
