/*
 * Checks the CSV writer byte for byte: single cells through csv_cell(), then whole documents
 * through csv(). report_with() puts a sheet into a small report, and field() returns what one cell
 * writes.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kavrin_report/tables/tables.hpp"

namespace kavrin_report::tables {
namespace {

using model::Cell;

// Whatever name the sheet had is replaced by Parts, the name the csv() calls below ask for.
model::Report report_with(model::Sheet sheet) {
  model::Report report;
  report.completeness_text = "All files were checked.";
  report.completeness_label = "Completeness";
  report.scope_label = "Scope of this export";
  report.scope = "All 3 positions";
  sheet.name = "Parts";
  report.sheets.push_back(std::move(sheet));
  return report;
}

std::string field(const Cell& cell) {
  std::string out;
  csv_cell(cell, out);
  return out;
}

TEST(Csv, Fields) {
  // Text that begins with a sign, =, @, TAB or CR gets an apostrophe inside the quotes; further
  // in, = and TAB change nothing. Numbers are never guarded, and infinity and NaN leave the field
  // empty.
  const std::pair<Cell, std::string> cases[] = {
      {Cell(), ""},
      {Cell::from("-5 mm"), "\"'-5 mm\""},
      {Cell::of_number(-5), "-5"},
      {Cell::from("=SUM(A1)"), "\"'=SUM(A1)\""},
      {Cell::from("@x"), "\"'@x\""},
      {Cell::from("+1"), "\"'+1\""},
      {Cell::from("\tx"), "\"'\tx\""},
      {Cell::from("\rx"), "\"'\rx\""},
      {Cell::from("-\"q\""), "\"'-\"\"q\"\"\""},
      {Cell::from("a=b"), "a=b"},
      {Cell::from("say \"hi\""), "\"say \"\"hi\"\"\""},
      {Cell::from(" lead"), "\" lead\""},
      {Cell::from("trail "), "\"trail \""},
      {Cell::from("a;b"), "\"a;b\""},
      {Cell::from("a,b"), "\"a,b\""},
      {Cell::from("a\nb"), "\"a\nb\""},
      {Cell::from("a\rb"), "\"a\rb\""},
      {Cell::from("a\tb"), "a\tb"},
      {Cell::of_number(3), "3"},
      {Cell::of_number(2.5), "2.5"},
      {Cell::of_number(1e15), "1000000000000000"},
      {Cell::of_number(1e-7), "0.0000001"},
      {Cell::of_number(-0.0), "-0"},
      {Cell::of_number(std::numeric_limits<double>::infinity()), ""},
      {Cell::of_number(std::numeric_limits<double>::quiet_NaN()), ""},
  };
  for (const auto& [cell, text] : cases) EXPECT_EQ(field(cell), text) << text;
}

TEST(Csv, Lines) {
  model::Sheet empty;
  // The empty middle name must leave an empty field, and a sheet without rows still gives its
  // header line.
  empty.header = {"Key", "", "Status"};
  auto bytes = csv(report_with(empty), "Parts");
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, "\xEF\xBB\xBFKey,,Status,Completeness,Scope of this export\r\n");

  model::Sheet rows;
  rows.header = {"A", "B"};
  // The first row is one cell short of the header, the second one cell too long.
  rows.rows = {{Cell::from("short")}, {Cell::from("x"), Cell::of_number(2), Cell::from("cut off")}};
  model::Report report = report_with(rows);
  report.scope = "Shown: 2 of 3, search \"x\", open only";
  auto filtered = csv(report, "Parts");
  ASSERT_TRUE(filtered.ok());
  // The literal is split after the mark because a hex escape takes in every hex digit that
  // follows, and the A of the header is one.
  EXPECT_EQ(*filtered,
            "\xEF\xBB\xBF" "A,B,Completeness,Scope of this export\r\n"
            "short,,All files were checked.,\"Shown: 2 of 3, search \"\"x\"\", open only\"\r\n"
            "x,2,All files were checked.,\"Shown: 2 of 3, search \"\"x\"\", open only\"\r\n");

  // Sheet names are matched with case, so parts doesn't find Parts.
  auto missing = csv(report, "parts");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "write: no table parts");
}

}  // namespace
}  // namespace kavrin_report::tables
