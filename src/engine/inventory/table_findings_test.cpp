/*
 * Checks which findings come out, in what order, with which severity and cells. Small tables are
 * built in memory by row and table_of, and codes flattens findings to short strings so that a
 * whole list is compared at once. The SideFindings tests vary the package, the table flags and the
 * keys. The RowFindings tests hold one main row against edited copies of it.
 */
#include "kavrin_engine/inventory/table_findings.hpp"

#include <gtest/gtest.h>

namespace kavrin_engine::inventory {
namespace {

using bom::Field;
using kavrin_model::contract::CellRef;
using kavrin_model::contract::Severity;
using NK = bom::Number::Kind;
using TK = bom::Text::Kind;

// Just the number and key are set; a test fills in the cells it is about, and the rest keep their
// defaults.
bom::Row row(std::uint32_t number, std::string key) {
  bom::Row r;
  r.number = number;
  r.key = std::move(key);
  return r;
}

// The column positions fix the cell letters the tests expect: key is A, quantity B, material C and
// file D. Fields not listed here, such as revision, have no cell to point at.
bom::Bom table_of(std::vector<bom::Row> rows) {
  bom::Bom b;
  b.columns = {{Field::Key, 0}, {Field::Quantity, 1}, {Field::Material, 2}, {Field::File, 3}};
  b.rows = std::move(rows);
  return b;
}

// The text must be a valid cell reference such as "B4", since the parse result is dereferenced
// unchecked.
SourceRef cell(Side side, std::string file, std::string text) {
  return SourceRef{
      SourceRef::TableCell{side, std::move(file), std::nullopt, *CellRef::from_text(text)}};
}

// "code(param)" per finding, the single parameter's text, or just the code.
std::vector<std::string> codes(const std::vector<Diagnostic>& findings) {
  std::vector<std::string> out;
  for (const Diagnostic& d : findings) {
    std::string s(d.code.text());
    // Looks at the first parameter alone and expects it to hold a string; std::get throws for
    // another type.
    if (!d.params.empty()) s += "(" + std::get<std::string>(d.params.begin()->second.variant) + ")";
    out.push_back(s);
  }
  return out;
}

TEST(SideFindings, PackageAndTables) {
  std::vector<TableFile> tables(6);
  tables[0].name = "a.csv";
  tables[0].error = table::ReadError::Unreadable;
  tables[1].name = "b.xlsx";
  tables[1].error = table::ReadError::TooLarge;
  tables[2].name = "c.xlsm";  // the main bill of materials, with macros
  tables[2].interpretation.emplace();
  tables[2].macros = tables[2].requested = tables[2].used = true;
  tables[3].name = "d.csv";  // requested, decoded, gave no bill of materials of the side
  tables[3].interpretation.emplace();
  tables[3].requested = true;
  tables[4].name = "e.csv";  // the same, not requested
  tables[4].interpretation.emplace();
  tables[5].name = "f.txt";  // requested, not decoded
  tables[5].requested = true;
  tables[5].error = table::ReadError::Unreadable;

  // Bytes that do not open as an archive mark the package damaged, which gives the first finding
  // below.
  const package::Package damaged = package::Package::from_zip("not an archive", {});
  std::vector<Diagnostic> found = side_findings(Side::B, damaged, tables, std::nullopt, {});
  // The package's finding leads, then the tables follow in their own order. c.xlsm was used, so it
  // reports just its macros; e.csv was not requested and reports nothing; f.txt was requested but
  // has no interpretation, so its read error stands alone.
  EXPECT_EQ(codes(found),
            (std::vector<std::string>{"file.archive_damaged", "bom.unreadable",
                                      "file.limit_exceeded(table_cells)", "bom.macros_ignored",
                                      "bom.missing_column(key)", "bom.unreadable"}));
  // Damage concerns the package as a whole, so no table is named.
  EXPECT_TRUE(found[0].source_refs.empty());
  EXPECT_EQ(found[1].source_refs, std::vector<SourceRef>{file_ref(Side::B, "a.csv")});
  EXPECT_EQ(found[4].source_refs, std::vector<SourceRef>{file_ref(Side::B, "d.csv")});
  const Severity expected[] = {Severity::Error,  Severity::Error,  Severity::Error,
                               Severity::Notice, Severity::Review, Severity::Error};
  for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].severity, expected[i]) << i;

  // An intact package without tables is no finding in itself.
  EXPECT_TRUE(side_findings(Side::A, package::Package{}, {}, std::nullopt, {}).empty());
}

// A package cut short by a limit is intact: it names the limit, never the archive's damage.
TEST(SideFindings, LimitsThatKeptFilesOut) {
  struct Case {
    const char* title;
    package::Limits limits;
    // Each string is both the contents and the stem of the name, so its length is the file's size
    // in bytes.
    std::vector<std::string> files;
    std::vector<std::string> expected;
  };
  // Limits are file count, bytes per file and bytes per side. In "two limits", "aaaa" is set aside
  // for its size but still takes one of the two places, "b" takes the other and "c" is refused by
  // the count. The count is listed first although it was reached last. The final case meets all
  // three limits exactly: 3 files, 4 bytes each, 12 in all.
  const Case cases[] = {
      {"count", {2, 100, 1000}, {"a", "b", "c"}, {"file.limit_exceeded(files_per_side)"}},
      {"one file too large", {10, 3, 1000}, {"a", "bbbb", "c"}, {"file.limit_exceeded(file_bytes)"}},
      {"side total", {10, 100, 5}, {"aaa", "bbb"}, {"file.limit_exceeded(side_bytes)"}},
      {"two limits", {2, 3, 1000}, {"aaaa", "b", "c"},
       {"file.limit_exceeded(files_per_side)", "file.limit_exceeded(file_bytes)"}},
      {"within every limit", {3, 4, 12}, {"aaaa", "bbbb", "cccc"}, {}},
  };
  for (const Case& c : cases) {
    package::Package package;
    for (const std::string& bytes : c.files) package.add(bytes + ".dxf", bytes, c.limits);
    const std::vector<Diagnostic> found = side_findings(Side::A, package, {}, std::nullopt, {});
    EXPECT_EQ(codes(found), c.expected) << c.title;
    EXPECT_FALSE(package.damaged()) << c.title;
    for (const Diagnostic& d : found) {
      EXPECT_EQ(d.severity, Severity::Error) << c.title;
      EXPECT_TRUE(d.source_refs.empty()) << c.title;
    }
  }
}

TEST(SideFindings, KeysTheMainTableLacksAtMostFiftyPerTable) {
  // Keys "1" and "2" are the ones the other tables may repeat without a finding.
  const bom::Bom main = table_of({row(2, "1"), row(3, "2")});
  std::vector<bom::Row> many{row(2, "1")};
  // x0 stands in row 3, so x49, the fiftieth key the main table lacks, stands in row 52. The
  // shared key in row 2 uses up none of the fifty.
  for (std::uint32_t i = 0; i < 120; ++i) many.push_back(row(i + 3, "x" + std::to_string(i)));
  const bom::Bom second = table_of(many);
  const bom::Bom third = table_of({row(5, "2"), row(6, "9")});
  const std::vector<BomTable> others{{"second.csv", &second}, {"third.csv", &third}};

  std::vector<Diagnostic> found =
      side_findings(Side::A, package::Package{}, {}, BomTable{"main.csv", &main}, others);
  // Fifty from second.csv and one from third.csv, whose key "2" is known and whose "9" is not: the
  // cap on one table leaves the next one its own.
  ASSERT_EQ(found.size(), 51u);
  EXPECT_EQ(codes({found[0]}), std::vector<std::string>{"bom.sources_disagree(key)"});
  EXPECT_EQ(found[0].source_refs, std::vector<SourceRef>{cell(Side::A, "second.csv", "A3")});
  EXPECT_EQ(found[49].source_refs, std::vector<SourceRef>{cell(Side::A, "second.csv", "A52")});
  EXPECT_EQ(found[50].source_refs, std::vector<SourceRef>{cell(Side::A, "third.csv", "A6")});
  EXPECT_EQ(found[50].severity, Severity::Review);
}

TEST(RowFindings, FormulasThenDisagreements) {
  bom::Row r = row(4, "10");
  r.quantity = {NK::Number, 2};
  r.material = {TK::Text, "S235"};
  r.file = {TK::Text, "p10.dxf"};
  r.formula_fields = {Field::Quantity, Field::Revision};  // revision has no column
  const bom::Bom main = table_of({r});

  struct Case {
    std::string name;
    bom::Row other;
    std::vector<std::string> disagreeing;
  };
  // Starts from a row that agrees with r on key, quantity, material and file, so that a case's
  // finding can come from its edit alone.
  auto with = [&](auto edit) {
    bom::Row s = row(7, "10");
    s.quantity = r.quantity;
    s.material = r.material;
    s.file = r.file;
    edit(s);
    return s;
  };
  const Case cases[] = {
      {"the same", with([](bom::Row&) {}), {}},
      {"2 and 2.0000000001", with([](bom::Row& s) { s.quantity.value = 2.0000000001; }), {}},
      {"2 and 2.01", with([](bom::Row& s) { s.quantity.value = 2.01; }), {"qty"}},
      {"no quantity there",
       with([](bom::Row& s) {
         // The kind decides here, not the value: 2 against an Empty 0 is no disagreement.
         s.quantity = {NK::Empty, 0};
       }),
       {}},
      {"material and file",
       with([](bom::Row& s) {
         s.material.value = "1.4301";
         s.file.value = "other.dxf";
       }),
       {"material", "file"}},
      {"file unknown there",
       with([](bom::Row& s) {
         s.file = {TK::Empty, ""};
       }),
       {}},
      {"another key",
       with([](bom::Row& s) {
         // The quantity differs too, 9 against 2, so a lookup that took "100" for "10" would show
         // up as a finding.
         s.key = "100";
         s.quantity.value = 9;
       }),
       {}},
  };
  // Takes the file cell's text as the file's name; an empty cell means the file is unknown.
  const FileOf file_of = [](const bom::Row& row_) -> std::optional<std::string> {
    if (row_.file.kind != TK::Text) return std::nullopt;
    return row_.file.value;
  };
  for (const Case& c : cases) {
    // The row with key "11" comes first, so the row under test sits at index 1 and a wrong row
    // position would be noticed.
    const bom::Bom second = table_of({row(2, "11"), c.other});
    const OtherBoms others({{"second.csv", &second}});
    std::vector<Diagnostic> quality;
    // The main row is passed on its own, but its table is needed as well to turn fields into
    // cells.
    row_findings(Side::B, {"main.csv", &main}, r, others, file_of, quality);
    std::vector<std::string> expected{"bom.formula_value(qty)", "bom.formula_value(revision)"};
    for (const std::string& column : c.disagreeing)
      expected.push_back("bom.sources_disagree(" + column + ")");
    EXPECT_EQ(codes(quality), expected) << c.name;
    // Guards the indexing below; the two formula findings are expected in each case.
    ASSERT_GE(quality.size(), 2u);
    EXPECT_EQ(quality[0].severity, Severity::Notice);
    EXPECT_EQ(quality[0].source_refs, std::vector<SourceRef>{cell(Side::B, "main.csv", "B4")});
    // The finding on revision survives without a place, because table_of gives that field no
    // column.
    EXPECT_TRUE(quality[1].source_refs.empty());
    if (c.disagreeing.empty()) continue;
    EXPECT_EQ(quality[2].severity, Severity::Review);
    // The first disagreement is on quantity or material in the cases that get here, hence column B
    // or C. The main row is number 4 and the other 7, so a quantity finding points at B4, then B7.
    const std::string letter = c.disagreeing[0] == "qty" ? "B" : "C";
    EXPECT_EQ(quality[2].source_refs,
              (std::vector<SourceRef>{cell(Side::B, "main.csv", letter + "4"),
                                      cell(Side::B, "second.csv", letter + "7")}));
  }
}

TEST(RowFindings, EveryOtherRowWithTheKeyInTableThenRowOrder) {
  bom::Row r = row(2, "K");
  r.quantity = {NK::Number, 1};
  const bom::Bom main = table_of({r});
  // The same key with a chosen quantity; differences from the main row's 1 are what the test
  // counts.
  auto qty = [](std::uint32_t number, double q) {
    bom::Row s = row(number, "K");
    s.quantity = {NK::Number, q};
    return s;
  };
  // Rows 3 and 6 differ from 1, row 5 agrees and row 4 has another key, which leaves B3 and B6
  // here and B9 in the third table.
  const bom::Bom second = table_of({qty(3, 2), row(4, "L"), qty(5, 1), qty(6, 3)});
  const bom::Bom third = table_of({qty(9, 4)});
  const OtherBoms others({{"second.csv", &second}, {"third.csv", &third}});
  std::vector<Diagnostic> quality;
  row_findings(
      Side::A, {"main.csv", &main}, r, others,
      [](const bom::Row&) { return std::optional<std::string>{}; }, quality);
  std::vector<SourceRef> places;
  // The main row's cell is source 0 and the other table's is source 1; at throws if that second
  // place is lacking.
  for (const Diagnostic& d : quality) places.push_back(d.source_refs.at(1));
  EXPECT_EQ(places, (std::vector<SourceRef>{cell(Side::A, "second.csv", "B3"),
                                            cell(Side::A, "second.csv", "B6"),
                                            cell(Side::A, "third.csv", "B9")}));
}

}  // namespace
}  // namespace kavrin_engine::inventory
