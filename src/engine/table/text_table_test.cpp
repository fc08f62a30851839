/*
 * Checks the path of a text table from file name to cells: kind, decoding, choice of delimiter,
 * splitting, and the read function that joins them. Most tests run a table of inputs with expected
 * results and print the input on failure. Sheets are flattened into nested pairs so that whole
 * results can be compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrin_engine/table/table.hpp"
#include "kavrin_engine/table/text_table.hpp"

namespace kavrin_engine::table {
namespace {

using namespace std::string_literals;

// A grid as rows of (row number, [(column, text)]).
using Cells = std::vector<std::pair<std::uint32_t, std::string>>;
using Grid = std::vector<std::pair<std::uint32_t, Cells>>;

// Row and column numbers are kept beside the text, so skipped blank records and empty fields show
// up as gaps in the numbering.
Grid grid_of(const Sheet& sheet) {
  Grid grid;
  for (const Row& row : sheet.rows) {
    // The reference stays good while the row is filled, because `grid` does not grow again until
    // the next row.
    Cells& cells = grid.emplace_back(row.number, Cells{}).second;
    for (const Cell& cell : row.cells) {
      // Text tables yield text alone: a number, formula or error in a cell would mean that the
      // splitter had interpreted the content.
      EXPECT_FALSE(cell.value.number || cell.value.formula || cell.value.error);
      cells.emplace_back(cell.column, cell.value.text);
    }
  }
  return grid;
}

TEST(TableKind, ByLowerCasedEnding) {
  // The dot belongs to the ending, so a bare "csv" has no kind, and the last ending counts, so
  // a.csv.zip has none either.
  struct Case {
    std::string name;
    std::optional<Kind> kind;
  } cases[] = {
      {"Stückliste.XLSX", Kind::Workbook}, {"a.xlsm", Kind::Workbook},
      {"a.TSV", Kind::TabSeparated},       {"a.Csv", Kind::Delimited},
      {"notes.txt", Kind::Delimited},      {"a.xls", std::nullopt},
      {"csv", std::nullopt},               {"a.csv.zip", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kind(c.name), c.kind) << c.name;
}

TEST(TableDecode, MarkThenUtf8ThenWindows1252) {
  // Literals are split after a hex escape because a following letter such as a would be read as
  // another hex digit, and the s suffix keeps the zero bytes. In the surrogate pair, = is byte 3D,
  // so the little-endian units are D83D and DE00, which make U+1F600.
  struct Case {
    std::string bytes, text, encoding;
  } cases[] = {
      {"\xFF\xFE" "a\0;\0b\0"s, "a;b", "utf-16"},
      {"\xFE\xFF" "\0a\0;\0b"s, "a;b", "utf-16"},
      {"\xFF\xFE" "a\0b"s, "a", "utf-16"},                        // trailing odd byte dropped
      {"\xFF\xFE" "\x00\xD8" "a\0"s, "\xEF\xBF\xBD" "a", "utf-16"},  // unpaired surrogate
      {"\xFF\xFE" "=\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", "utf-16"},   // a surrogate pair
      {"a\0;\0b\0"s, "a\0;\0b\0"s, "utf-8"},                      // no mark: never UTF-16
      {"\xEF\xBB\xBF" "St\xC3\xBC" "ck", "Stück", "utf-8"},
      {"St\xC3\xBC" "ck", "Stück", "utf-8"},
      {"A\x96" "B", "A\xE2\x80\x93" "B", "windows-1252"},
      {"\x80\x81\xFC", "\xE2\x82\xAC\xC2\x81\xC3\xBC", "windows-1252"},
      {"\xEF\xBB\xBF\xFC", "\xC3\xBC", "windows-1252"},
      {"", "", "utf-8"},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.bytes);
    EXPECT_EQ(d.text, c.text) << c.bytes;
    EXPECT_EQ(d.encoding, c.encoding) << c.bytes;
  }
}

TEST(TableDelimiter, ScoresAndTies) {
  // A score is the number of delimiters per line times the number of lines with that count. The
  // quoted case gives comma 1 x 2 and semicolon 0; where no candidate occurs, the scores are all
  // zero and semicolon wins as in a tie.
  struct Case {
    std::string text;
    char delimiter;
  } cases[] = {
      {"a;b;c\na;b;c\na;b;c\na,b\n", ';'},   // 2 x 3 against 1 x 1
      {"a,b\na;b\n", ';'},                    // a tie goes to semicolon
      {"a\tb\nc\td\ne;f\ng;h\n", ';'},        // tab ties with semicolon
      {"a\tb\nc\td\na,b\n", '\t'},
      {"a,b,c\na,b,c\n", ','},
      {"\"x;y\",z\n\"x;y\",z\n", ','},       // quoted semicolons do not count
      {"a,\"\"\"b;\"\"\"\n", ','},           // doubled quotes stay inside
      {"a,b\r\n\r\n  \n,c\r\n", ','},
      {"a,b\rc,d,e\np;q;r\n", ','},  // lone CRs do not split: comma 3 against 2
      {"x\ny\n", ';'},
      {"", ';'},
  };
  for (const Case& c : cases) EXPECT_EQ(delimiter_of(c.text), c.delimiter) << c.text;
}

TEST(TableDelimiter, ExaminesTwentyNonBlankLines) {
  // Both ways of miscounting would give a semicolon. If blank lines counted, the first loop would
  // use up all twenty lines; if the last loop were examined, semicolon would score 4 x 100 against
  // comma's 30.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "a;b\n \t\n";
  for (int i = 0; i < 10; ++i) text += "a,b,c,d\n";
  for (int i = 0; i < 100; ++i) text += "a;b;c;d;e\n";
  EXPECT_EQ(delimiter_of(text), ',');  // 3 x 10 against 1 x 10; the rest is not examined
}

TEST(TableDelimited, QuoteStateMachine) {
  // A quote opens a quoted field only after nothing but white space, which is then dropped, so
  // ab"c" keeps its quotes. Quoted fields are not trimmed: spaces after the closing quote stay in
  // the text. Empty fields store no cell but still advance the column, which puts b in column 3 of
  // the seventh case.
  struct Case {
    std::string text;
    char delimiter;
    Grid grid;
  } cases[] = {
      {"\"x;y\";z", ';', {{0, {{0, "x;y"}, {1, "z"}}}}},
      {"  \"a\"\"b\"  ;c", ';', {{0, {{0, "a\"b  "}, {1, "c"}}}}},
      {"ab\"c\";d", ';', {{0, {{0, "ab\"c\""}, {1, "d"}}}}},
      {"\"one\r\ntwo\";x\r\ny", ';', {{0, {{0, "one\ntwo"}, {1, "x"}}}, {1, {{0, "y"}}}}},
      {"\"lone\rcr\"", ';', {{0, {{0, "lone\rcr"}}}}},
      {"a\rb\rc", ';', {{0, {{0, "a"}}}, {1, {{0, "b"}}}, {2, {{0, "c"}}}}},
      {" a ; ;\"\"; b \n", ';', {{0, {{0, "a"}, {3, "b"}}}}},
      {"\" \";x", ';', {{0, {{0, " "}, {1, "x"}}}}},
      {"\"open;to the end\nstill", ';', {{0, {{0, "open;to the end\nstill"}}}}},
      {"a\n\nb\n", ';', {{0, {{0, "a"}}}, {2, {{0, "b"}}}}},  // a blank line keeps its number
      {"a\tb,c", '\t', {{0, {{0, "a"}, {1, "b,c"}}}}},
      {"\xC2\xA0x\xE2\x80\x83;y", ';', {{0, {{0, "x"}, {1, "y"}}}}},  // Unicode white space
      {"\xC2\xA0\"q\"", ';', {{0, {{0, "q"}}}}},
  };
  for (const Case& c : cases) {
    auto sheet = delimited(c.text, c.delimiter);
    // Stops the whole test on a failed split, since the next line dereferences the result.
    ASSERT_TRUE(sheet.ok()) << c.text;
    EXPECT_EQ(grid_of(*sheet), c.grid) << c.text;
  }
}

TEST(TableDelimited, FieldLimitCountsEmptyFields) {
  // 1,000 fields in 2,000 records make 2,000,000 fields, which is accepted although no cell is
  // stored. One more field, from a final x or from a blank record, is refused.
  std::string line(999, ';');  // 1,000 fields per record
  std::string text;
  for (int i = 0; i < 2000; ++i) text += line + "\n";
  auto at_limit = delimited(text, ';');
  ASSERT_TRUE(at_limit.ok());
  EXPECT_TRUE(at_limit->rows.empty());
  EXPECT_EQ(delimited(text + "x", ';').error(), ReadError::TooLarge);
  EXPECT_EQ(read(Kind::Delimited, text + "\n").error(), ReadError::TooLarge);  // a blank record
}

TEST(TableRead, TextTables) {
  // The bytes decode to a;b, so the delimiter is found in the decoded text and not among the
  // UTF-16 bytes.
  auto utf16 = read(Kind::TabSeparated, "\xFF\xFE" "a\0;\0b\0"s);
  ASSERT_TRUE(utf16.ok());
  EXPECT_EQ(utf16->encoding, "utf-16");
  EXPECT_EQ(utf16->delimiter, ';');  // a .tsv is not forced to tab
  EXPECT_EQ(utf16->format, TableFormat::Csv);
  ASSERT_EQ(utf16->sheets.size(), 1u);
  EXPECT_EQ(grid_of(utf16->sheets[0]), (Grid{{0, {{0, "a"}, {1, "b"}}}}));
  EXPECT_FALSE(utf16->sheets[0].name);
  EXPECT_FALSE(utf16->macros);

  // The reverse of the case above: a file read as Delimited is reported as Tsv once tabs win.
  auto tabs = read(Kind::Delimited, "a\tb\n");
  ASSERT_TRUE(tabs.ok());
  EXPECT_EQ(tabs->format, TableFormat::Tsv);

  // Empty input is a valid table: one sheet without rows, with the defaults for encoding and
  // delimiter.
  auto empty = read(Kind::Delimited, "");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->encoding, "utf-8");
  EXPECT_EQ(empty->delimiter, ';');
  EXPECT_EQ(empty->format, TableFormat::Csv);
  ASSERT_EQ(empty->sheets.size(), 1u);
  EXPECT_TRUE(empty->sheets[0].rows.empty());

  // Without any candidate delimiter the table has a single column, and the space inside "y z" does
  // not split it.
  auto no_delimiter = read(Kind::Delimited, "x\ny z\n");
  ASSERT_TRUE(no_delimiter.ok());
  EXPECT_EQ(no_delimiter->delimiter, ';');
  EXPECT_EQ(grid_of(no_delimiter->sheets[0]), (Grid{{0, {{0, "x"}}}, {1, {{0, "y z"}}}}));
}

}  // namespace
}  // namespace kavrin_engine::table
