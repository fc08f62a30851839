/*
 * Checks the wording of the report model in several languages: values with units, finding codes,
 * change lines, decision states, cost figures, source references and table cells. The small
 * builders make contract objects from plain arguments, and ok() flattens a result to a string so
 * that expectations can compare whole sentences. The expected texts are those of the message
 * catalogues, so rewording a message there means changing them here too.
 */
#include "kavrin_report/model/words.hpp"

#include "kavrin_model/contract/table_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kavrin_report::model;
namespace contract = kavrin_model::contract;
using kavrin_report::text::TextError;

// Builds a contract type that is made by parsing. The check is an EXPECT because gtest's ASSERT
// macros return without a value and so can't be used in a function that returns T.
template <class T>
T checked(std::string text) {
  auto read = T::from_text(std::move(text));
  EXPECT_TRUE(read.ok());
  return std::move(read).value();
}

contract::Value known(contract::Scalar scalar) { return {contract::Value::Known{std::move(scalar)}}; }
contract::Value number(double v) { return known({v}); }
const contract::Value unknown{contract::Value::Unknown{}};
const contract::Value empty{contract::Value::Empty{}};

// Returns the error as text behind "error ", so a failed lookup shows up in the comparison with
// its reason and needs no check of its own.
std::string ok(const TextResult<std::string>& written) {
  return written.ok() ? *written : "error " + written.error().display();
}

TEST(Words, ValueTextKeepsFourDecimalsAndTheUnit) {
  const Words en("en"), de("de_DE");
  // A regional code is reduced to its language, and a code that has no match falls back to
  // English.
  EXPECT_EQ(de.locale(), "de");
  EXPECT_EQ(Words("pt-BR").locale(), "en");
  EXPECT_EQ(ok(en.value_text(number(12.34567), "mm")), "12.3457 mm");
  EXPECT_EQ(ok(de.value_text(number(12.34567), "mm")), "12,3457 mm");
  EXPECT_EQ(ok(en.value_text(number(4), unit_text(contract::Unit::Count))), "4");
  EXPECT_EQ(ok(en.value_text(number(4), unit_text(contract::Unit::Money))), "4");
  // Bools are not translated and take no unit, even when one is passed.
  for (const char* locale : {"en", "de", "fr", "it", "es", "pl"}) {
    EXPECT_EQ(ok(Words(locale).value_text(known({true}), "mm")), "true");
    EXPECT_EQ(ok(Words(locale).value_text(known({false}), "")), "false");
  }
  // The braces look like a message placeholder; they must come out unchanged, and a text value
  // takes no unit.
  EXPECT_EQ(ok(en.value_text(known({std::string("S355 {x}")}), "mm")), "S355 {x}");
  EXPECT_EQ(ok(en.value_text(unknown, "mm")), "not known");
  EXPECT_EQ(ok(de.value_text(unknown, "mm")), "nicht bekannt");
  EXPECT_EQ(ok(en.value_text(empty, "mm")), "empty");
}

TEST(Words, UnitTexts) {
  const std::pair<contract::Unit, std::string_view> cases[] = {
      {contract::Unit::Mm, "mm"},   {contract::Unit::Mm2, "mm\u00B2"}, {contract::Unit::Mm3, "mm\u00B3"},
      {contract::Unit::Rad, "rad"}, {contract::Unit::Kg, "kg"},        {contract::Unit::Min, "min"},
      {contract::Unit::Count, ""},  {contract::Unit::Money, ""},       {contract::Unit::None, ""},
  };
  for (const auto& [unit, written] : cases) EXPECT_EQ(unit_text(unit), written);
}

TEST(Words, CodeFillsTheFindingsParameters) {
  const Words de("de");
  // A number parameter is rounded and written in the language's own style: 0.0504 becomes "0,05"
  // in German.
  EXPECT_EQ(ok(de.code("quality.open_contour", {{"gap_mm", {0.0504}}})),
            "Offene Kontur, Lücke 0,05 mm");
  // A parameter that the message needs but does not get is an error naming it, not a sentence with
  // a gap.
  auto missing = de.code("quality.open_contour");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), TextError::missing("gap_mm"));
  // The bool reaches the message as the text "true", and below, the double 1.0 is written as a
  // plain "1".
  EXPECT_EQ(ok(Words("en").code("quality.layer_unassigned", {{"layer", {true}}})),
            "Layer true has no assigned process. Choose how to treat this layer.");
  EXPECT_EQ(ok(Words("en").code("file.unsupported_entity",
                                {{"count", {1.0}}, {"entity", {std::string("HATCH")}}})),
            "1 HATCH element was not interpreted");
  auto unknown_code = de.code("no.such_code");
  ASSERT_FALSE(unknown_code.ok());
  // The error carries the full key, including the "code." prefix that Words::code puts in front.
  EXPECT_EQ(unknown_code.error(), TextError::no_message("code.no.such_code"));
}

// Fills only the fields that change_line reads. The kind goes through checked(), so a malformed
// code fails the test here instead of giving a puzzling line later.
contract::Change change(std::string kind, contract::Value before, contract::Value after,
                        contract::Unit unit) {
  contract::Change made;
  made.kind = checked<contract::Code>(std::move(kind));
  made.before_value = std::move(before);
  made.after_value = std::move(after);
  made.unit = unit;
  return made;
}

TEST(Words, ChangeLineNamesTheSidesThatTellSomething) {
  const Words en("en");
  const std::string text("S355");
  struct Case {
    contract::Change change;
    std::string line;
  };
  // The rows cover the rule for leaving out a side. Rows one and four have one known side and
  // print only that. Rows five and six have none, so both are printed. Rows three, seven and eight
  // show that "empty" counts as information for a commercial kind, whichever side it is on: with a
  // known value opposite both appear, with an unknown one it stands alone.
  const Case cases[] = {
      {change("geometry.hole_added", unknown, number(8), contract::Unit::Mm), "New hole: 8 mm"},
      {change("commercial.quantity", number(4), number(5), contract::Unit::Count), "Quantity: 4 → 5"},
      {change("commercial.material", empty, known({text}), contract::Unit::None),
       "Material: empty → S355"},
      {change("geometry.hole_removed", number(8), empty, contract::Unit::Mm), "Hole removed: 8 mm"},
      {change("geometry.volume", unknown, unknown, contract::Unit::Mm3),
       "Volume: not known → not known"},
      {change("geometry.volume", empty, unknown, contract::Unit::Mm3), "Volume: empty → not known"},
      {change("commercial.material", empty, unknown, contract::Unit::None), "Material: empty"},
      {change("commercial.material", unknown, empty, contract::Unit::None), "Material: empty"},
      {change("geometry.size_x", number(1234.5), number(1240), contract::Unit::Mm),
       "Size in X: 1,234.5 mm → 1,240 mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(ok(change_line(en, c.change)), c.line);
  // The separator is the same in every language.
  EXPECT_EQ(ok(change_line(Words("fr"), cases[1].change)), "Quantité: 4 → 5");
}

// With on_a_change set, the decision gets a change_id and so no longer speaks for the whole
// position.
contract::Decision decision(contract::Action action, bool on_a_change = false) {
  contract::Decision made;
  made.action = action;
  if (on_a_change) made.change_id = checked<contract::ChangeId>("f_abcdefghijklmnopqrstuvwxyz");
  return made;
}

TEST(Words, StateIsTheLastDecisionOnTheWholePosition) {
  const Words en("en");
  contract::Match match;
  match.status = contract::Status::Modified;
  // The later Query belongs to a change, so the earlier Confirmed remains the state.
  match.decisions = {decision(contract::Action::Confirmed),
                     decision(contract::Action::Query, true)};
  EXPECT_EQ(ok(en.state(match)), "Confirmed");
  // No decision on the position is left, so the status decides: Modified reads as open, while Same
  // and Equivalent below give an empty text.
  match.decisions = {decision(contract::Action::Query, true)};
  EXPECT_EQ(ok(en.state(match)), "Open");
  match.status = contract::Status::Same;
  EXPECT_EQ(ok(en.state(match)), "");
  match.status = contract::Status::Equivalent;
  EXPECT_EQ(ok(en.state(match)), "");
  // The status is still Equivalent here, yet a decision on the position takes precedence over it,
  // and the last of the two is the one that counts.
  match.decisions = {decision(contract::Action::Deferred), decision(contract::Action::Confirmed)};
  EXPECT_EQ(ok(en.state(match)), "Confirmed");
  match.decisions = {decision(contract::Action::Rematched)};
  EXPECT_EQ(ok(en.state(match)), "Pairing set by hand");
  EXPECT_EQ(ok(Words("de").action(contract::Action::Query)), "Rückfrage offen");
}

TEST(Words, FigureIsANumberOrTheReasonsItIsMissing) {
  const Words en("en");
  auto value = figure(en, {contract::Figure::Value{12.5}});
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, Cell::of_number(12.5));
  // The reasons appear in the order of the list, joined by a comma, within one sentence.
  auto missing = figure(en, {contract::Figure::NotCalculated{
                                {contract::MissingInput::Density, contract::MissingInput::MaterialPrice}}});
  ASSERT_TRUE(missing.ok());
  // text() gives a pointer, so this has to stop the test before the next line dereferences it.
  ASSERT_NE(missing->text(), nullptr);
  EXPECT_EQ(*missing->text(),
            "not calculated: No density for this material in the cost profile, No price per "
            "kilogram for this material");
}

TEST(Words, KeyOfPrefersTheKeyThenTheFileInBThenInA) {
  contract::Match match;
  // The fields are filled from the least preferred to the most preferred, so each step shows the
  // new one taking over from those already set. A part_key that is set but empty still hides both
  // file names.
  match.before = "bracket.dxf";
  EXPECT_EQ(key_of(match), "bracket.dxf");
  match.after = "bracket_b.dxf";
  EXPECT_EQ(key_of(match), "bracket_b.dxf");
  match.part_key = "";
  EXPECT_EQ(key_of(match), "");
  match.part_key = "P-100";
  EXPECT_EQ(key_of(match), "P-100");
  EXPECT_EQ(key_of(contract::Match{}), "");
}

TEST(Words, SourcesOfEachSide) {
  contract::SourceRef::DxfEntity entity;
  entity.side = contract::Side::A;
  entity.file = "part.dxf";
  entity.layer = "CUT";
  entity.handle = "2F";
  entity.block_path = std::vector<std::string>{"INNER"};
  contract::SourceRef::TableCell cell;
  cell.side = contract::Side::B;
  cell.file = "parts.csv";
  cell.cell = checked<contract::CellRef>("C7");
  std::vector<contract::SourceRef> refs{{entity}, {cell}};
  // Side A comes before side B, with a wider separator between the sides than within one. The
  // block path of the entity is not part of the text.
  EXPECT_EQ(both_sources(refs), "A: part.dxf · CUT · #2F  |  B: parts.csv · C7");

  contract::SourceRef::PdfRegion region;
  region.side = contract::Side::B;
  region.file = "sheet.pdf";
  region.page = 12;
  contract::SourceRef::StepFace face;
  face.side = contract::Side::B;
  face.file = "model.step";
  face.face = 4;
  contract::SourceRef::TableCell sheet_cell = cell;
  sheet_cell.sheet = "BOM";
  contract::SourceRef::File whole;
  whole.side = contract::Side::B;
  whole.file = "";
  // Several sources of one side are joined by " | " in the order of the list. A face without a
  // component path leaves its separator behind with nothing after it, the sheet name stands before
  // the cell, and a file with an empty name gives an empty last entry. The two adjacent literals
  // below form one string.
  refs = {{region}, {face}, {sheet_cell}, {whole}};
  EXPECT_EQ(source(refs, contract::Side::B),
            "sheet.pdf · 12 | model.step · " " | parts.csv · BOM · C7 | ");
  // A side without sources gives an empty text, and both_sources then leaves out its label as
  // well, so the next line starts with "B: ".
  EXPECT_EQ(source(refs, contract::Side::A), "");
  EXPECT_EQ(both_sources(refs).substr(0, 3), "B: ");
  // The component path is joined with slashes; the face number 4 is not shown.
  face.component_path = {"asm", "bracket"};
  refs = {{face}};
  EXPECT_EQ(source(refs, contract::Side::B), "model.step · asm/bracket");
  EXPECT_EQ(both_sources({}), "");
}

TEST(Words, NamesOfEnumerationsAndTimes) {
  EXPECT_EQ(name(contract::DecimalSign::Undecided), "undecided");
  EXPECT_EQ(name(contract::Completeness::Aborted), "aborted");
  EXPECT_EQ(name(contract::Status::Equivalent), "equivalent");
  EXPECT_EQ(name(contract::Severity::Error), "error");
  EXPECT_EQ(name(contract::MissingInput::CommonCurrency), "common_currency");
  // A time is written in the same form in which it was read.
  EXPECT_EQ(name(checked<contract::UtcTime>("2026-12-31T14:00:00Z")), "2026-12-31T14:00:00Z");
}

// An empty text makes the same cell as the default constructor, whereas the number 0 is content
// and must not compare equal to an empty cell.
TEST(Cell, FromTextIsEmptyForTheEmptyText) {
  EXPECT_TRUE(Cell::from("").empty());
  EXPECT_EQ(Cell::from(""), Cell());
  ASSERT_NE(Cell::from("x").text(), nullptr);
  EXPECT_EQ(*Cell::from("x").text(), "x");
  EXPECT_EQ(*Cell::of_number(-0.5).number(), -0.5);
  EXPECT_NE(Cell::of_number(0), Cell());
}

}  // namespace
