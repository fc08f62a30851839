/*
 * Checks the workbook writer at two levels: whole packages from `xlsx`, unzipped again and
 * compared part by part, and single worksheets from `sheet_xml`, compared as text. The
 * whole-package tests start from one small fixture report, change what they need and read the
 * parts back by name. Expected values are literal XML fragments, so a change of attribute order or
 * spacing in the writer fails here even when a spreadsheet would open the result unchanged.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kavrin_report/tables/tables.hpp"
#include "kavrin_zip/archive.hpp"

namespace kavrin_report::tables {
namespace {

using model::Cell;

constexpr std::uint64_t kCap = 1u << 30;

// Row 1 of a written sheet holds the scope and row 2 the header, so the two data rows land in rows
// 3 and 4: the 3 is expected in B3 and the 0.5 in B4.
model::Report seven_tables() {
  model::Report report;
  report.scope = "All 2 positions";
  for (std::string_view name : model::sheet_names) {
    model::Sheet sheet;
    sheet.name = std::string(name);
    sheet.header = {"Key", "Value"};
    sheet.rows = {{Cell::from("P-1"), Cell::of_number(3)}, {Cell::from("P-2"), Cell::of_number(0.5)}};
    report.sheets.push_back(std::move(sheet));
  }
  return report;
}

// A missing part is recorded as a failure and answered as an empty string, so the comparisons that
// follow fail too instead of stopping the run.
std::string part(const std::string& workbook, std::string_view name) {
  auto archive = kavrin_zip::Archive::open(workbook);
  EXPECT_TRUE(archive.ok());
  for (std::size_t i = 0; i < archive->size(); ++i)
    if (archive->entry(i).name == name) return *archive->read(i, kCap);
  ADD_FAILURE() << "no part " << name;
  return {};
}

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(Xlsx, PackageOfSevenTables) {
  auto workbook = xlsx(seven_tables());
  ASSERT_TRUE(workbook.ok());
  auto archive = kavrin_zip::Archive::open(*workbook);
  ASSERT_TRUE(archive.ok());
  const std::vector<std::string> names = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                          "xl/_rels/workbook.xml.rels", "xl/styles.xml"};
  // Five fixed parts and one worksheet for each of the seven tables.
  ASSERT_EQ(archive->size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    // Entry order is part of the check: entry 5 must be sheet1.xml and entry 11 sheet7.xml.
    const std::string expected = i < 5 ? names[i] : "xl/worksheets/sheet" + std::to_string(i - 4) + ".xml";
    EXPECT_EQ(archive->entry(i).name, expected);
    const std::string text = *archive->read(i, kCap);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<", 0), 0u) << expected;
    EXPECT_EQ(text.find('\n'), 55u) << expected;  // the declaration, then one line
    EXPECT_EQ(text.find('\n', 56), std::string::npos) << expected;
  }
  // The sheets take rId1 to rId7, so the styles come after them as rId8; the closing tag in the
  // fragment shows that nothing follows.
  EXPECT_TRUE(has(part(*workbook, "xl/_rels/workbook.xml.rels"),
                  "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/styles\" Target=\"styles.xml\"/></Relationships>"));
  EXPECT_TRUE(has(part(*workbook, "xl/workbook.xml"), "<sheet name=\"Estimates\" sheetId=\"7\" r:id=\"rId7\"/>"));
  // Position 56 is the first character after the 55-character declaration and its line feed. The
  // order of the cellXfs entries matters because cells refer to them by number: 0 is plain, 1
  // bold, 2 bold on the solid fill. That fill has index 2 since spreadsheets reserve the first
  // two.
  EXPECT_EQ(part(*workbook, "xl/styles.xml").substr(56),
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"2\"><font>"
            "<sz val=\"10\"/><name val=\"Arial\"/></font><font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
            "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
            "patternType=\"gray125\"/></fill><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFE08A\"/>"
            "<bgColor indexed=\"64\"/></patternFill></fill></fills><borders count=\"1\"><border><left/><right/>"
            "<top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
            "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" "
            "fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" "
            "xfId=\"0\" applyFont=\"1\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" "
            "applyFont=\"1\" applyFill=\"1\"/></cellXfs></styleSheet>");
  const std::string sheet = part(*workbook, "xl/worksheets/sheet1.xml");
  // Rows 1 and 2 stay frozen. The width of 10 is the minimum, and it also shows that the title
  // does not widen column A: its 15 characters would have given 17.
  EXPECT_TRUE(has(sheet, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetViews>"
                         "<sheetView workbookViewId=\"0\"><pane ySplit=\"2\" topLeftCell=\"A3\" activePane="
                         "\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews><cols><col min=\"1\" max=\"1\" "
                         "width=\"10\" customWidth=\"1\"/>"));
  EXPECT_TRUE(has(sheet, "<c r=\"B3\" s=\"0\"><v>3</v></c>"));
  EXPECT_TRUE(has(sheet, "<c r=\"B4\" s=\"0\"><v>0.5</v></c>"));
  EXPECT_TRUE(has(sheet, "<c r=\"A1\" s=\"0\" t=\"inlineStr\"><is><t xml:space=\"preserve\">All 2 positions</t></is></c>"));
  EXPECT_TRUE(has(sheet, "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"inlineStr\">"));
  // Equal reports must give equal bytes, so nothing that varies between runs may enter the
  // package.
  EXPECT_EQ(*xlsx(seven_tables()), *workbook);
}

TEST(Xlsx, ColumnsCellsAndEscaping) {
  model::Sheet sheet;
  sheet.name = "Parts";
  sheet.header = {"Abc", std::string(70, 'x'), "Third"};
  // Three headers and 24 more make 27 columns, the last of them AA, the first with two letters.
  for (int i = 3; i < 27; ++i) sheet.header.push_back("c");
  sheet.rows = {{Cell::from("a<b>&\"c\" it's\r\nline"), Cell(), Cell::from(std::string(20, 'y')), Cell()},
                {Cell::of_number(std::numeric_limits<double>::infinity()), Cell::from("\xEF\xBF\xBE\xEF\xBF\xBF\x01")}};
  // Fills the row up to 27 cells with empty ones, so that index 26 exists for the assignment
  // below.
  sheet.rows[0].resize(27);
  sheet.rows[0][26] = Cell::from("z");
  const std::string text = sheet_xml(sheet, "", 0);
  EXPECT_TRUE(has(text, "<col min=\"1\" max=\"1\" width=\"21\" customWidth=\"1\"/>"));  // the 19-character text
  // A width is the longest text plus 2, held between 10 and 62: the 70 characters here would give
  // 72, and the single "c" of column 4 would give 3.
  EXPECT_TRUE(has(text, "<col min=\"2\" max=\"2\" width=\"62\" customWidth=\"1\"/>"));
  EXPECT_TRUE(has(text, "<col min=\"3\" max=\"3\" width=\"22\" customWidth=\"1\"/>"));
  EXPECT_TRUE(has(text, "<col min=\"4\" max=\"4\" width=\"10\" customWidth=\"1\"/>"));
  // Row 1 is written even without a cell, which keeps the header in row 2 and the data from row 3.
  EXPECT_TRUE(has(text, "<row r=\"1\"></row>"));
  EXPECT_TRUE(has(text, "<c r=\"AA2\" s=\"1\""));
  EXPECT_TRUE(has(text, "<c r=\"AA3\" s=\"0\""));
  // The carriage return becomes U+FFFD while the line feed and the apostrophe stay. C3 follows A3
  // directly because an empty cell is left out.
  EXPECT_TRUE(has(text, ">a&lt;b&gt;&amp;&quot;c&quot; it's\xEF\xBF\xBD\nline</t></is></c><c r=\"C3\""));
  // Infinity has no cell, so the row begins at B4. U+FFFE, U+FFFF and U+0001 are not allowed in
  // XML 1.0, and each becomes one U+FFFD.
  EXPECT_TRUE(has(text, "<row r=\"4\"><c r=\"B4\" s=\"0\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                        "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</t></is></c></row>"));

  model::Sheet wide;
  wide.name = "Parts";
  // One- and two-letter names cover 26 + 676 = 702 columns, so column 703 is the first with three
  // letters, AAA.
  wide.header.assign(703, "h");
  const std::string letters = sheet_xml(wide, "t", 0);
  for (const char* ref : {"\"A2\"", "\"Z2\"", "\"AA2\"", "\"AZ2\"", "\"BA2\"", "\"ZZ2\"", "\"AAA2\""})
    EXPECT_TRUE(has(letters, ref)) << ref;

  model::Sheet empty;
  empty.name = "Parts";
  // The schema wants at least one col inside cols, so a sheet without columns still gets one.
  EXPECT_TRUE(has(sheet_xml(empty, "t", 0), "<cols><col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/></cols>"));
}

TEST(Xlsx, TitleRow) {
  struct Case {
    std::optional<std::string> notice, note;
    bool filtered;
    std::string title;
    int style;
  };
  // The notice goes before the scope and the note after it, each joined by a space. A notice or a
  // filter selects the highlighted style 2; a note alone does not.
  const Case cases[] = {
      {"Partial run.", std::nullopt, false, "Partial run. All 2 positions", 2},
      {std::nullopt, std::nullopt, true, "All 2 positions", 2},
      {std::nullopt, "Anonymised.", false, "All 2 positions Anonymised.", 0},
      {std::nullopt, std::nullopt, false, "All 2 positions", 0},
  };
  for (const Case& c : cases) {
    model::Report report = seven_tables();
    report.incomplete_notice = c.notice;
    report.anonymous_note = c.note;
    report.filtered = c.filtered;
    const std::string sheet = part(*xlsx(report), "xl/worksheets/sheet2.xml");
    EXPECT_TRUE(has(sheet, "<c r=\"A1\" s=\"" + std::to_string(c.style) +
                               "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + c.title + "</t>"))
        << c.title;
  }
}

TEST(Xlsx, SpreadsheetLimits) {
  // A text past 32,767 UTF-16 units is cut on a character boundary and ends in "…".
  model::Sheet sheet;
  sheet.name = "Parts";
  sheet.header = {"Note"};
  // The emoji takes two UTF-16 units, so the first text has 32766 + 2 + 1 = 32769. The ellipsis
  // needs one unit, which leaves room for exactly the 32,766 letters. The second text sits on the
  // limit and stays whole.
  sheet.rows = {{Cell::from(std::string(32766, 'a') + "\xF0\x9F\x98\x80" + "b")}, {Cell::from(std::string(32767, 'c'))}};
  const std::string text = sheet_xml(sheet, "", 0);
  EXPECT_TRUE(has(text, ">" + std::string(32766, 'a') + "\xE2\x80\xA6</t>"));
  EXPECT_TRUE(has(text, ">" + std::string(32767, 'c') + "</t>"));

  model::Report report = seven_tables();
  // A worksheet holds 1,048,576 rows. With the title and header rows this table needs 1,048,577,
  // one too many.
  report.sheets[2].rows.resize(1048575);
  auto refused = xlsx(report);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "write: table too large for a workbook: Changes");
}

}  // namespace
}  // namespace kavrin_report::tables
