/*
 * Checks how a table becomes a bill of materials, from single headings and numbers up to whole
 * sheets. The small helpers turn CSV text or hand-made workbook cells into table content and build
 * settings with one field set; interpret then yields a reading, which tells what was recognised,
 * and a bom, which is present only if a usable header was found. Rows in the results count from 1
 * as in the source table, while columns, and the rows of hand-made cells, count from 0.
 */
#include "kavrin_engine/bom/bom.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kavrin_engine::bom {
namespace {

using NK = Number::Kind;
using TK = Text::Kind;

// Uses ADD_FAILURE because the fatal assertions of GoogleTest return without a value and so can't
// stand in a function that returns one.
table::Content csv(std::string_view text) {
  auto content = table::read(table::Kind::Delimited, text);
  if (!content.ok()) ADD_FAILURE() << "unreadable test table";
  return std::move(content).value();
}

Interpretation read_csv(std::string_view text, std::optional<Settings> settings = std::nullopt) {
  return interpret(csv(text), settings);
}

Number number(double value) { return {NK::Number, value}; }

Settings columns(std::vector<Assignment> assigned) {
  Settings s;
  s.columns = std::move(assigned);
  return s;
}
Settings decimal(std::optional<DecimalSign> sign) {
  Settings s;
  s.decimal = sign;
  return s;
}
Settings header_row(std::uint32_t row) {
  Settings s;
  s.header_row = row;
  return s;
}
Settings sheet_named(std::string name) {
  Settings s;
  s.sheet = std::move(name);
  return s;
}

// Keys drop blanks and punctuation and lower the case beyond ASCII, with a closing Σ becoming ς. A
// diameter sign at the front is dropped unless a letter follows it directly: "ø2" gives "2", but
// "Øse" keeps its first letter, as does the ø inside or at the end of a heading.
TEST(BomHeadings, Keys) {
  struct Case {
    std::string heading, key;
  } cases[] = {
      {"Pos.-Nr.", "posnr"},
      {"Stück", "stück"},
      {"STÜCK", "stück"},
      {"Ø Dicke [mm]", "dickemm"},
      {"⌀ Dicke", "dicke"},
      {"ø2", "2"},
      {"Øse", "øse"},
      {"Bøjle Ø", "bøjleø"},
      {"Épaisseur (tôle)", "épaisseurtôle"},
      {"ΜΈΓΕΘΟΣ", "μέγεθος"},
      {"  ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(heading_key(c.heading), c.key) << c.heading;
}

// A unit can decide the field: "t [mm]" and "Blech mm" mean a thickness, while "T" or "mm" alone
// mean nothing. The unit does not turn every word into a thickness, as "Menge mm" shows.
TEST(BomHeadings, FieldsOfCells) {
  struct Case {
    std::string heading;
    std::optional<Field> field;
  } cases[] = {
      {"Pos", Field::Key},
      {"Teil-Nr.", Field::PartNumber},
      {"DXF-Datei", Field::File},
      {"Stückzahl", Field::Quantity},
      {"ME", Field::Unit},
      {"Matériau", Field::Material},
      {"Ø Dicke [mm]", Field::Thickness},
      {"Dicke in mm", Field::Thickness},
      {"t [mm]", Field::Thickness},
      {"Blech mm", Field::Thickness},
      {"Tôle (mm)", Field::Thickness},
      {"Änderungsindex", Field::Revision},
      {"Menge mm", std::nullopt},
      {"T", std::nullopt},
      {"mm", std::nullopt},
      {"Benennung", std::nullopt},
      {"Øse", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each heading stands alone in column 4, so no neighbour can influence its field.
    std::vector<Assignment> found = headings({{4, table::Value{{}, c.heading}}});
    std::optional<Field> field;
    if (!found.empty()) field = found[0].first;
    EXPECT_EQ(field, c.field) << c.heading;
  }
  // "Qty" and "Stück" both name the quantity; the leftmost, column 1, takes the field and column 5
  // gets none. The cells carry their own column numbers, so gaps between them are allowed.
  std::vector<table::Cell> row = {{1, {{}, "Qty"}}, {2, {{}, "Pos"}}, {5, {{}, "Stück"}}};
  EXPECT_EQ(headings(row), (std::vector<Assignment>{{Field::Quantity, 1}, {Field::Key, 2}}));
}

TEST(BomNumbers, BareNumberLikeAndHint) {
  EXPECT_EQ(bare("  3 mmmm "), "3");
  EXPECT_EQ(bare("3 MM"), "3 MM");
  // Apostrophes and blanks, including the no-break ones, are taken as grouping and removed, but a
  // minus behind the digits stays for the later reading.
  EXPECT_EQ(number_like("1'250\u00A0000\u202F5 -"), "12500005-");
  EXPECT_EQ(number_like("+3"), std::nullopt);
  EXPECT_EQ(number_like("1e5"), std::nullopt);
  EXPECT_EQ(number_like(".,-"), std::nullopt);
  // A hint is the decimal sign that a text proves by itself. One sign before exactly three digits
  // may be grouping, so "1.234" proves nothing, while four digits in "1.2345" or one in "2,5" do.
  // With both signs the last is the decimal one. A repeated sign must be grouping, so "1.2.3"
  // speaks for the comma.
  struct Case {
    std::string text;
    std::optional<char> hint;
  } cases[] = {{"12", std::nullopt}, {"1.234", std::nullopt}, {"2,5", ','},
               {"1.2345", '.'},      {"1.250,5", ','},        {"1,250.5", '.'},
               {"1.2.3", ','},       {"1,2,3", '.'},          {",500", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(decimal_hint(c.text), c.hint) << c.text;
}

TEST(BomInterpret, GermanHeaderInRowThree) {
  Interpretation i = read_csv(
      "Stückliste Projekt 7\n;Stand 2024\nPos;Benennung;Menge;Werkstoff;Dicke (mm)\n"
      "1;Winkel;2;S235;3\n2;Lasche;4;1.4301;1,5\n");
  EXPECT_EQ(i.reading.header_row, 3u);
  EXPECT_EQ(i.reading.columns, (std::vector<HeaderColumn>{{0, "Pos", Field::Key},
                                                          {1, "Benennung", std::nullopt},
                                                          {2, "Menge", Field::Quantity},
                                                          {3, "Werkstoff", Field::Material},
                                                          {4, "Dicke (mm)", Field::Thickness}}));
  ASSERT_TRUE(i.bom);
  EXPECT_EQ(i.reading.rows, 2u);
  // Only "1,5" gives a hint. The material "1.4301" would speak for the point, but it is text and
  // must not take part, or the sign would be undecided.
  EXPECT_EQ(i.reading.decimal, DecimalSign::Comma);
  const Row& second = i.bom->rows[1];
  // Two title rows and the header come first, so the second data row is row 5 of the table.
  EXPECT_EQ(second.number, 5u);
  EXPECT_EQ(second.key, "2");
  EXPECT_EQ(second.quantity, number(4));
  EXPECT_EQ(second.thickness, number(1.5));
  EXPECT_EQ(second.material, (Text{TK::Text, "1.4301"}));
  // NoColumn tells that the table has no such column at all, unlike Empty, which stands for a
  // blank cell in a column that exists.
  EXPECT_EQ(second.part_number.kind, TK::NoColumn);
  EXPECT_EQ(second.file.kind, TK::NoColumn);
}

TEST(BomInterpret, HeaderChoice) {
  // The header is searched in the first 50 rows only. Fifty title rows push it to row 51, where it
  // is not found; cutting the first six characters, one "title" line, brings it back to row 50.
  std::string fifty_rows;
  for (int r = 0; r < 50; ++r) fifty_rows += "title\n";
  struct Case {
    std::string text;
    std::optional<std::uint32_t> header_row;
    std::optional<std::string> quantity_in_row_1;
  } cases[] = {
      {"Pos;Qty;x;y;z;Stück\n1;2;;;;3\n", 1, "B1"},  // the leftmost quantity heading wins
      {fifty_rows + "Pos;Menge\n1;2\n", std::nullopt, std::nullopt},  // row number 50
      {fifty_rows.substr(6) + "Pos;Menge\n1;2\n", 50, "B1"},
      {"x\nPos;Dicke\n1;2\n\nPos;Menge;Dicke\n", 5, "B1"},    // more headings win
      {"x\nPos;Dicke\n1;2\n\nPos;Menge\n", 2, std::nullopt},  // equals: the first
      {"Menge;Dicke\n1;2\n", std::nullopt, std::nullopt},     // no key or part number heading
  };
  for (const Case& c : cases) {
    Interpretation i = read_csv(c.text);
    EXPECT_EQ(i.reading.header_row, c.header_row) << c.text;
    // A table without a recognised header gives no bom, rather than an empty one.
    EXPECT_EQ(i.bom.has_value(), c.header_row.has_value()) << c.text;
    if (i.bom) {
      EXPECT_EQ(i.bom->cell_ref(Field::Quantity, 1), c.quantity_in_row_1) << c.text;
    }
  }
}

TEST(BomInterpret, SettingsAgainstHeadings) {
  // A column set by hand takes its field away from the heading: "Menge" in column 2 stays listed
  // but without a field, so the quantity is 9 and not 7.
  Settings quantity_in_e = columns({{Field::Quantity, 4}});
  Interpretation i = read_csv("Pos;x;Menge;y;z\n1;;7;;9\n", quantity_in_e);
  ASSERT_TRUE(i.bom);
  EXPECT_EQ(i.bom->rows[0].quantity, number(9));
  EXPECT_EQ(i.reading.columns[2], (HeaderColumn{2, "Menge", std::nullopt}));
  EXPECT_EQ(i.reading.columns[4], (HeaderColumn{4, "z", Field::Quantity}));

  // No header row given and no headings: the first row is the header, not data.
  Settings fixed = columns({{Field::Key, 0}, {Field::Quantity, 2}});
  i = read_csv("a;b\n1;x;5\n2;y;6\n", fixed);
  EXPECT_EQ(i.reading.header_row, 1u);
  ASSERT_TRUE(i.bom);
  ASSERT_EQ(i.bom->rows.size(), 2u);
  EXPECT_EQ(i.bom->rows[0].key, "1");
  // The header row has only two cells, yet the assigned column 2 is listed too, with an empty
  // heading.
  EXPECT_EQ(i.reading.columns,
            (std::vector<HeaderColumn>{
                {0, "a", Field::Key}, {1, "b", std::nullopt}, {2, "", Field::Quantity}}));

  // A given header row counts from 1 and need not exist.
  i = read_csv("Pos;Menge\n1;2\n3;4\n", header_row(9));
  // The table has three rows, so row 9 is reported as it was given, but there are no columns and
  // no bom.
  EXPECT_EQ(i.reading.header_row, 9u);
  EXPECT_FALSE(i.bom);
  EXPECT_TRUE(i.reading.columns.empty());
  i = read_csv("x\nPos;Menge\n1;2\n3;4\n", header_row(2));
  ASSERT_TRUE(i.bom);
  EXPECT_EQ(i.bom->rows.size(), 2u);
}

// Without a position column the part number becomes the key, and the part number field then
// reports NoColumn. Once "Pos" exists, each has its own field, and a missing part number is Empty.
TEST(BomInterpret, PartNumberServesAsKey) {
  Interpretation i = read_csv("Teil-Nr.;Menge\nA-100;2\n");
  ASSERT_TRUE(i.bom);
  EXPECT_EQ(i.bom->rows[0].key, "A-100");
  EXPECT_EQ(i.bom->rows[0].part_number.kind, TK::NoColumn);
  i = read_csv("Pos;Teil-Nr.\n1;A-100\n2;\n");
  ASSERT_TRUE(i.bom);
  EXPECT_EQ(i.bom->rows[0].part_number, (Text{TK::Text, "A-100"}));
  EXPECT_EQ(i.bom->rows[1].part_number.kind, TK::Empty);
}

// One decimal sign is sought for the whole table. In the first case "2,5" proves the comma, which
// makes "1.234" read as 1234. A setting wins over the hints, but "2,5" still reads as 2.5 under
// the point, since its comma can't be grouping. In the third case "1.250,5" and "0.5" contradict
// each other, so the sign is undecided: only "1,250" becomes ambiguous, and texts that prove their
// own sign are still read.
TEST(BomInterpret, Numbers) {
  struct Case {
    std::string quantities;  // one quantity cell per data row
    std::optional<DecimalSign> setting;
    DecimalSign sign;
    std::vector<Number> read;
  } cases[] = {
      {"1.234\n2,5", std::nullopt, DecimalSign::Comma, {number(1234), number(2.5)}},
      {"1.234\n2,5", DecimalSign::Point, DecimalSign::Point, {number(1.234), number(2.5)}},
      {"1,250\n1.250,5\n1'250\n3 mm\n3 MM\n+3\n1.2.3\n0.5\n-2",
       std::nullopt,
       DecimalSign::Undecided,
       {{NK::Ambiguous},
        number(1250.5),
        number(1250),
        number(3),
        {NK::Unreadable},
        {NK::Unreadable},
        number(123),
        number(0.5),
        number(-2)}},
      {"3\n12\n", std::nullopt, DecimalSign::Undecided, {number(3), number(12)}},
      {"\"\"\n5.\n-\n1-2",
       DecimalSign::Comma,
       DecimalSign::Comma,
       {{NK::Empty}, number(5), {NK::Unreadable}, {NK::Unreadable}}},
  };
  for (const Case& c : cases) {
    // The running number serves as the key, so every quantity lands in a row of its own.
    std::string text = "Pos;Menge\n";
    std::size_t row = 0;
    for (std::string_view rest = c.quantities; !rest.empty(); ++row) {
      // find gives npos for the last line; the two min calls keep the cut inside the text, since
      // remove_prefix must not go past its end. A closing line break adds no further row.
      std::size_t end = std::min(rest.find('\n'), rest.size());
      text += std::to_string(row) + ";" + std::string(rest.substr(0, end)) + "\n";
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    Interpretation i = read_csv(text, decimal(c.setting));
    EXPECT_EQ(i.reading.decimal, c.sign) << c.quantities;
    ASSERT_TRUE(i.bom);
    std::vector<Number> read;
    for (const Row& r : i.bom->rows) read.push_back(r.quantity);
    EXPECT_EQ(read, c.read) << c.quantities;
  }
}

// Workbook cells: numbers, formulas and error values.
table::Content workbook(std::vector<table::Row> rows) {
  // The empty sheet comes first, so a test that finds "BOM" also shows that the search goes on
  // past a sheet without headings.
  table::Content content;
  content.format = table::TableFormat::Xlsx;
  content.sheets.push_back({{}, "Leer"});
  content.sheets.push_back({std::move(rows), "BOM"});
  return content;
}

table::Value text(std::string t) { return {{}, std::move(t)}; }

TEST(BomInterpret, WorkbookCells) {
  table::Value two{2.0, "2"};
  table::Value serial{{}, "45000.5"};  // a date read as its serial text
  // The two flags mark a formula and an error value, in that order: this cell is both, while the
  // next one is an error without a formula.
  table::Value na{{}, "#N/A", true, true};
  table::Value ref{{}, "#REF!", false, true};
  table::Value blank_formula{{}, "", true};
  table::Content content = workbook({
      {{{0, text("Pos")}, {1, text("Menge")}, {2, text("Dicke")}, {3, text("Werkstoff")}}, 0},
      {{{0, text("1")}, {1, two}, {2, serial}, {3, na}}, 1},
      {{{0, na}, {1, two}}, 2},  // an error value names no key
      {{{0, ref}, {1, two}}, 3},
      {{{0, text("2")}, {1, blank_formula}, {3, blank_formula}}, 4},
      {{{0, {{}, "3", true}}, {1, {{}, "x", true}}, {2, {{}, "", true}}}, 5},
  });
  Interpretation i = interpret(content, std::nullopt);
  EXPECT_EQ(i.reading.sheets, (std::vector<std::string>{"Leer", "BOM"}));
  EXPECT_EQ(i.reading.sheet, "BOM");
  ASSERT_TRUE(i.bom);
  // Five rows follow the header, but the two whose key cell is an error value are left out.
  ASSERT_EQ(i.bom->rows.size(), 3u);
  const Row& first = i.bom->rows[0];
  EXPECT_EQ(first.quantity, number(2));
  EXPECT_EQ(first.thickness, number(45000.5));
  EXPECT_EQ(first.material.kind, TK::Unreadable);
  EXPECT_EQ(i.bom->rows[1].key, "2");
  // A formula with an empty result is Unreadable and not Empty, so a value that was not computed
  // isn't taken for a blank cell. The thickness of the same row has no cell at all and is Empty.
  EXPECT_EQ(i.bom->rows[1].quantity.kind, NK::Unreadable);
  EXPECT_EQ(i.bom->rows[1].material.kind, TK::Unreadable);
  EXPECT_EQ(i.bom->rows[1].thickness.kind, NK::Empty);
  EXPECT_EQ(i.bom->rows[2].formula_fields,
            (std::vector<Field>{Field::Key, Field::Quantity, Field::Thickness}));
  // The formula in the key cell of row 2 is not in this count, because that row was left out.
  EXPECT_EQ(i.reading.formula_cells, 6u);  // row 1: material; row 4: two; row 5: three
}

TEST(BomInterpret, SheetChoice) {
  table::Content content = workbook({{{{0, text("Pos")}}, 0}, {{{0, text("1")}}, 1}});
  // Its header has row index 3, which the reading reports as row 4.
  content.sheets.push_back({{{{{0, text("Pos")}}, 3}, {{{0, text("7")}}, 4}}, "Other"});
  // A sheet name that matches nothing falls back to the search by headings, with no failure. "BOM"
  // and "Other" have equally good headings, so the first of them wins. A header row without a
  // sheet name takes the first sheet, even the empty "Leer".
  struct Case {
    Settings settings;
    std::optional<std::string> sheet;
    std::optional<std::uint32_t> header_row;
  } cases[] = {
      {{}, "BOM", 1},
      {sheet_named("Other"), "Other", 4},
      {sheet_named("other"), "BOM", 1},  // names compare exactly
      {header_row(1), "Leer", 1},        // a header row reads the first sheet
      {columns({{Field::Key, 0}}), "BOM", 1},
  };
  for (const Case& c : cases) {
    Interpretation i = interpret(content, c.settings);
    EXPECT_EQ(i.reading.sheet, c.sheet);
    EXPECT_EQ(i.reading.header_row, c.header_row);
  }
  EXPECT_FALSE(interpret(table::Content{}, std::nullopt).reading.sheet);
}

TEST(BomInterpret, SummingDuplicates) {
  std::string text =
      "Pos;Menge;Werkstoff\n;;\n\n10;2;S235\n11;1;S235\n\n10;3;S235\n10;;S235\n10;4;S355\n10;5;"
      "S235\n";
  Settings sum;
  sum.sum_duplicates = true;
  // Rows merge when key and material agree and the quantity is a number: rows 4, 7 and 10 give 2 +
  // 3 + 5 = 10 under the first row's number. Row 8 has no quantity and row 9 another material, so
  // both stay apart although their key is the same. Blank rows are dropped but still counted in
  // the numbering.
  Interpretation i = read_csv(text, sum);
  ASSERT_TRUE(i.bom);
  std::vector<std::tuple<std::uint32_t, Number, std::vector<std::uint32_t>>> rows;
  for (const Row& r : i.bom->rows) rows.emplace_back(r.number, r.quantity, r.merged_rows);
  EXPECT_EQ(
      rows,
      (decltype(rows){
          {4, number(10), {7, 10}}, {5, number(1), {}}, {8, {NK::Empty}, {}}, {9, number(4), {}}}));
  EXPECT_EQ(i.reading.rows, 4u);
  EXPECT_EQ(read_csv(text).bom->rows.size(), 6u);  // without the setting every row stays
}

TEST(BomInterpret, WorkbookFromLibreOffice) {
  // The workbook is found from this source's own path, so the test does not name the directory it
  // is run in.
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/')) + "/../table/testdata/bom_libreoffice.xlsx";
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  auto content = table::read(table::Kind::Workbook, bytes.str());
  ASSERT_TRUE(content.ok());
  Interpretation i = interpret(*content, std::nullopt);
  EXPECT_EQ(i.reading.sheet, "Stückliste");  // the cover sheet has no heading row
  EXPECT_EQ(i.reading.header_row, 3u);
  EXPECT_EQ(i.reading.decimal, DecimalSign::Comma);  // only "2,5" is text
  EXPECT_EQ(i.reading.formula_cells, 1u);            // C6; the sum in row 8 has no key
  ASSERT_TRUE(i.bom);
  std::vector<std::pair<Number, Number>> values;
  for (const Row& r : i.bom->rows) values.emplace_back(r.quantity, r.thickness);
  EXPECT_EQ(values, (std::vector<std::pair<Number, Number>>{{number(2), number(3)},
                                                            {number(12), number(1.5)},
                                                            {number(14), number(0.1)},
                                                            {number(1e20), number(2.5)}}));
  EXPECT_EQ(i.bom->rows[0].material, (Text{TK::Text, "S235"}));
  // The data begin in row 4 below the header, so rows[2] is row 6 and its quantity is the formula
  // in C6.
  EXPECT_EQ(i.bom->rows[2].formula_fields, std::vector<Field>{Field::Quantity});
}

TEST(BomCellRef, Names) {
  // Column 27 is "AB", because 25 is "Z" and 26 is "AA". Thickness is assigned twice and the first
  // assignment, column 3, names the cell; a field without a column has no reference.
  Bom bom{{}, {{Field::Thickness, 3}, {Field::Quantity, 27}, {Field::Thickness, 5}}, {}};
  EXPECT_EQ(bom.cell_ref(Field::Thickness, 12), "D12");
  EXPECT_EQ(bom.cell_ref(Field::Quantity, 3), "AB3");
  EXPECT_EQ(bom.cell_ref(Field::Key, 3), std::nullopt);
}

}  // namespace
}  // namespace kavrin_engine::bom
