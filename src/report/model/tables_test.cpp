/*
 * Checks the finished report table by table: each test fills an Input from the fixtures, builds
 * the report and compares rows of text. In those rows a number is written with a leading "#" and
 * an empty cell as "∅", so a number cannot pass for a text with the same digits. Where rounding or
 * the type of a cell matters, the tests read the sheet's cells or the part records directly.
 * Several tests change the same Input and build again, so their later expectations depend on the
 * settings made before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kavrin_report/model/report.hpp"
#include "model_test_support.hpp"
#include "test_fixtures.hpp"

namespace {

using namespace kavrin_report::model;
using namespace kavrin_report::model::testing;
using contract::Action;
using contract::Severity;
using contract::Status;
using contract::Unit;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

TEST(SummaryTable, RowsOfASingleSideRunWithoutCosts) {
  Input in = input({match(1, Status::Added, std::nullopt, "new.dxf")});
  // The fixture's result has an inventory for both revisions. Without this reset the table would
  // also hold the two rows of revision A.
  in.result.inventory.a.reset();
  in.result.inventory.b.files = 3;
  in.result.inventory.b.unreadable = {"bad.dwg"};
  in.reference = "PO-4711";
  const Rows rows = rows_of(built(in), "Summary");
  // The full table in order, so an added, missing or moved row fails the test. Counts of zero are
  // listed too, and the reminder at the end has an empty value.
  const Rows expected{
      {"Reference", "PO-4711"},
      {"Completeness", "All files were checked."},
      {"Scope of this export", "Unfiltered: all 1 positions."},
      {"Positions", "#1.0"},
      {"Changed", "#0.0"}, {"Added", "#1.0"}, {"Removed", "#0.0"}, {"Needs review", "#0.0"},
      {"Same geometry", "#0.0"}, {"Unchanged", "#0.0"},
      {"Open positions", "#1.0"},
      {"Coverage", "1 of 1 positions checked"},
      {"Revision B · Files", "#3.0"},
      {"Revision B · Files that could not be read", "#1.0"},
      {"Tolerance profile", "sheet-metal"},
      {"Comparison threshold (mm)", "#0.05"},
      {"Notice threshold (mm)", "#0.01"},
      {"Lengths", "millimetres; files in inches are converted with 25.4"},
      {"Calculated (UTC)", "2026-12-31T12:00:00Z"},
      {"Engine version", "0.1.0"},
      {"Run", std::string(in.result.run_id.text())},
      {"Report version", "#1.0"},
      {"Review findings before releasing parts for production.", "∅"},
  };
  EXPECT_EQ(rows, expected);
}

// A cost profile with one material and one cutting rate. The machine rate, the surcharge and the
// price per kg stay unset, so the table has to show "not set" for them. It yields nine rows: five
// general ones, two for the material and two for the cutting rate.
contract::CostProfile profile(std::string id) {
  contract::CostProfile made;
  made.id = std::move(id);
  made.currency = checked<contract::Currency>("EUR");
  made.setup = 40;
  made.materials.push_back({"S235", 7850, std::nullopt});
  made.cutting.push_back({"S235", 2, 4000, 0.5});
  return made;
}

TEST(SummaryTable, CostProfilesAndTheAnonymousNote) {
  Input in = input({});
  in.spec.cost_profile = profile("shop");
  in.spec.baseline_cost_profile = profile("quote");
  // The run id is derived from the specification, so the result is made again once the cost
  // profiles are in place.
  in.result = result(in.spec, {});
  Rows rows = rows_of(built(in), "Summary");
  // Two rows more than in the single-side test for revision A's files and one fewer for the
  // missing reference: 22 - 1 + 2 = 23.
  const std::size_t first = 23;  // after the report version
  // Two profiles of nine rows each and the closing reminder: 23 + 18 + 1 = 42.
  ASSERT_EQ(rows.size(), first + 2 * 9 + 1);
  EXPECT_EQ(rows[first], (Row{"Cost profile", "shop"}));
  EXPECT_EQ(rows[first + 2], (Row{"Machine rate per hour", "not set"}));
  EXPECT_EQ(rows[first + 3], (Row{"Setup per position", "#40.0"}));
  EXPECT_EQ(rows[first + 5], (Row{"S235: density (kg/m³)", "#7850.0"}));
  EXPECT_EQ(rows[first + 6], (Row{"S235: price per kg", "not set"}));
  EXPECT_EQ(rows[first + 7], (Row{"S235, 2 mm: feed (mm/min)", "#4000.0"}));
  // The baseline follows the current profile, so its rows start nine further down and each label
  // names revision A.
  EXPECT_EQ(rows[first + 9], (Row{"Cost profile (revision A)", "quote"}));
  EXPECT_EQ(rows[first + 16], (Row{"S235, 2 mm: feed (mm/min) (revision A)", "#4000.0"}));

  in.anonymous = true;
  // Set to show that an anonymous report drops it: the first row is still the completeness.
  in.reference = "PO-4711";
  in.filter.query = "x";
  rows = rows_of(built(in), "Summary");
  EXPECT_EQ(rows[0][0], "Completeness");
  // The search term may itself name a file or a part, so the scope shows "…" in its place.
  EXPECT_EQ(rows[1], (Row{"Scope of this export", "Filtered (search “…”): 0 of 0 positions."}));
  EXPECT_EQ(rows[2], (Row{"Anonymised", "Anonymised: file names, position keys, texts from the files "
                                         "and notes are replaced by numbers."}));
  // The note adds one row above the costs, which moves the density row from first + 5 to first +
  // 6.
  EXPECT_EQ(rows[first + 1 + 5], (Row{"Text 1: density (kg/m³)", "#7850.0"}));
  in.locale = "fr";
  // The French note has a no-break space before its colon. The comparison fails if that space
  // stays in the label.
  EXPECT_EQ(rows_of(built(in), "Summary")[2][0], "Anonymisé");
}

// One position with six changes covers the kinds of value and difference, and two simpler
// positions show what is left out for them. The same data is then checked as sheets and as part
// records.
TEST(PartsAndChanges, DifferencesValuesDecisionsAndRecords) {
  contract::Match m = match(1, Status::Modified, "p.dxf", "p.dxf");
  m.part_key = "P-1";
  // Three differences: a plain one of 0.5, one where binary arithmetic gives 0.19999999999999998
  // for 0.3 - 0.1, and one of about 4e-13 that must not be rounded away to zero.
  m.geometry = {change(1, "geometry.hole_diameter", number(100), number(100.5)),
                change(2, "geometry.size_x", number(0.1), number(0.3)),
                change(3, "geometry.size_y", number(1.0), number(1.0000000000004))};
  m.process = {change(4, "geometry.volume", number(5), unknown, Unit::Mm3)};
  m.commercial = {change(5, "commercial.material", text_value("S235"), empty, Unit::None),
                  change(6, "geometry.hole_added", empty, number(8))};
  m.evidence = {checked<contract::Code>("evidence.renamed"), checked<contract::Code>("evidence.rotated")};
  m.metrics.a = contract::Metrics{10, 12, 300, 300, 0, 3};
  m.metrics.b = contract::Metrics{11, 12, 310, 310, 0, 4};
  Input in = input({m, match(2, Status::Equivalent, "e.dxf", "e.dxf"),
                    match(3, Status::Added, std::nullopt, "n.dxf")});
  const std::string c1(m.geometry[0].id.text());
  // Two decisions concern the same change and the later one counts, so "second" is expected below.
  // The third has no change id and so applies to the position as a whole.
  in.decisions = {{std::string(m.id.text()), c1, 1, Action::Query, "first"},
                  {std::string(m.id.text()), c1, 1, Action::Confirmed, "second"},
                  {std::string(m.id.text()), {}, 1, Action::Confirmed, "looks right"}};
  const Report report = built(in);

  const Rows parts = rows_of(report, "Parts");
  EXPECT_EQ(parts[0], (Row{"P-1", "Changed", "Confirmed", "p.dxf", "p.dxf", "File renamed · Rotated",
                           "#6.0", "#0.0", "#300.0", "#310.0", "#10.0", "#11.0", "#3.0", "#4.0"}));
  // An equivalent position has no state of its own to decide, so the cell is empty, whereas the
  // added position without a decision is "Open".
  EXPECT_EQ(parts[1][2], "∅");
  // Without a part key the position goes by its file name. Without metrics the cells are empty and
  // not zero.
  EXPECT_EQ(parts[2], (Row{"n.dxf", "Added", "Open", "∅", "n.dxf", "∅", "#0.0", "#0.0", "∅", "∅",
                           "∅", "∅", "∅", "∅"}));

  const Rows changes = rows_of(report, "Changes");
  // Six changes of the first position; the equivalent and the added position bring none.
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[0], (Row{"P-1", "Geometry", "Hole diameter", "#100.0", "#100.5", "mm", "#0.5",
                             "∅", "∅", "Measured on the geometry", "change", "Confirmed", "second", c1}));
  EXPECT_EQ(changes[1][6], "#0.2");
  const Sheet& sheet = *report.sheet("Changes");
  ASSERT_NE(sheet.rows[2][6].number(), nullptr);
  // Compared as a stored number, since a rounded text could hide so small a difference.
  EXPECT_EQ(*sheet.rows[2][6].number(), 1.0000000000004 - 1.0);
  EXPECT_EQ(changes[3][1], "Process");
  EXPECT_EQ(changes[3][4], "not known");
  // With the value after unknown there is nothing to subtract, so the difference stays empty.
  EXPECT_EQ(changes[3][6], "∅");
  EXPECT_EQ(changes[4][1], "Bill of materials");
  EXPECT_EQ(changes[4][4], "empty");
  EXPECT_EQ(changes[5][3], "empty");  // an empty value of a commercial-list change
  EXPECT_EQ(changes[0][11], "Confirmed");

  ASSERT_EQ(report.parts.size(), 2u);  // no record for the equivalent position
  const Part& part = report.parts[0];
  EXPECT_EQ(part.group, Group::Changed);
  EXPECT_EQ(report.parts[1].group, Group::New);
  // Six changes and one more line for the note on the whole position.
  ASSERT_EQ(part.findings.size(), 7u);
  EXPECT_EQ(part.findings[0].text, "Hole diameter: 100 mm → 100.5 mm");
  EXPECT_EQ(part.findings[0].delta, 0.5);
  EXPECT_EQ(part.findings[0].note, "second");
  EXPECT_EQ(part.findings[0].category, "geometry");
  EXPECT_EQ(part.findings[3].delta, std::nullopt);
  EXPECT_EQ(part.findings[3].unit, "mm³");
  EXPECT_EQ(part.findings[4].category, "commercial");
  const FindingLine& note = part.findings[6];
  EXPECT_EQ(note.category, "note");
  EXPECT_EQ(note.text, "Confirmed");
  EXPECT_EQ(note.note, "looks right");
  // The note belongs to no change, so it has no change id.
  EXPECT_EQ(note.id, std::nullopt);

  // The last decision is the one on the whole position. Without a note it still stands but adds no
  // finding, which leaves the six changes.
  in.decisions.back().note.clear();
  EXPECT_EQ(built(in).parts[0].findings.size(), 6u);
}

// Both values can be valid while their difference is not: 1.7e308 - (-1.7e308) exceeds the largest
// double and becomes infinite. The cell and the record must then be empty, whereas a huge but
// finite 1e300 is kept.
TEST(PartsAndChanges, DifferencesThatAreNotFiniteLeaveTheCellEmpty) {
  contract::Match m = match(1, Status::Modified, "p.dxf", "p.dxf");
  m.geometry = {change(1, "geometry.size_x", number(-1.7e308), number(1.7e308)),
                change(2, "geometry.size_y", number(0), number(1e300))};
  const Report report = built(input({m}));
  const Sheet& changes = *report.sheet("Changes");
  EXPECT_TRUE(changes.rows[0][6].empty());
  EXPECT_EQ(report.parts[0].findings[0].delta, std::nullopt);
  ASSERT_NE(changes.rows[1][6].number(), nullptr);
  EXPECT_EQ(*changes.rows[1][6].number(), 1e300);
}

contract::Figure value(double v) { return {contract::Figure::Value{v}}; }

// An estimate whose figures are fixed except for the cost per piece, so that a test can pass one
// that was not calculated.
contract::Estimate estimate(contract::Figure piece) {
  contract::Estimate made;
  made.currency = checked<contract::Currency>("EUR");
  made.mass_kg = value(1.5);
  made.cut_time_min = value(0.25);
  made.material_cost = value(2);
  made.machine_cost = value(3);
  made.piece_cost = std::move(piece);
  made.order_cost = value(50);
  return made;
}

TEST(OtherTables, IssuesDecisionsEstimatesAndSources) {
  EXPECT_EQ(rows_of(built(input({})), "Estimates"),
            (Rows{{"No cost profile was set. Nothing was estimated."}}));

  contract::Match m = match(1, Status::Modified, "p.dxf", "p.dxf");
  m.geometry = {change(1, "geometry.hole_added", unknown, number(8))};
  m.quality = {finding("quality.open_contour", Severity::Review, {{"gap_mm", {0.5}}})};
  // Revision A has a calculated cost per piece, revision B lacks the feed rate. The other figures
  // of B must still appear, since each figure is shown on its own.
  m.cost = contract::Costs{estimate(value(5)),
                           estimate({contract::Figure::NotCalculated{{contract::MissingInput::Feed}}}),
                           std::nullopt};
  Input in = input({m});
  in.result.unresolved = {finding("file.pdf_empty", Severity::Error)};
  in.result.inventory.a->unreadable = {"broken.dwg"};
  in.result.unmatched.a = {"alone.dxf"};
  contract::TableReading table;
  table.side = contract::Side::B;
  table.file = "bom.csv";
  table.decimal = contract::DecimalSign::Comma;
  table.rows = 12;
  table.used = true;
  // The columns are given out of alphabetical order, and "B" has no field assigned. The Sources
  // row keeps the given order and leaves "B" out.
  table.columns = {{contract::TableField::Quantity, "C", "Qty"}, {std::nullopt, "B", "Note"},
                   {contract::TableField::PartNumber, "A", "Part no."}};
  in.result.tables = {table};
  in.decisions = {{std::string(m.id.text()), {}, 1, Action::Query, "why?"},
                  {std::string(m.id.text()), std::string(m.geometry[0].id.text()), 1, Action::Deferred, ""}};
  // The filter removes the position but not what belongs to the run: the unresolved file and the
  // sources stay listed.
  in.filter.query = "nothing matches";
  Report report = built(in);
  EXPECT_EQ(rows_of(report, "Issues"),
            (Rows{{"∅", "The PDF file is empty.", "not checked", "∅", "file.pdf_empty"}}));
  EXPECT_EQ(rows_of(report, "Sources"),
            (Rows{{"Revision B", "bom.csv", "Bill of materials",
                   "No heading row found.; 12 rows read; Decimal sign: Comma; Quantity = C (Qty); "
                   "Part number = A (Part no.)"},
                  {"Revision A", "broken.dwg", "∅", "not checked"},
                  {"Revision A", "alone.dxf", "∅", "no counterpart"}}));

  in.filter.query.clear();
  report = built(in);
  const Rows issues = rows_of(report, "Issues");
  // With the filter cleared, the position's own finding comes first and the unresolved file after
  // it.
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0], (Row{"p.dxf", "Open contour, gap 0.5 mm", "needs review", "∅", "quality.open_contour"}));
  EXPECT_EQ(report.parts[0].issues, (std::vector<std::string>{"Open contour, gap 0.5 mm"}));
  EXPECT_EQ(rows_of(report, "Decisions"),
            (Rows{{"p.dxf", "∅", "Query open", "why?", "#1.0"},
                  {"p.dxf", "New hole: 8 mm", "Deferred", "∅", "#1.0"}}));
  const Rows estimates = rows_of(report, "Estimates");
  ASSERT_EQ(estimates.size(), 3u);
  EXPECT_EQ(estimates[0], (Row{"p.dxf", "Revision A", "EUR", "#1.5", "#0.25", "#2.0", "#3.0", "#5.0", "#50.0"}));
  EXPECT_EQ(estimates[1][1], "Revision B");
  EXPECT_EQ(estimates[1][7], "not calculated: No feed rate for this material and thickness");
  EXPECT_EQ(estimates[1][8], "#50.0");
  // The closing line is a row with a single cell and follows the estimates of both revisions.
  EXPECT_EQ(estimates[2], (Row{"Estimates from the stated assumptions. Not a quotation."}));
}

// Follows one name through every place it can appear. The same file, material or key must get the
// same number everywhere, or the tables could no longer be read together.
TEST(AnonymousModel, OneFileOneNumberInEveryTable) {
  contract::Match m = match(1, Status::Modified, "secret.dxf", "secret.dxf");
  m.part_key = "P-SECRET";
  m.commercial = {change(1, "commercial.material", text_value("S235"), text_value("S355"), Unit::None)};
  contract::SourceRef::File ref;
  ref.side = contract::Side::B;
  ref.file = "secret.dxf";
  // change() takes no sources, so the reference is attached afterwards. It names the same file as
  // the position and must come out with the same number.
  m.commercial.edit(0, [&](contract::Change& c) { c.source_refs = {{ref}}; });
  Input in = input({m, match(2, Status::Removed, "Secret.dxf", std::nullopt)}, "de");
  in.decisions = {{std::string(m.id.text()), {}, 1, Action::Query, "call the supplier"}};
  in.anonymous = true;
  in.spec.cost_profile = profile("shop");
  // The specification now has a cost profile, so the result and its run id are made again from the
  // same matches.
  in.result = result(in.spec, in.result.matches);
  const Report report = built(in);
  const Rows parts = rows_of(report, "Parts");
  EXPECT_EQ(parts[0][0], "Position 1");
  EXPECT_EQ(parts[0][3], "Datei 1");
  EXPECT_EQ(parts[0][4], "Datei 1");
  // "Secret.dxf" differs from "secret.dxf" in case alone and still counts as another file. The
  // position has no part key, so the file's number stands in for it.
  EXPECT_EQ(parts[1][0], "Datei 2");
  const Rows changes = rows_of(report, "Changes");
  EXPECT_EQ(changes[0][3], "Text 1");
  EXPECT_EQ(changes[0][4], "Text 2");
  EXPECT_EQ(changes[0][8], "Datei 1");
  // A note is free text, so it is dropped instead of numbered.
  EXPECT_EQ(rows_of(report, "Decisions")[0][3], "∅");
  EXPECT_EQ(report.anonymous_note,
            "Anonymisiert: Dateinamen, Positionsschlüssel, Texte aus den Dateien und Notizen sind "
            "durch Nummern ersetzt.");
  // S235 is "Text 1" in the changes, and the cost profile's S235 must share that number. The row
  // is searched for by label, so its position does not matter here.
  bool material_row = false;
  for (const Row& row : rows_of(report, "Summary")) {
    if (row[0] == "Text 1: Dichte (kg/m³)") material_row = true;
  }
  EXPECT_TRUE(material_row);
  // The copy of the result inside the report is replaced as well, not just the tables.
  EXPECT_EQ(report.result.matches[0].before, "Datei 1");
}

}  // namespace
