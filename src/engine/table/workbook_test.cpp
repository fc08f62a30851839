/*
 * Checks how workbook bytes become table content, from single cell values up to a limit that spans
 * all sheets. Most tests assemble an archive in memory with WorkbookParts or ZipBuilder and pass
 * its bytes to workbook(); one goes through read(), and the last loads two stored files. On
 * success, cells_of flattens a sheet into Got records that are compared with a literal list, so
 * position, order, text, number and flags are checked together. On failure the ReadError value is
 * compared, which tells unreadable input from input over a limit.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kavrin_engine/table/table.hpp"
#include "testing/workbook_builder.hpp"

namespace kavrin_engine::table {
namespace {

using kavrin_zip::testing::ZipBuilder;
using testing::WorkbookParts;
using Sheets = std::vector<std::pair<std::string, std::string>>;

// One cell flattened for comparison, with row and column counted from zero: B9 is {8, 1}. Equality
// compares doubles exactly, so an expected number must be the very double that the cell's decimal
// text parses to.
struct Got {
  std::uint32_t row, column;
  std::string text;
  // Set only for finite plain numbers. Dates, booleans, errors and strings leave it empty even
  // when their text looks numeric: a date cell is {2, 0, "45306", {}}, and 45306.0 in its place
  // would mean that the date style went unnoticed.
  std::optional<double> number;
  bool formula = false, error = false;
  bool operator==(const Got&) const = default;
  // GoogleTest picks this operator up to print mismatches. The number and the flags appear only
  // when set, as in (3,0 '2' #2 f).
  friend std::ostream& operator<<(std::ostream& out, const Got& g) {
    out << "(" << g.row << "," << g.column << " '" << g.text << "'";
    if (g.number) out << " #" << *g.number;
    return out << (g.formula ? " f" : "") << (g.error ? " e" : "") << ")";
  }
};

// Each cell carries its row's number, so gaps between rows stay visible in the flat list, and the
// order is the one the sheet holds.
std::vector<Got> cells_of(const Sheet& sheet) {
  std::vector<Got> cells;
  for (const Row& row : sheet.rows) {
    for (const Cell& c : row.cells)
      cells.push_back(
          {row.number, c.column, c.value.text, c.value.number, c.value.formula, c.value.error});
  }
  return cells;
}

// A cell's s attribute is a zero-based index into cellXfs: s="1" leads to format 14, s="2" to 164,
// s="5" to 167. The xf under cellStyleXfs must not be counted; if it were, each index would shift
// by one and C3 with s="3" would land on the date format 164.
const char* const styles =
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00 &quot;mm&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"[Red]0.0\\d\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
    "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs>";

// Index 1 is rich text: its runs join to "  Teil A&B", the phonetic text under rPh is left out,
// and the leading spaces go when the value is trimmed. Index 2 is empty, so a cell that uses it
// without a formula is dropped.
const char* const shared_strings =
    "<si><t>Pos</t></si>"
    "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">  Teil </t></r><r><t>A&amp;B</t></r>"
    "<rPh><t>reading</t></rPh></si>"
    "<si><t></t></si>";

TEST(TableWorkbook, CellValues) {
  // Row 6 has cells without references, which count on from column A, and the row after it has no
  // number and so becomes row 7. The closing rows come as 10, 9, 10, which makes the collector
  // give up its in-order path and sort; A10 is given three times across them, twice within one row
  // and once in a later one.
  std::string data =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>12.0</v></c>"
      "<c r=\"C1\"><v>0.1</v></c><c r=\"D1\" t=\"n\"><v>1E+20</v></c>"
      "<c r=\"E1\"><v>-3.5</v></c><c r=\"F1\"><v>5e-7</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c>"
      "<c r=\"B2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line </t></r>"
      "<rPh><t>x</t></rPh></is></c>"
      "<c r=\"C2\" t=\"b\"><v>1</v></c><c r=\"D2\" t=\"b\"><v>0</v></c>"
      "<c r=\"E2\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"F2\" t=\"d\"><v>2024-01-15T00:00:00</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45306</v></c><c r=\"B3\" s=\"2\"><v>45306.5</v></c>"
      "<c r=\"C3\" s=\"3\"><v>1234.5</v></c><c r=\"D3\" s=\"4\"><v>1.25</v></c>"
      "<c r=\"E3\" s=\"5\"><v>2</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><f>1+1</f><v>2</v></c><c r=\"B4\" t=\"str\"><f>A1&amp;B1</f></c>"
      "<c r=\"C4\"><f t=\"shared\" ref=\"C4:C5\" si=\"0\">A4*2</f><v>4</v></c></row>"
      "<row r=\"5\"><c r=\"C5\"><f t=\"shared\" si=\"0\"/><v>6</v></c>"
      "<c r=\"D5\" t=\"s\"><v>2</v></c><c r=\"E5\" t=\"str\"><f>\"\"</f><v></v></c>"
      "<c r=\"F5\" t=\"e\"><f>NA()</f><v>#N/A</v></c></row>"
      "<row r=\"6\"><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C7\"><v>3</v></c></row>"
      "<row r=\"10\"><c r=\"A10\"><v>1</v></c><c r=\"A10\"><v>2</v></c></row>"
      "<row r=\"9\"><c r=\"B9\"><v>9</v></c></row>"
      "<row r=\"10\"><c r=\"A10\" t=\"inlineStr\"><is><t>late</t></is></c></row>";
  WorkbookParts parts({{"Teile", data}}, shared_strings, styles);
  auto content = workbook(parts.archive());
  ASSERT_TRUE(content.ok());
  EXPECT_EQ(content->format, TableFormat::Xlsx);
  // Encoding and delimiter stay unset because workbook() fills in only the format, the macro flag
  // and the sheets.
  EXPECT_FALSE(content->encoding);
  EXPECT_FALSE(content->delimiter);
  ASSERT_EQ(content->sheets.size(), 1u);
  EXPECT_EQ(content->sheets[0].name, "Teile");
  // In row and column order, although row 9 follows row 10 in the data. D5 is absent because its
  // shared string is empty, while B4 and E5 are kept with empty text because they hold formulas.
  std::vector<Got> expected = {
      {0, 0, "Pos", {}},
      {0, 1, "12", 12.0},
      {0, 2, "0.1", 0.1},
      {0, 3, "100000000000000000000", 1e20},
      {0, 4, "-3.5", -3.5},
      {0, 5, "0.0000005", 5e-7},
      {1, 0, "Teil A&B", {}},
      {1, 1, "inline", {}},
      {1, 2, "TRUE", {}},
      {1, 3, "FALSE", {}},
      {1, 4, "#DIV/0!", {}, false, true},
      {1, 5, "2024-01-15T00:00:00", {}},
      {2, 0, "45306", {}},  // built-in date format 14
      {2, 1, "45306.5", {}},
      {2, 2, "1234.5", 1234.5},  // "mm" in quotes is no date
      {2, 3, "1.25", {}},        // elapsed hours
      {2, 4, "2", 2.0},          // a colour and an escaped d
      {3, 0, "2", 2.0, true},
      {3, 1, "", {}, true},  // a formula without a stored value
      {3, 2, "4", 4.0, true},
      {4, 2, "6", 6.0, true},  // a follower of the shared formula
      {4, 4, "", {}, true},
      {4, 5, "#N/A", {}, true, true},
      {5, 0, "1", 1.0},
      {5, 1, "2", 2.0},
      {6, 2, "3", 3.0},
      {8, 1, "9", 9.0},
      {9, 0, "1", 1.0},  // the first of three values at one position
  };
  EXPECT_EQ(cells_of(content->sheets[0]), expected);
}

TEST(TableWorkbook, SheetsAndRelationships) {
  // A workbook part away from xl/, found through the package relationships, with targets
  // relative to it, absolute, and in another case than the archive's names.
  ZipBuilder zip;
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  zip.add("_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"" + rel +
                             "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>");
  // The sheet order Zwei, Leer, Eins differs from the order of the relationships and of the
  // archive entries, so the result shows that the sheets element decides it.
  zip.add(
      "book/main.xml",
      "<workbook xmlns:r=\"" + rel +
          "\"><sheets><sheet name=\"Zwei\" r:id=\"b\"/>"
          "<sheet name=\"Leer\" r:id=\"c\"/><sheet name=\"Eins\" r:id=\"a\"/></sheets></workbook>");
  // "../Sheets/One.xml" is resolved against book/ and has to match the entry sheets/one.xml
  // despite its capitals. The external hyperlink names no part of the archive and must not make
  // the workbook unreadable.
  zip.add("book/_rels/main.xml.rels",
          "<Relationships><Relationship Id=\"a\" Type=\"" + rel +
              "/worksheet\" Target=\"../Sheets/One.xml\"/><Relationship Id=\"b\" Type=\"" + rel +
              "/worksheet\" Target=\"/sheets/two.xml\"/><Relationship Id=\"c\" Type=\"" + rel +
              "/chartsheet\" Target=\"chart.xml\"/><Relationship Id=\"x\" Type=\"" + rel +
              "/hyperlink\" Target=\"http://example.invalid/\" "
              "TargetMode=\"External\"/></Relationships>");
  zip.add(
      "sheets/one.xml",
      "<worksheet><sheetData><row r=\"2\"><c r=\"B2\"><v>1</v></c></row></sheetData></worksheet>");
  // The element names carry a prefix, and neither the row nor the cell has a reference, so the
  // value has to land at row 0, column 0.
  zip.add("sheets/two.xml",
          "<x:worksheet xmlns:x=\"s\"><x:sheetData><x:row>"
          "<x:c t=\"inlineStr\"><x:is><x:t>2</x:t></x:is></x:c>"
          "</x:row></x:sheetData></x:worksheet>");
  // A chart sheet has no sheetData, so reading it yields no cells. It still keeps its place among
  // the sheets, with no rows.
  zip.add("book/chart.xml", "<chartsheet/>");
  auto content = workbook(zip.build());
  ASSERT_TRUE(content.ok());
  ASSERT_EQ(content->sheets.size(), 3u);
  EXPECT_EQ(content->sheets[0].name, "Zwei");
  EXPECT_EQ(cells_of(content->sheets[0]), (std::vector<Got>{{0, 0, "2", {}}}));
  EXPECT_EQ(content->sheets[1].name, "Leer");
  EXPECT_TRUE(content->sheets[1].rows.empty());
  EXPECT_EQ(content->sheets[2].name, "Eins");
  EXPECT_EQ(cells_of(content->sheets[2]), (std::vector<Got>{{1, 1, "1", 1.0}}));
}

TEST(TableWorkbook, MacrosByPartName) {
  struct Case {
    std::string member;
    bool macros;
  } cases[] = {{"xl/VBAPROJECT.BIN", true},
               {"xl/vbaProject.bin", true},
               {"docProps/app.xml", false},
               {"xl/vbaProject.bin.bak", false}};
  // Only the entry's name counts, compared in lower case by its ending; the content "binary" is
  // never looked at. That is why the .bak name does not match.
  for (const Case& c : cases) {
    ZipBuilder zip;
    WorkbookParts(Sheets{{"S", ""}}).add_to(zip);
    zip.add(c.member, "binary");
    auto content = read(Kind::Workbook, zip.build());
    ASSERT_TRUE(content.ok()) << c.member;
    EXPECT_EQ(content->macros, c.macros) << c.member;
  }
}

TEST(TableWorkbook, DamagedOrTooLarge) {
  const std::string good_sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  // Applies one change to a workbook that is otherwise readable. The entries added this way belong
  // to no sheet, so their errors come from the pass over the whole archive that precedes opening
  // the workbook.
  auto with = [&](auto change) {
    ZipBuilder zip;
    WorkbookParts({{"S", good_sheet}}).add_to(zip);
    change(zip);
    return zip.build();
  };
  auto sheet_of = [](std::string data) { return WorkbookParts({{"S", data}}).archive(); };
  // Without package relationships the workbook part is xl/workbook.xml.
  auto by_hand = [](std::string sheet_id, std::string target, std::string sheet) {
    // The relationship id is fixed to "a", so a sheet_id of "b" leaves the sheet without a
    // relationship, and a target other than sheet.xml leaves it without a part.
    ZipBuilder zip;
    zip.add("xl/workbook.xml",
            "<workbook><sheets><sheet name=\"S\" id=\"" + sheet_id + "\"/></sheets></workbook>");
    zip.add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" Target=\"" + target +
                "\"/></Relationships>");
    zip.add("xl/sheet.xml", sheet);
    return zip.build();
  };
  // Each case breaks one thing. "1,5" fails because number parsing stops at the comma, and "1A"
  // because a reference must start with letters. The last entry declares 100 bytes less than the
  // limit, so it is the sum with the workbook's own entries that goes over.
  struct Case {
    std::string name, bytes;
    ReadError error;
  } cases[] = {
      {"not an archive", "PK\x03\x04 no directory", ReadError::Unreadable},
      {"no workbook", ZipBuilder().build(), ReadError::Unreadable},
      {"sheet part missing", by_hand("a", "missing.xml", "<worksheet/>"), ReadError::Unreadable},
      {"no relationship", by_hand("b", "sheet.xml", "<worksheet/>"), ReadError::Unreadable},
      {"document type", by_hand("a", "sheet.xml", "<!DOCTYPE worksheet><worksheet/>"),
       ReadError::Unreadable},
      {"malformed sheet", sheet_of("<row><c r=\"A1\"><v>1</v></row>"), ReadError::Unreadable},
      {"bad address", sheet_of("<row><c r=\"1A\"><v>1</v></c></row>"), ReadError::Unreadable},
      {"bad number", sheet_of("<row><c r=\"A1\"><v>1,5</v></c></row>"), ReadError::Unreadable},
      {"no shared strings", sheet_of("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
       ReadError::Unreadable},
      {"damaged extra entry",
       with([](ZipBuilder& z) { z.add("x.bin", "abc").raw_body("\xff\xff"); }),
       ReadError::Unreadable},
      {"inflates past its size",
       with([](ZipBuilder& z) { z.add("x.bin", "abcdef").declare_size(3); }),
       ReadError::Unreadable},
      {"encrypted entry", with([](ZipBuilder& z) { z.add("x.bin", "abc").encrypted(); }),
       ReadError::Unreadable},
      // The declared sizes are checked before anything is inflated, so this is not WrongSize.
      {"declared too large",
       with([](ZipBuilder& z) { z.add("x.bin", "abc").declare_size(max_workbook_bytes - 100); }),
       ReadError::TooLarge},
  };
  for (const Case& c : cases) {
    auto content = workbook(c.bytes);
    ASSERT_FALSE(content.ok()) << c.name;
    EXPECT_EQ(content.error(), c.error) << c.name;
  }
  // The counterpart to the by_hand cases above: with matching id and target the same archive is
  // readable, so those failures come from the one argument that differs.
  EXPECT_TRUE(workbook(by_hand("a", "sheet.xml", "<worksheet/>")).ok());
  ZipBuilder repeated;
  WorkbookParts(Sheets{{"S", ""}}).add_to(repeated);
  // The second entry is empty and would not be well-formed XML, so success means that it was not
  // the one parsed.
  repeated.add("xl/worksheets/sheet1.xml", "");
  EXPECT_TRUE(workbook(repeated.build()).ok());  // the first entry of a name is the part
}

TEST(TableWorkbook, CellLimitOverAllSheets) {
  std::string row;
  // Cells and rows without references take successive positions, so each sheet fills 1000 rows of
  // 1000 columns.
  for (int i = 0; i < 1000; ++i) row += "<c t=\"b\"><v>1</v></c>";
  std::string thousand_rows;
  for (int i = 0; i < 1000; ++i) thousand_rows += "<row>" + row + "</row>";
  WorkbookParts parts({{"A", thousand_rows}, {"B", thousand_rows}});
  // Two sheets of 1,000,000 cells are exactly at the limit. The count runs on from sheet to sheet,
  // so neither sheet gets an allowance of its own.
  auto at_limit = workbook(parts.archive());
  ASSERT_TRUE(at_limit.ok());
  // The last row of the second sheet is complete, so nothing was cut off on the way to the limit.
  EXPECT_EQ(at_limit->sheets[1].rows.back().cells.size(), 1000u);
  // Cell 2,000,001 has a formula but no value. It counts all the same, because a formula cell is
  // kept even with empty text.
  parts.sheets.push_back({"C", "<row><c r=\"A1\" t=\"str\"><f>1</f></c></row>"});
  EXPECT_EQ(workbook(parts.archive()).error(), ReadError::TooLarge);
}

// Looks in testdata/ beside this source file, so the source tree must be reachable under the path
// in __FILE__. Without a slash in that path, rfind gives npos, adding 1 wraps to 0, and the name
// is taken relative to the working directory. A file that cannot be opened gives an empty string
// and shows up only in the caller's assertion.
std::string fixture(const std::string& name) {
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/') + 1) + "testdata/" + name;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(TableWorkbook, FixturesFromOpenpyxlAndLibreOffice) {
  // LibreOffice stores the formulas' values and writes the booleans as TRUE() and FALSE().
  for (bool libreoffice : {false, true}) {
    auto content = workbook(fixture(libreoffice ? "bom_libreoffice.xlsx" : "bom_openpyxl.xlsx"));
    ASSERT_TRUE(content.ok()) << libreoffice;
    ASSERT_EQ(content->sheets.size(), 2u);
    EXPECT_EQ(content->sheets[0].name, "Deckblatt");
    EXPECT_EQ(cells_of(content->sheets[0]),
              (std::vector<Got>{{1, 1, "Stückliste Baugruppe 4711", {}}}));
    EXPECT_EQ(content->sheets[1].name, "Stückliste");
    // Marks the booleans as formulas for the LibreOffice file only.
    bool f = libreoffice;
    // The formula cells in column 2 carry 14 and 1e20 in one file and empty text in the other,
    // with the formula flag set in both. "1.4301" and "2,5" are text cells and must not gain a
    // number.
    std::vector<Got> expected = {
        {0, 0, "Projekt 4711", {}},
        {2, 0, "Pos", {}},
        {2, 1, "Benennung", {}},
        {2, 2, "Menge", {}},
        {2, 3, "Werkstoff", {}},
        {2, 4, "Dicke [mm]", {}},
        {2, 5, "Geprüft", {}},
        {2, 6, "Datum", {}},
        {3, 0, "1", 1.0},
        {3, 1, "Winkel", {}},
        {3, 2, "2", 2.0},
        {3, 3, "S235", {}},
        {3, 4, "3", 3.0},
        {3, 5, "TRUE", {}, f},
        {3, 6, "45306", {}},
        {4, 0, "2", 2.0},
        {4, 1, "Lasche", {}},
        {4, 2, "12", 12.0},
        {4, 3, "1.4301", {}},
        {4, 4, "1.5", 1.5},
        {4, 5, "FALSE", {}, f},
        {5, 0, "3", 3.0},
        {5, 1, "Blech", {}},
        f ? Got{5, 2, "14", 14.0, true} : Got{5, 2, "", {}, true},
        {5, 3, "S355", {}},
        {5, 4, "0.1", 0.1},
        {6, 0, "4", 4.0},
        {6, 1, "Zuschnitt", {}},
        {6, 2, "100000000000000000000", 1e20},
        {6, 3, "AlMg3", {}},
        {6, 4, "2,5", {}},
        f ? Got{7, 2, "100000000000000000000", 1e20, true} : Got{7, 2, "", {}, true},
        {7, 3, "Summe", {}},
    };
    EXPECT_EQ(cells_of(content->sheets[1]), expected) << libreoffice;
  }
}

}  // namespace
}  // namespace kavrin_engine::table
