/*
 * Builds whole reports from small made-up results and compares the finished tables, counts and
 * texts with literal expectations. A test typically makes an Input from a list of matches, changes
 * one aspect of it, such as the decisions, the filter or the locale, and builds again, so a
 * difference in the Report comes from that change. Builds that should succeed go through built(),
 * while expected refusals call build() and look at its error. Tables are read as rows of short
 * texts, so row and column order are checked too.
 */
#include <gtest/gtest.h>

#include "kavrin_report/model/report.hpp"
#include "model_test_support.hpp"
#include "test_fixtures.hpp"

namespace {

using namespace kavrin_report::model;
using namespace kavrin_report::model::testing;
using contract::Action;
using contract::Severity;
using contract::Status;
using Rows = std::vector<std::vector<std::string>>;

// Takes the id from the match itself, so the entry always names a real match. Without a change id
// it is a decision on the whole position. Version 1 is the one these inputs accept; the case with
// version 2 below is refused.
Entry entry(const contract::Match& m, Action action, std::string note = "",
            std::optional<std::string> change = std::nullopt, std::uint32_t version = 1) {
  return {std::string(m.id.text()), std::move(change), version, action, std::move(note)};
}

// The one change goes from 10 to 10.5 and gets the number n * 10, so match 1 owns change 10. The
// refused id made from 11 below relies on no change having that number.
contract::Match modified(std::size_t n, std::string file) {
  contract::Match m = match(n, Status::Modified, file, file);
  m.geometry.push_back(change(n * 10, "geometry.hole_diameter", number(10), number(10.5)));
  return m;
}

TEST(Build, ReviewDecisionsReplaceTheStoredOnesAndAreChecked) {
  contract::Match m = modified(1, "a.dxf");
  contract::Decision stored;
  stored.action = Action::Query;
  stored.report_version = 1;
  m.decisions.push_back(stored);
  Input in = input({m, match(2, Status::Same, "b.dxf", "b.dxf")});
  // With no entries in the input, the decision stored in the result is dropped and not carried
  // over.
  EXPECT_TRUE(built(in).result.matches[0].decisions.empty());
  EXPECT_TRUE(rows_of(built(in), "Decisions").empty());

  in.decisions = {entry(m, Action::Deferred, "later"), entry(m, Action::Confirmed, "fine")};
  const Report two = built(in);
  ASSERT_EQ(two.result.matches[0].decisions.size(), 2u);
  EXPECT_EQ(two.result.matches[0].decisions[1].action, Action::Confirmed);
  // Cell 2 is the state of the position. The later of the two entries sets it, so Deferred
  // followed by Confirmed reads Confirmed.
  EXPECT_EQ(rows_of(two, "Parts")[0][2], "Confirmed");
  // Both entries stay listed, in the order given. The finding cell is empty because neither entry
  // names a change.
  EXPECT_EQ(rows_of(two, "Decisions"),
            (Rows{{"a.dxf", "∅", "Deferred", "later", "#1.0"}, {"a.dxf", "∅", "Confirmed", "fine", "#1.0"}}));

  // An error finding makes the position count as not checked. That rules out Confirmed only:
  // Deferred and Query on the same match are accepted further down.
  contract::Match broken = modified(3, "c.dxf");
  broken.quality.push_back(finding("quality.self_intersection", Severity::Error));
  const std::string other_id = id_text('m', 99);
  // Pairs an entry with the detail its refusal must carry: an id of no match, a text that is no
  // id, a wrong report version, a change id the match does not have, and a confirmation of an
  // unchecked position.
  const struct {
    Entry entry;
    std::string error;
  } refused[] = {
      {{other_id, {}, 1, Action::Confirmed, ""}, other_id},
      {{"not an id", {}, 1, Action::Query, ""}, "not an id"},
      {entry(m, Action::Query, "", std::nullopt, 2), "report version 2"},
      {entry(m, Action::Query, "", id_text('f', 11)), id_text('f', 11)},
      {entry(broken, Action::Confirmed), std::string(broken.id.text()) + ": not checked, cannot be confirmed"},
  };
  in = input({m, broken});
  for (const auto& [bad, error] : refused) {
    // The bad entry stands between a good one and another bad one. The error must name the middle
    // one, which shows that checking gets past good entries and stops at the first bad one.
    in.decisions = {entry(m, Action::Query), bad, {"later entries are not looked at", {}, 1, Action::Query, ""}};
    auto report = build(in);
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.error(), ReportError::decision(error));
    EXPECT_EQ(report.error().display(), "decision does not belong to this result: " + error);
  }
  // Several entries on one position are allowed, and a change can be confirmed through the id it
  // has in its own match.
  in.decisions = {entry(broken, Action::Deferred), entry(broken, Action::Query),
                  entry(m, Action::Confirmed, "", std::string(m.geometry[0].id.text()))};
  EXPECT_TRUE(build(in).ok());

  Input nothing = input({});
  nothing.decisions = {entry(m, Action::Query)};
  EXPECT_EQ(build(nothing).error(), ReportError::decision(std::string(m.id.text())));
}

TEST(Build, TheSpecificationMustBeTheResultsOwn) {
  Input in = input({modified(1, "a.dxf")});
  // Altering the tolerance after input() has put the result and specification together makes the
  // two disagree, and the build has to refuse that.
  in.spec.tolerance_profile.compare_abs_mm = 0.5;
  auto report = build(in);
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error().display(),
            "the result was not calculated from these inputs with these settings");
}

TEST(Build, FilterShowsSomePositionsWhileTheCountsOfOpenAndCoverageSeeAll) {
  std::vector<contract::Match> matches;
  // Positions 0 to 2 are changed brackets and 3 to 9 unchanged plates. Position 9 also gets an
  // error finding, so the search finds 3 of 10 and 9 of 10 count as checked.
  for (std::size_t i = 0; i < 10; ++i) {
    matches.push_back(i < 3 ? modified(i, "Bracket-" + std::to_string(i) + ".dxf")
                            : match(i, Status::Same, "plate.dxf", "plate.dxf"));
  }
  matches[9].quality.push_back(finding("quality.self_intersection", Severity::Error));
  Input in = input(matches);
  const Report all = built(in);
  EXPECT_FALSE(all.filtered);
  EXPECT_EQ(all.scope, "Unfiltered: all 10 positions.");

  // Outer spaces and letter case do not affect the search. The scope text drops the spaces but
  // keeps the case as typed.
  in.filter.query = "  bRACKET ";
  const Report some = built(in);
  EXPECT_TRUE(some.filtered);
  EXPECT_EQ(some.shown, 3u);
  EXPECT_EQ(some.total, 10u);
  EXPECT_EQ(some.scope, "Filtered (search “bRACKET”): 3 of 10 positions.");
  // Summary rows are addressed by index, so inserting a row shifts the expectations below.
  // Positions and coverage still speak of all ten, while Unchanged falls to 0 because the search
  // hides the seven plates.
  const Rows summary = rows_of(some, "Summary");
  EXPECT_EQ(summary[1], (std::vector<std::string>{"Scope of this export", some.scope}));
  EXPECT_EQ(summary[2], (std::vector<std::string>{"Positions", "#10.0"}));
  EXPECT_EQ(summary[3], (std::vector<std::string>{"Changed", "#3.0"}));
  EXPECT_EQ(summary[8], (std::vector<std::string>{"Unchanged", "#0.0"}));
  EXPECT_EQ(summary[9], (std::vector<std::string>{"Open positions", "#3.0"}));
  EXPECT_EQ(summary[10], (std::vector<std::string>{"Coverage", "9 of 10 positions checked"}));
  EXPECT_EQ(rows_of(some, "Parts").size(), 3u);

  // All conditions apply together, and no match here has the state to review, so nothing is shown.
  // The scope text names the conditions in a fixed order: state, open positions, queries.
  in.filter = {"", true, true, Group::Review};
  const Report none = built(in);
  EXPECT_EQ(none.scope,
            "Filtered (state “to review”, open positions only, positions with a query only): 0 of "
            "10 positions.");
  for (const char* name : {"Parts", "Changes", "Issues", "Decisions"}) EXPECT_TRUE(rows_of(none, name).empty());
  EXPECT_EQ(rows_of(none, "Summary")[2][1], "#10.0");

  // A query much longer than the file names simply finds nothing; it is no error.
  in.filter = {std::string(10000, 'x'), false, false, std::nullopt};
  EXPECT_EQ(built(in).shown, 0u);
}

TEST(Build, TextsAroundTheTables) {
  Input in = input({modified(1, "a.dxf")}, "de-CH");
  Report report = built(in);
  EXPECT_EQ(report.locale, "de");
  EXPECT_EQ(report.title, "Vergleichsbericht");
  // A locale without texts of its own falls back to English, whereas de-CH above is reduced to de.
  // The filter on queries is what changes the title.
  in.locale = "sv";
  in.filter.only_queries = true;
  report = built(in);
  EXPECT_EQ(report.locale, "en");
  EXPECT_EQ(report.title, "Query on changed positions");
  EXPECT_EQ(report.completeness_text, "All files were checked.");
  EXPECT_EQ(report.completeness_label, "Completeness");
  EXPECT_EQ(report.scope_label, "Scope of this export");
  EXPECT_FALSE(report.incomplete_notice);
  EXPECT_FALSE(report.anonymous_note);
  // Only the next build sees this. The checks after it still look at the report built before the
  // change.
  in.result.completeness = contract::Completeness::Aborted;
  EXPECT_EQ(built(in).incomplete_notice, "Comparison stopped. Results are incomplete.");
  ASSERT_EQ(report.sheets.size(), 7u);
  // The table makers address sheets by their SheetIndex, so the order must agree with sheet_names.
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(report.sheets[i].name, sheet_names[i]);
  // Sheet names are compared with their case; an unknown name gives null.
  EXPECT_EQ(report.sheet("parts"), nullptr);
}

TEST(Build, EnglishColumnTitles) {
  // A result without positions still gets complete headers.
  const Report report = built(input({}));
  using Titles = std::vector<std::string>;
  EXPECT_EQ(report.sheet("Summary")->header, (Titles{"Item", "Value"}));
  // The titles must stay in the order in which add_position lays out its 14 cells, since nothing
  // else ties a cell to its title.
  EXPECT_EQ(report.sheet("Parts")->header,
            (Titles{"Position", "State", "Decision", "File A", "File B", "How the files were paired",
                    "Changes", "Issues", "Cut length A (mm)", "Cut length B (mm)",
                    "Net area A (mm²)", "Net area B (mm²)", "Estimated pierce count A",
                    "Estimated pierce count B"}));
  EXPECT_EQ(report.sheet("Changes")->header,
            (Titles{"Position", "Category", "Finding", "Before (A)", "After (B)", "Unit",
                    "Delta (B − A)", "Source A", "Source B", "Basis", "Weight", "Decision",
                    "Note on the decision", "Identifier"}));
  EXPECT_EQ(report.sheet("Issues")->header, (Titles{"Position", "Finding", "Weight", "Source", "Identifier"}));
  EXPECT_EQ(report.sheet("Sources")->header, (Titles{"Revision", "File", "Category", "How it was read"}));
  EXPECT_EQ(report.sheet("Decisions")->header,
            (Titles{"Position", "Finding", "Decision", "Note on the decision", "Report version"}));
  EXPECT_EQ(report.sheet("Estimates")->header,
            (Titles{"Position", "Revision", "ISO 4217", "Mass per piece (kg)", "Cut time per piece (min)",
                    "Material per piece", "Machine per piece", "Cost per piece", "Cost of the position"}));
}

}  // namespace
