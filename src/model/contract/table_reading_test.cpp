/*
 * Pins down how a TableReading is read from JSON, how it is written back, and which inputs are
 * refused with which message. Two builders supply the expected records, one for a delimited text
 * file and one for a workbook, and the reading test compares them with object and array forms of
 * the same data. The last two tests leave JSON aside: one checks the rule for row numbers and
 * column names, the other the conversion from a zero-based column index to letters.
 */
#include "kavrin_model/contract/table_reading.hpp"

#include "kavrin_model/contract/cell_ref.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// Must stay in step with kTsvText, which spells out the same record. The sheet name is left unset
// and the sheet list empty, so the written text has null and [] there.
TableReading tsv_reading() {
  TableReading r;
  r.side = Side::B;
  r.file = "bom.tsv";
  r.format = TableFormat::Tsv;
  r.header_row = 2;
  r.encoding = "windows-1252";
  r.delimiter = "tab";
  r.decimal = DecimalSign::Comma;
  r.columns = {{TableField::Key, "A", "Pos."}, {std::nullopt, "C", ""}};
  r.rows = 12;
  r.used = true;
  return r;
}

// Sets no side, header row, encoding, delimiter or row count. The expected text therefore also
// pins the defaults: side "a", null for the three optional members and 0 rows.
TableReading workbook_reading() {
  TableReading r;
  r.file = "b.xlsm";
  r.format = TableFormat::Xlsx;
  r.sheet = "S2";
  r.sheets = {"S1", "S2"};
  r.decimal = DecimalSign::Undecided;
  r.columns = {{std::nullopt, "AB", "x"}};
  r.formula_cells = 3;
  r.macros = true;
  return r;
}

// The written form: members in a fixed order, with absent optionals spelled out as null rather
// than dropped.
const std::string kTsvText =
    R"({"side":"b","file":"bom.tsv","format":"tsv","sheet":null,"sheets":[],"header_row":2,)"
    R"("encoding":"windows-1252","delimiter":"tab","decimal":"comma","columns":)"
    R"([{"field":"key","column":"A","header":"Pos."},{"field":null,"column":"C","header":""}],)"
    R"("rows":12,"formula_cells":0,"macros":false,"used":true})";

TEST(TableReading, TextTableAndWorkbookForms) {
  expect_reads_as(kTsvText, tsv_reading(), kTsvText);
  // Optional members left out read as absent; a column's field may be left out too.
  expect_reads_as(
      R"({"used":false,"macros":true,"formula_cells":3,"rows":0,"columns":[{"column":"AB","header":"x"}],)"
      R"("decimal":"undecided","sheets":["S1","S2"],"sheet":"S2","format":"xlsx","file":"b.xlsm","side":"a"})",
      workbook_reading(),
      R"({"side":"a","file":"b.xlsm","format":"xlsx","sheet":"S2","sheets":["S1","S2"],"header_row":null,)"
      R"("encoding":null,"delimiter":null,"decimal":"undecided","columns":[{"field":null,"column":"AB","header":"x"}],)"
      R"("rows":0,"formula_cells":3,"macros":true,"used":false})");
  // An array is read by position, so its 14 elements must follow the member order of kTsvText, and
  // an absent sheet needs an explicit null to hold its place. Columns nest the same way, as field,
  // column, header.
  expect_reads_as(
      R"(["b","bom.tsv","tsv",null,[],2,"windows-1252","tab","comma",[["key","A","Pos."],[null,"C",""]],12,0,false,true])",
      tsv_reading(), kTsvText);
  expect_reads_as("[]", std::vector<TableReading>{}, "[]");
}

TEST(TableReading, Refusals) {
  // The head is 127 characters long and ends in a comma, so a case can append the one member under
  // test. The reported columns follow from that: "rows": brings the count to 134, and -1 ends at
  // 136.
  const std::string head =
      R"({"side":"a","file":"f","format":"csv","sheets":[],"decimal":"point","columns":[],"formula_cells":0,"macros":false,"used":false,)";
  // A case holds the input, the message with a position and the message without one. Inputs such
  // as {"format":"xlsm"} can leave out the other members because a bad value is reported before
  // missing members are looked for.
  expect_refusals<TableReading>({
      {head + R"("rows":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 136",
       "invalid value: integer `-1`, expected u32"},
      {head + R"("rows":2.5})",
       "invalid type: floating point `2.5`, expected u32 at line 1 column 137",
       "invalid type: floating point `2.5`, expected u32"},
      {head.substr(0, head.size() - 1) + "}", "missing field `rows` at line 1 column 127",
       "missing field `rows`"},
      {R"({"format":"xlsm"})",
       "unknown variant `xlsm`, expected one of `csv`, `tsv`, `xlsx` at line 1 column 16",
       "unknown variant `xlsm`, expected one of `csv`, `tsv`, `xlsx`"},
      {R"({"columns":[{"column":"A"}]})", "missing field `header` at line 1 column 26",
       "missing field `header`"},
      {R"({"columns":[["key","A"]]})",
       "invalid length 2, expected struct ReadColumn with 3 elements at line 1 column 23",
       "invalid length 2, expected struct ReadColumn with 3 elements"},
      {R"({"columns":[{"field":"Key","column":"A","header":""}]})",
       "unknown variant `Key`, expected one of `key`, `part_number`, `file`, `quantity`, `unit`, "
       "`material`, `thickness`, `revision` at line 1 column 26",
       "unknown variant `Key`, expected one of `key`, `part_number`, `file`, `quantity`, `unit`, "
       "`material`, `thickness`, `revision`"},
      {R"({"delimiter":9})", "invalid type: integer `9`, expected a string at line 1 column 14",
       "invalid type: integer `9`, expected a string"},
      {"[]", "invalid length 0, expected struct TableReading with 14 elements at line 1 column 2",
       "invalid length 0, expected struct TableReading with 14 elements"},
  });
  // A repeated member is refused even if the first one was null, so null still counts as given.
  // Column 21 is the end of the second key.
  EXPECT_EQ(testing::text_error<TableReading>(R"({"sheet":null,"sheet":"x"})"),
            "duplicate field `sheet` at line 1 column 21");
}

TEST(TableReading, RowsFromOneAndColumnsByLetters) {
  // An absent header row passes while 0 fails, since rows count from one. Names need one to three
  // capital letters: "ZZZ" passes, but "AAAA", lowercase, digits, an empty name and a two-byte
  // UTF-8 letter fail.
  struct Case {
    std::optional<std::uint32_t> header_row;
    std::vector<std::string> columns;
    bool passes;
  } cases[] = {
      {std::nullopt, {}, true},
      {1, {"A", "Z", "ZZZ"}, true},
      {0, {}, false},
      {std::nullopt, {"a"}, false},
      {std::nullopt, {"A", ""}, false},
      {std::nullopt, {"AAAA"}, false},
      {std::nullopt, {"A1"}, false},
      {std::nullopt, {"\xC3\x84"}, false},
  };
  for (const Case& c : cases) {
    TableReading reading;
    reading.header_row = c.header_row;
    for (const std::string& column : c.columns)
      reading.columns.push_back({std::nullopt, column, ""});
    EXPECT_EQ(reading.names_rows_from_one_and_columns_by_letters(), c.passes)
        << json::to_text(reading);
  }
}

TEST(TableReading, ColumnLetters) {
  // The index counts from zero and the letters have no zero digit, so 26 names of one letter are
  // followed by 676 of two: 701 is "ZZ" and 702 is "AAA". Index 18278 gives "AAAA", which
  // is_column_name refuses, so the conversion covers the full 32-bit range and not just valid
  // table columns.
  struct Case {
    std::uint32_t column;
    std::string letters;
  } cases[] = {{0, "A"},       {25, "Z"},       {26, "AA"},
               {51, "AZ"},     {701, "ZZ"},     {702, "AAA"},
               {18277, "ZZZ"}, {18278, "AAAA"}, {4294967295u, "MWLQKWV"}};
  for (const Case& c : cases) EXPECT_EQ(CellRef::column_letters(c.column), c.letters) << c.column;
}

}  // namespace
}  // namespace kavrin_model::contract
