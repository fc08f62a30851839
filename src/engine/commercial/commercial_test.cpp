/*
 * Tests the comparison of two table rows and the diagnostic for a missing drawing. Each case of
 * the rule table starts from two equal rows, edits them, runs compare and checks the resulting
 * changes and findings flattened into short strings. A second test looks at one change in full:
 * its unit, confidence, cell references and id. The last two cover a side without a row and the
 * pairs of Held states that do or do not ask for a drawing.
 */
#include "kavrin_engine/commercial/commercial.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "kavrin_model/ids.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine::commercial {
namespace {

using bom::Field;
using NK = bom::Number::Kind;
using TK = bom::Text::Kind;
using kavrin_model::contract::CellRef;
using kavrin_model::contract::Unit;

// The parts given here do not matter to the results: the one id that is checked is computed from
// the maker's own match_id.
const std::string match_id = kavrin_model::ids::stable_id("m", {"17", "", ""});

bom::Number number(double v) { return {NK::Number, v}; }
// The 0 only fills the value. The expected results below show "empty", a finding or nothing for
// such a cell, and no 0.0.
bom::Number number_kind(NK kind) { return {kind, 0}; }
bom::Text text(std::string v) { return {TK::Text, std::move(v)}; }
bom::Text text_kind(TK kind) { return {kind, ""}; }

// A row with every field in its own column, keyed 17, in table row 4.
bom::Row full_row() {
  bom::Row row;
  // The row number is the digit part of a cell name: with quantity in column C it gives the C4
  // expected below.
  row.number = 4;
  row.key = "17";
  row.part_number = text("P-17");
  row.file = text("p17.dxf");
  row.quantity = number(4);
  row.thickness = number(2);
  row.material = text("S235");
  row.unit = text("pcs");
  row.revision = text("A");
  return row;
}

bom::Bom full_bom() {
  bom::Bom b;
  // The second member is the zero-based column, so 2 is column C and 6 is column G. Tests address
  // entries by their position in this list, so reordering it would change which field they edit.
  b.columns = {{Field::Key, 0},       {Field::PartNumber, 1}, {Field::Quantity, 2},
               {Field::Thickness, 3}, {Field::Material, 4},   {Field::Unit, 5},
               {Field::Revision, 6}};
  return b;
}

// A change as "code before>after", a finding as "code(column)"; values as their JSON texts.
std::vector<std::string> summary(const ChangeList& changes,
                                 const std::vector<Diagnostic>& findings) {
  // Changes are listed before findings, since compare fills two separate lists and their relative
  // order cannot be seen.
  std::vector<std::string> out;
  auto shown = [](const Value& v) {
    // JSON text keeps the type visible: the number 4 prints as 4.0, and a string keeps its quotes.
    // A value that is not Known prints as "empty" without quotes, so it differs from a string of
    // that word.
    if (auto* k = std::get_if<Value::Known>(&v.variant))
      return kavrin_model::json::to_text(k->value);
    return std::string("empty");
  };
  for (const Change& c : changes)
    out.push_back(std::string(c.kind.text()) + " " + shown(c.before_value) + ">" + shown(c.after_value));
  for (const Diagnostic& d : findings) {
    // A finding without a "column" parameter, or with one that is not a string, throws here and
    // fails the test.
    out.push_back(std::string(d.code.text()) + "(" + std::get<std::string>(d.params.at("column").variant) + ")");
  }
  return out;
}

TEST(Commercial, FieldRules) {
  struct Case {
    std::string name;
    std::function<void(bom::Row& a, bom::Row& b)> edit;
    std::vector<std::string> expected;
  } cases[] = {
      {"equal rows", [](bom::Row&, bom::Row&) {}, {}},
      {"4 and 4.0000000001", [](bom::Row&, bom::Row& b) { b.quantity = number(4.0000000001); }, {}},
      {"4 and 5",
       [](bom::Row&, bom::Row& b) { b.quantity = number(5); },
       {"commercial.quantity 4.0>5.0"}},
      {"ambiguous thickness on A",
       [](bom::Row& a, bom::Row& b) {
         // The 3 on B is readable and differs from the full row's 2, yet only the finding is
         // expected: a field with an ambiguous side gives no change.
         a.thickness = number_kind(NK::Ambiguous);
         b.thickness = number(3);
       },
       {"bom.ambiguous_number(thickness)"}},
      {"ambiguous thickness on B",
       [](bom::Row&, bom::Row& b) { b.thickness = number_kind(NK::Ambiguous); },
       {"bom.ambiguous_number(thickness)"}},
      {"error quantity on B, ambiguous on A",
       [](bom::Row& a, bom::Row& b) {
         // Both sides are faulty, but one finding is expected. Unreadable on B wins over Ambiguous
         // on A, so the kind decides and not the side.
         a.quantity = number_kind(NK::Ambiguous);
         b.quantity = number_kind(NK::Unreadable);
       },
       {"bom.unreadable_value(qty)"}},
      {"quantity emptied",
       [](bom::Row&, bom::Row& b) { b.quantity = number_kind(NK::Empty); },
       {"commercial.quantity 4.0>empty"}},
      {"quantity filled in",
       [](bom::Row& a, bom::Row&) { a.quantity = number_kind(NK::Empty); },
       {"commercial.quantity empty>4.0"}},
      {"both empty, B ambiguous after A empty",
       [](bom::Row& a, bom::Row& b) {
         // Two empty quantities count as equal and give nothing. The empty thickness on A must not
         // end the check of that field before the ambiguous cell on B is reported.
         a.quantity = number_kind(NK::Empty);
         b.quantity = number_kind(NK::Empty);
         a.thickness = number_kind(NK::Empty);
         b.thickness = number_kind(NK::Ambiguous);
       },
       {"bom.ambiguous_number(thickness)"}},
      {"quantity column on one side",
       [](bom::Row& a, bom::Row& b) {
         // A missing column differs from an empty cell: Empty against 4 is a change in the case
         // above, while NoColumn against 9 gives nothing.
         a.quantity = number_kind(NK::NoColumn);
         b.quantity = number(9);
       },
       {}},
      {"material S235 and an empty cell",
       [](bom::Row&, bom::Row& b) { b.material = text_kind(TK::Empty); },
       {"commercial.material \"S235\">empty"}},
      {"revision column only on B",
       [](bom::Row& a, bom::Row& b) {
         // The same rule for a text field: the other table says nothing about revisions, so "C" is
         // no change.
         a.revision = text_kind(TK::NoColumn);
         b.revision = text("C");
       },
       {}},
      {"part numbers differ in case",
       [](bom::Row&, bom::Row& b) { b.part_number = text("p-17"); },
       {"commercial.part_number \"P-17\">\"p-17\""}},
      {"unreadable unit",
       [](bom::Row& a, bom::Row&) { a.unit = text_kind(TK::Unreadable); },
       {"bom.unreadable_value(unit)"}},
      {"changes in field order, findings in rule order",
       [](bom::Row& a, bom::Row& b) {
         // The edits are made in another order than the expected results, which list quantity
         // before revision and the thickness finding before the material one. The output order
         // therefore comes from compare and not from the rows.
         b.revision = text("B");
         b.quantity = number(8);
         a.material = text_kind(TK::Unreadable);
         b.thickness = number_kind(NK::Unreadable);
       },
       {"commercial.quantity 4.0>8.0", "commercial.revision \"A\">\"B\"",
        "bom.unreadable_value(thickness)", "bom.unreadable_value(material)"}},
  };
  const bom::Bom table = full_bom();
  const ChangeMaker maker(match_id);
  for (const Case& c : cases) {
    // Both rows are built anew for each case, so an edit does not reach the next one.
    bom::Row a = full_row(), b = full_row();
    c.edit(a, b);
    ChangeList changes;
    std::vector<Diagnostic> findings;
    compare(maker, {{"a.csv", &table}, &a}, {{"b.csv", &table}, &b}, changes, findings);
    // EXPECT lets the remaining cases run after a failure, and the name tells which case it was.
    EXPECT_EQ(summary(changes, findings), c.expected) << c.name;
  }
}

TEST(Commercial, ChangePointsAtBothCells) {
  bom::Bom a_table = full_bom(), b_table = full_bom();
  // Only B has a sheet name, so its reference must carry "Parts" while the one for A holds
  // nullopt.
  b_table.sheet = "Parts";
  // Position 2 in the list is the quantity entry; its column index 7 is the eighth column.
  b_table.columns[2].second = 7;  // quantity in column H on B
  bom::Row a = full_row(), b = full_row();
  // Row 9 together with column H gives the cell H9, and so shows that each side uses its own row
  // number and its own columns.
  b.number = 9;
  b.quantity = number(5);
  const ChangeMaker maker(match_id);
  ChangeList changes;
  std::vector<Diagnostic> findings;
  compare(maker, {{"a.csv", &a_table}, &a}, {{"b.xlsx", &b_table}, &b}, changes, findings);
  // ASSERT stops the test here, because the next line reads the first element.
  ASSERT_EQ(changes.size(), 1u);
  const Change& change = changes[0];
  EXPECT_EQ(change.unit, Unit::Count);
  EXPECT_EQ(change.severity, Severity::Change);
  EXPECT_EQ(change.confidence_reason.text(), "confidence.table_cell");
  EXPECT_EQ(change.before_value, known(4.0));
  EXPECT_EQ(change.after_value, known(5.0));
  // A change found in tables has no place in a drawing, so neither side has a box.
  EXPECT_FALSE(change.bbox_a || change.bbox_b);
  EXPECT_EQ(change.source_refs,
            (std::vector<SourceRef>{SourceRef{SourceRef::TableCell{Side::A, "a.csv", std::nullopt,
                                                                   *CellRef::from_text("C4")}},
                                    SourceRef{SourceRef::TableCell{Side::B, "b.xlsx", "Parts",
                                                                   *CellRef::from_text("H9")}}}));
  // The id is made from the match, the code and the two cells. The values, file names and sheet
  // are not part of it, so 4>5 and 4>6 in the same cells would share an id.
  EXPECT_EQ(change.id.text(), kavrin_model::ids::stable_id(
                                  "f", {maker.match_id(), "commercial.quantity", "A:C4|B:H9"}));

  // A field without a column on one side points at the other side's cell only.
  a_table.columns.erase(a_table.columns.begin() + 2);
  // Row A still holds its number 4; only its table has lost the column. The finding therefore has
  // no cell to name on A and keeps a single reference, the one on B.
  b.quantity = number_kind(NK::Unreadable);
  compare(maker, {{"a.csv", &a_table}, &a}, {{"b.xlsx", &b_table}, &b}, changes, findings);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].severity, Severity::Review);
  EXPECT_EQ(findings[0].source_refs.size(), 1u);
}

TEST(Commercial, NothingWithoutRowsOnBothSides) {
  const bom::Bom table = full_bom();
  bom::Row a = full_row();
  ChangeList changes;
  std::vector<Diagnostic> findings;
  const ChangeMaker maker(match_id);
  // A null row stands for a side on which the part is not listed. That alone must produce neither
  // changes nor findings.
  compare(maker, {{"a.csv", &table}, &a}, {{"b.csv", &table}, nullptr}, changes, findings);
  EXPECT_TRUE(changes.empty() && findings.empty());
}

// A diagnostic is expected only when one side has a file and the other has just a row, and it
// points at the file that exists. Two files, two bare rows or an absent side give none.
TEST(Commercial, MissingDrawing) {
  using S = Held::State;
  struct Case {
    Held a, b;
    std::optional<SourceRef> points_at;
  } cases[] = {
      {{S::File, "p17.dxf"}, {S::RowOnly, ""}, file_ref(Side::A, "p17.dxf")},
      {{S::RowOnly, ""}, {S::File, "q.dxf"}, file_ref(Side::B, "q.dxf")},
      {{S::File, "p17.dxf"}, {S::File, "p17.dxf"}, std::nullopt},
      {{S::RowOnly, ""}, {S::RowOnly, ""}, std::nullopt},
      {{S::Absent, ""}, {S::RowOnly, ""}, std::nullopt},
      {{S::File, "p17.dxf"}, {S::Absent, ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Diagnostic> d = missing_drawing(c.a, c.b);
    // Either both hold a value or neither does, so points_at can be dereferenced below once d is
    // known to be set.
    ASSERT_EQ(d.has_value(), c.points_at.has_value());
    if (!d) continue;
    EXPECT_EQ(d->code.text(), "bom.no_drawing");
    EXPECT_EQ(d->severity, Severity::Review);
    EXPECT_TRUE(d->params.empty());
    EXPECT_EQ(d->source_refs, std::vector<SourceRef>{*c.points_at});
  }
}

}  // namespace
}  // namespace kavrin_engine::commercial
