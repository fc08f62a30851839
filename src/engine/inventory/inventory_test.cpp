/*
 * Checks the two inventory functions on hand-built input, without opening any file. The first two
 * tests fix the counts and the list of unreadable names, for an empty side and for one that mixes
 * the loading outcomes. The last one turns four tables into readings and follows text tables, a
 * workbook and a failed read through the conversion.
 */
#include "kavrin_engine/inventory/inventory.hpp"

#include <gtest/gtest.h>

namespace kavrin_engine::inventory {
namespace {

using kavrin_model::contract::DecimalSign;
using kavrin_model::contract::ReadColumn;
using kavrin_model::contract::TableField;
using kavrin_model::contract::TableFormat;

// With no input at all, the part drawing and bill of materials roles must still be there with a
// count of 0, and no other role may appear.
TEST(SideInventory, EmptySide) {
  SideInventory inventory = side_inventory({}, {}, {}, {});
  EXPECT_EQ(inventory.files, 0u);
  EXPECT_EQ(inventory.by_role,
            (kavrin_model::contract::RoleCounts{{FileRole::PartDrawing, 0}, {FileRole::Bom, 0}}));
  EXPECT_TRUE(inventory.unreadable.empty());
}

// Ten files give 5 + 1 + 1 + 1 + 2 by role, since names set aside count like the others. Five of
// them end up unreadable: two set aside, one Failed drawing, one Unparsed drawing and one table
// with an error.
TEST(SideInventory, WhatCountsAsUnreadable) {
  // Two names set aside, counted under the roles their names give.
  const Roles roles{{"../evil.dxf", FileRole::PartDrawing}, {"a.dxf", FileRole::PartDrawing},
                    {"b.dwg", FileRole::PartDrawing},       {"c.dwg", FileRole::PartDrawing},
                    {"d.dxf", FileRole::PartDrawing},       {"list.xlsx", FileRole::Bom},
                    {"m.step", FileRole::ModelStep},        {"notes.xlsx", FileRole::Other},
                    {"x:y.pdf", FileRole::DrawingPdf},      {"z.csv", FileRole::Other}};
  const std::vector<std::string> set_aside{"../evil.dxf", "x:y.pdf"};
  // The Missing drawing reaches the list through set_aside, not through its loading. The PDF has
  // no load entry at all, so set_aside is its only way in.
  const std::vector<DrawingLoad> drawings{{"../evil.dxf", Loading::Missing},
                                          {"a.dxf", Loading::Read},
                                          {"b.dwg", Loading::Unchecked},  // no DWG reader
                                          {"c.dwg", Loading::Failed},  // failed its version check
                                          {"d.dxf", Loading::Unparsed}};
  // Only an error makes a table unreadable; the first two are interpreted and so stay off the
  // list, whatever their role.
  std::vector<TableFile> tables(3);
  tables[0].name = "list.xlsx";
  tables[0].interpretation.emplace();
  tables[1].name = "notes.xlsx";  // decoded, no bill of materials
  tables[1].interpretation.emplace();
  tables[2].name = "z.csv";
  tables[2].error = table::ReadError::Unreadable;

  SideInventory inventory = side_inventory(roles, set_aside, drawings, tables);
  EXPECT_EQ(inventory.files, 10u);
  EXPECT_EQ(inventory.by_role, (kavrin_model::contract::RoleCounts{{FileRole::PartDrawing, 5},
                                                                   {FileRole::Bom, 1},
                                                                   {FileRole::DrawingPdf, 1},
                                                                   {FileRole::ModelStep, 1},
                                                                   {FileRole::Other, 2}}));
  // The order is that of the sorted strings, not of the sources: "../evil.dxf" comes first because
  // '.' sorts before the letters.
  EXPECT_EQ(inventory.unreadable,
            (std::vector<std::string>{"../evil.dxf", "c.dwg", "d.dxf", "x:y.pdf", "z.csv"}));
}

TEST(Readings, FromTheDecodedTables) {
  TableFile text_table;
  text_table.name = "a.tsv";
  text_table.format = TableFormat::Tsv;
  text_table.encoding = "utf-8";
  text_table.delimiter = '\t';
  // The values are positional: sheet names, columns, chosen sheet, header row, rows, formula
  // cells, decimal sign. Here the header row is 2, with 5 rows and no formula cells.
  text_table.interpretation =
      bom::Reading{{},
                   {{0, "Pos", TableField::Key}, {27, "Note", std::nullopt}},
                   std::nullopt,
                   2,
                   5,
                   0,
                   DecimalSign::Comma};
  text_table.used = true;

  TableFile workbook;
  workbook.name = "b.xlsm";
  workbook.format = TableFormat::Xlsx;
  workbook.macros = true;
  // The reverse case of the text table: sheet names and 3 formula cells, but no columns and no
  // header row.
  workbook.interpretation =
      bom::Reading{{"Parts", "Notes"}, {}, "Parts", std::nullopt, 0, 3, DecimalSign::Undecided};

  TableFile failed;
  failed.name = "c.xlsx";
  failed.error = table::ReadError::Unreadable;

  // Copied from the tab-separated table, so the delimiter is the point of interest: ';' must come
  // through as itself.
  TableFile semicolons = text_table;
  semicolons.name = "d.csv";
  semicolons.format = TableFormat::Csv;
  semicolons.delimiter = ';';

  const std::vector<TableFile> tables{text_table, workbook, failed, semicolons};
  // Four tables go in and three readings come out. The failed one has no interpretation and is
  // skipped, so the semicolon table moves up to index 2.
  std::vector<TableReading> read = readings(Side::B, tables);
  ASSERT_EQ(read.size(), 3u);

  // Compared as a whole, so the members left unset here also check that the reading keeps their
  // defaults, such as no sheet name and no macros.
  TableReading expected;
  expected.side = Side::B;
  expected.file = "a.tsv";
  expected.format = TableFormat::Tsv;
  expected.header_row = 2;
  expected.encoding = "utf-8";
  expected.delimiter = "tab";
  expected.decimal = DecimalSign::Comma;
  // Index 27 is past "Z" (25) and tests the two-letter form "AB". The column without a field is
  // kept, with its header.
  expected.columns = {ReadColumn{TableField::Key, "A", "Pos"},
                      ReadColumn{std::nullopt, "AB", "Note"}};
  expected.rows = 5;
  expected.used = true;
  EXPECT_EQ(read[0], expected);
  EXPECT_TRUE(read[0].names_rows_from_one_and_columns_by_letters());

  EXPECT_EQ(read[1].file, "b.xlsm");
  EXPECT_EQ(read[1].sheet, "Parts");
  EXPECT_EQ(read[1].sheets, (std::vector<std::string>{"Parts", "Notes"}));
  EXPECT_EQ(read[1].encoding, std::nullopt);
  EXPECT_EQ(read[1].delimiter, std::nullopt);
  EXPECT_EQ(read[1].formula_cells, 3u);
  EXPECT_TRUE(read[1].macros);
  EXPECT_FALSE(read[1].used);

  EXPECT_EQ(read[2].delimiter, ";");
}

}  // namespace
}  // namespace kavrin_engine::inventory
