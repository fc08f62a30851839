/*
 * Checks how headings are normalised, what a template keeps from a specification and its readings,
 * and what applying a template changes. The specifications and readings are built by hand with two
 * small helpers, so no real file is read. Expected positions in the table list count as part of
 * the behaviour, because applying removes old settings and appends new ones.
 */
#include "kavrin_wasm/template.hpp"

#include <gtest/gtest.h>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin_wasm::templates {
namespace {

using contract::Side;
using contract::TableField;

contract::ReadColumn column(std::optional<TableField> field, std::string letters, std::string header) {
  return {field, std::move(letters), std::move(header)};
}

// The header row is fixed at 1, which lets a test tell a value taken from the reading from one
// left over in the specification.
contract::TableReading reading(Side side, std::string file, std::vector<contract::ReadColumn> columns,
                               bool used = true) {
  contract::TableReading r;
  r.side = side;
  r.file = std::move(file);
  r.header_row = 1;
  r.columns = std::move(columns);
  r.used = used;
  return r;
}

TEST(Templates, HeadingsCompareByTheirWordsInLowerCase) {
  EXPECT_EQ(comparison_text(" \tPart  NUMBER\r\n"), "part number");
  // Vertical tab and form feed count as white space, and the lower-casing reaches beyond ASCII.
  EXPECT_EQ(comparison_text("Ma\vterial\fÄ"), "ma terial ä");
  EXPECT_EQ(comparison_text(" \n "), "");
}

TEST(Templates, MadeFromTheUsedTablesAndTheirFieldColumns) {
  contract::RunSpec spec;
  spec.tables.push_back({Side::B, "bom.csv", std::nullopt, 1, contract::DecimalSign::Comma, {}, true});
  // Only the first column can give a heading: the second has no field and the third has a blank
  // header. The second table is not used, so it gives no rule.
  const std::vector<contract::TableReading> readings = {
      reading(Side::B, "bom.csv",
              {column(TableField::PartNumber, "A", "  Part number "), column(std::nullopt, "B", "Note"),
               column(TableField::Quantity, "C", "  ")}),
      reading(Side::B, "other.csv", {column(TableField::Key, "A", "Key")}, false),
  };
  const Template made = make("mine", spec, readings);
  EXPECT_EQ(made.format, "kavrin.template");
  EXPECT_FALSE(made.cost_profile);
  ASSERT_EQ(made.tables.size(), 1u);
  EXPECT_EQ(made.tables[0].decimal, contract::DecimalSign::Comma);
  EXPECT_TRUE(made.tables[0].sum_duplicates);
  EXPECT_EQ(made.tables[0].headings, (std::vector<Heading>{{TableField::PartNumber, "Part number"}}));
  // An empty table list must still be written out as an array rather than dropped from the text.
  EXPECT_EQ(kavrin_model::json::to_text(make("none", contract::RunSpec{}, {})).find(R"("tables":[])") !=
                std::string::npos,
            true);
}

TEST(Templates, AppliedRulesReplaceTheSettingsOfTheirTables) {
  Template kept;
  kept.tolerance_profile.compare_abs_mm = 0.25;
  // Two rules for side B and none for side A; "Werkstoff" appears in no reading, so it has to be
  // reported.
  kept.tables = {{Side::B, contract::DecimalSign::Point, false,
                  {{TableField::PartNumber, "part number"}, {TableField::Material, "Werkstoff"}}},
                 {Side::B, std::nullopt, true, {{TableField::Key, "Key"}}}};
  contract::RunSpec spec;
  spec.cost_profile.emplace();
  // Header row 3 here differs from the 1 in the readings, so the check on the first B table shows
  // which one was kept.
  spec.tables.push_back({Side::B, "bom.csv", std::nullopt, 3, std::nullopt, {}, false});
  spec.tables.push_back({Side::A, "bom.csv", std::nullopt, 3, std::nullopt, {}, false});
  const std::vector<contract::TableReading> readings = {
      reading(Side::A, "bom.csv", {column(TableField::Key, "A", "Key")}),
      reading(Side::B, "bom.csv", {column(std::nullopt, "A", "x"), column(std::nullopt, "B", "PART  Number")}),
      reading(Side::B, "second.csv", {column(std::nullopt, "C", "key")}),
      reading(Side::B, "third.csv", {column(std::nullopt, "A", "Part number")}),
  };
  const Applied applied = apply(kept, spec, readings);
  EXPECT_EQ(applied.spec.tolerance_profile.compare_abs_mm, 0.25);
  EXPECT_FALSE(applied.spec.cost_profile) << "a null in the template removes the profile";

  // Side A has no rule and keeps its setting; B's tables take the rules in turn, then the first.
  ASSERT_EQ(applied.spec.tables.size(), 4u);
  // The B setting came first in the specification, but it was erased and appended again, which
  // leaves A in front.
  EXPECT_EQ(applied.spec.tables[0].side, Side::A);
  const auto& first = applied.spec.tables[1];
  EXPECT_EQ(first.file, "bom.csv");
  EXPECT_EQ(first.header_row, 1u);
  EXPECT_EQ(first.columns, (std::vector<contract::TableColumn>{{TableField::PartNumber, "B"}}));
  // The second B table takes the second rule, whose "Key" matches the header "key" in column C.
  EXPECT_EQ(applied.spec.tables[2].columns, (std::vector<contract::TableColumn>{{TableField::Key, "C"}}));
  EXPECT_TRUE(applied.spec.tables[2].sum_duplicates);
  EXPECT_EQ(applied.spec.tables[3].columns,
            (std::vector<contract::TableColumn>{{TableField::PartNumber, "A"}}));
  ASSERT_EQ(applied.unmatched.size(), 2u);
  EXPECT_EQ(applied.unmatched[0].file, "bom.csv");
  EXPECT_EQ(applied.unmatched[0].heading, "Werkstoff");
  // The third B table falls back to the first rule, so "Werkstoff" is missed a second time, now
  // for this file.
  EXPECT_EQ(applied.unmatched[1].file, "third.csv");
}

}  // namespace
}  // namespace kavrin_wasm::templates
