/*
 * Runs the engine on small packages built in memory and checks the matches, progress calls,
 * inventory and totals it hands back. Files are listed as name and bytes, package_of packs them,
 * and one of the two run overloads derives the default spec and calls run_with with a Transcript
 * listening. Tests then read the result through described, one line a match, or as JSON text where
 * two whole runs must agree.
 */
#include "kavrin_engine/run/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dxf_plate.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin_engine {
namespace {

using kavrin_inspect::testing::plate;
using kavrin_model::contract::Match;
using kavrin_model::contract::RunResult;
using Files = std::vector<std::pair<std::string, std::string>>;

// Writes every call down as one line.
class Transcript : public Observer {
 public:
  // A stage that does not know its total yet is written with a dash, as in "1 0/-", which keeps it
  // apart from a stage with nothing to do, "0 0/0".
  void progress(std::uint8_t stage, std::uint64_t done,
                std::optional<std::uint64_t> total) override {
    lines.push_back(std::to_string(stage) + " " + std::to_string(done) + "/" +
                    (total ? std::to_string(*total) : "-"));
  }
  // A missing name becomes empty, so a row without drawings reads "partial |" and one without a
  // counterpart "partial p2.dxf|".
  void partial(const Match& match) override {
    lines.push_back("partial " + match.before.value_or("") + "|" + match.after.value_or(""));
  }
  std::vector<std::string> lines;
};

package::Package package_of(const Files& files) {
  package::Package p;
  for (const auto& [name, bytes] : files) EXPECT_TRUE(p.add(name, bytes, {}));
  return p;
}

struct Outcome {
  RunResult result;
  Transcript transcript;
};

// A missing first package is passed as a null pointer both to the spec and to the run, which makes
// the run single-sided. The elapsed time of 12.5 comes back in the result's timings, so a measured
// one would make two runs differ.
Outcome run(const std::optional<package::Package>& a, const package::Package& b,
            const RunHandles& handles = {}) {
  const kavrin_model::contract::RunSpec spec = default_spec(a ? &*a : nullptr, b);
  Outcome out;
  run_with(out.result, spec, a ? &*a : nullptr, b, {"2026-01-02T03:04:05Z", 12.5}, out.transcript,
           handles);
  return out;
}

Outcome run(const std::optional<Files>& a, const Files& b, const RunHandles& handles = {}) {
  std::optional<package::Package> pa;
  if (a) pa = package_of(*a);
  return run(pa, package_of(b), handles);
}

// "key: before / after status basis"
std::vector<std::string> described(const RunResult& result) {
  std::vector<std::string> out;
  for (const Match& m : result.matches) {
    std::string s = m.part_key ? *m.part_key + ": " : "";
    s += m.before.value_or("-") + " / " + m.after.value_or("-") + " ";
    s += json_names(m.status)[static_cast<std::size_t>(m.status)];
    s += std::string(" ") +
         std::string(json_names(m.match_basis)[static_cast<std::size_t>(m.match_basis)]);
    out.push_back(s);
  }
  return out;
}

// Parts made here differ in width alone; height and hole stay the same.
std::string part(double w) { return plate(w, 40).hole(10, 10, 5).dxf(); }

// The first case has 2 + 1 = 3 drawings, so stage 0 counts to 3, and two positions, so stage 2
// counts to 2. With drawings, a partial match comes before the count that includes it; a row that
// has only list data is counted first and heard after.
TEST(RunWith, ObserverHearsTheStagesInOrder) {
  struct Case {
    std::string name;
    std::optional<Files> a;
    Files b;
    std::vector<std::string> expected;
  } cases[] = {
      {"two drawings and one, two positions",
       Files{{"p1.dxf", part(100)}, {"p2.dxf", part(150)}},
       {{"p1.dxf", part(100)}},
       {"0 0/3", "0 1/3", "0 2/3", "0 3/3", "1 0/-", "1 1/1", "2 0/2", "partial p1.dxf|p1.dxf",
        "2 1/2", "partial p2.dxf|", "2 2/2", "3 1/1"}},
      {"no part drawings: a row of both lists waits for the steps",
       Files{{"list.csv", "Pos;Menge\nP1;2\n"}},
       {{"list.csv", "Pos;Menge\nP1;3\n"}},
       {"0 0/0", "1 0/-", "1 1/1", "2 0/1", "2 1/1", "partial |", "3 1/1"}},
      {"single side without positions",
       std::nullopt,
       {{"notes.txt", "x"}},
       {"0 0/0", "1 0/-", "1 1/1", "2 0/0", "3 1/1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.a, c.b).transcript.lines, c.expected) << c.name;
  }
}

// The positions cover different causes: P1 gains a hole, P2 moves its hole by 0.3, P3 grows from
// 130 to 135, P4 keeps its shape under a new file name, P5 and P6 are on one side only, P7 has no
// drawing but a new quantity and material, and P8 has a drawing on the second side that cannot be
// parsed.
TEST(RunWith, QuoteAgainstOrder) {
  const std::string list_a =
      "Pos;Datei;Menge;Material\nP1;p1.dxf;2;S235\nP2;p2.dxf;1;S235\nP3;p3.dxf;1;S235\n"
      "P4;old.dxf;1;S235\nP5;p5.dxf;1;S235\nP7;;4;S235\nP8;p8.dxf;1;S235\n";
  const std::string list_b =
      "Pos;Datei;Menge;Material\nP1;p1.dxf;2;S235\nP2;p2.dxf;1;S235\nP3;p3.dxf;1;S235\n"
      "P4;new.dxf;1;S235\nP6;p6.dxf;1;S235\nP7;;5;S355\nP8;p8.dxf;1;S235\n";
  const Files a = {{"list.csv", list_a},
                   {"p1.dxf", part(100)},
                   {"p2.dxf", plate(120, 40).hole(20, 20, 6).dxf()},
                   {"p3.dxf", part(130)},
                   {"old.dxf", part(140)},
                   {"p5.dxf", part(150)},
                   {"p8.dxf", part(180)}};
  const Files b = {{"list.csv", list_b},
                   {"p1.dxf", plate(100, 40).hole(10, 10, 5).hole(50, 20, 8).dxf()},
                   {"p2.dxf", plate(120, 40).hole(20.3, 20, 6).dxf()},
                   {"p3.dxf", part(135)},
                   {"new.dxf", part(140)},
                   {"p6.dxf", part(160)},
                   {"p8.dxf", "0\nSECTION\n2\nENTITIES\nbroken"}};
  const Outcome first = run(a, b);
  const RunResult& r = first.result;
  EXPECT_EQ(described(r), (std::vector<std::string>{
                              "P1: p1.dxf / p1.dxf modified bom_key",
                              "P2: p2.dxf / p2.dxf modified bom_key",
                              "P3: p3.dxf / p3.dxf modified bom_key",
                              "P4: old.dxf / new.dxf equivalent bom_key",
                              "P5: p5.dxf / - removed none",
                              "P6: - / p6.dxf added none",
                              "P7: - / - modified bom_key",
                              "P8: p8.dxf / p8.dxf review bom_key",
                          }));
  EXPECT_EQ(r.matches[6].commercial.size(), 2u);  // quantity and material
  // The one unreadable drawing on side B is enough to make the whole result partial.
  EXPECT_EQ(r.completeness, kavrin_model::contract::Completeness::Partial);
  ASSERT_TRUE(r.inventory.a);
  EXPECT_EQ(r.inventory.b.unreadable, std::vector<std::string>{"p8.dxf"});
  // P1, P2, P3 and P7; the renamed P4 is equivalent and not among them.
  EXPECT_EQ(r.issue_counts.modified, 4u);
  EXPECT_EQ(r.issue_counts.review, 1u);
  EXPECT_EQ(r.timings.elapsed_ms, 12.5);
  EXPECT_EQ(r.engine_version.text(), "0.1.0");

  // The text must parse back into a result, and a second run on the same files must give it byte
  // for byte.
  const std::string text = kavrin_model::contract::to_pretty_text(r);
  EXPECT_TRUE(RunResult::from_json(text)) << text;
  EXPECT_EQ(kavrin_model::contract::to_pretty_text(run(a, b).result), text);
}

// Drawings let go after measuring and read again for their pairs give the result of drawings
// held whole: pairs by list, by name and by shape alone, findings on entities (an open
// contour), a drawing that does not read, and a single side.
TEST(RunWith, ReleasedDrawingsGiveTheResultOfHeldOnes) {
  const std::string list = "Pos;Datei;Menge\nP1;p1.dxf;2\nP2;p2.dxf;1\n";
  const std::string open = plate(80, 30).open_path({{5, 5}, {20, 5}, {20, 15}}).dxf();
  struct Case {
    std::string name;
    std::optional<Files> a;
    Files b;
  } cases[] = {
      {"lists",
       Files{{"list.csv", list}, {"p1.dxf", part(100)}, {"p2.dxf", part(120)}},
       {{"list.csv", list},
        {"p1.dxf", plate(100, 40).hole(10, 10, 5).hole(50, 20, 8).dxf()},
        {"p2.dxf", "0\nSECTION\n2\nENTITIES\nbroken"}}},
      {"names and shapes",
       Files{{"bracket.dxf", part(100)},
             {"cover.dxf", open},
             {"flange.dxf", plate(60, 60).hole_grid({10, 10}, 4, 4, 12, 4).dxf()},
             {"gone.dxf", part(30)}},
       {{"bracket-rev2.dxf", plate(100, 40).hole(10, 10.2, 5).dxf()},
        {"cover.dxf", plate(80, 30).open_path({{5, 5}, {21, 5}, {21, 15}}).dxf()},
        {"flange.dxf", plate(60, 60).hole_grid({10, 10}, 4, 4, 12, 4.2).dxf()}}},
      {"single side", std::nullopt, {{"cover.dxf", open}, {"p1.dxf", part(100)}}},
  };
  for (const Case& c : cases) {
    RunHandles released;
    // With no entities allowed to stay in memory, drawings have to be read again for their pairs;
    // default handles give the held result.
    released.held_entities = 0;
    EXPECT_EQ(kavrin_model::contract::to_pretty_text(run(c.a, c.b, released).result),
              kavrin_model::contract::to_pretty_text(run(c.a, c.b).result))
        << c.name;
  }
}

// A plate with a grid of 102,400 holes of radius r, placed through nested inserts; a wider plate
// gives an other part.
std::string holes(double width, double r) {
  // 400 holes a row times 256 rows make the 102,400. Spaced 3 apart from 5, they reach 5 + 3 × 399
  // = 1202 across and 5 + 3 × 255 = 770 up, inside both plate widths used below and the height of
  // 800.
  kavrin_inspect::testing::Block row;
  for (int i = 0; i < 400; ++i) row.insert("HOLE", {3.0 * i, 0});
  auto grid = plate(width, 800).block("HOLE", kavrin_inspect::testing::Block().circle({0, 0}, r))
                  .block("ROW", row);
  for (int j = 0; j < 256; ++j) grid.insert("ROW", {5, 5 + 3.0 * j});
  return grid.dxf();
}

// Large drawings read again while the pair before is compared, or the match before is made, give
// the result of drawings held whole, whatever order the runner runs its jobs in.
TEST(RunWith, DrawingsReadAheadGiveTheResultOfHeldOnes) {
  // The second side lists its plates in the opposite order under unrelated names, so only the
  // shape can pair one.dxf with b2.dxf, both 1300 wide.
  const Files a = {{"one.dxf", holes(1300, 1)}, {"two.dxf", holes(1310, 1)}};
  const Files b = {{"b1.dxf", holes(1310, 1.005)}, {"b2.dxf", holes(1300, 1.005)}};
  std::vector<std::size_t> handed;
  RunHandles backwards;
  backwards.held_entities = 0;
  // Jobs run one by one from the last to the first, so a job that relied on an earlier index being
  // done would show up as a different result. The count of each call is kept for the checks at the
  // end.
  backwards.runner = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
    handed.push_back(count);
    for (std::size_t i = count; i-- > 0;) job(i);
  };
  const Outcome held = run(a, b);
  EXPECT_EQ(described(held.result),
            (std::vector<std::string>{"one.dxf / b2.dxf review geometry",
                                      "two.dxf / b1.dxf review geometry"}));
  EXPECT_EQ(kavrin_model::contract::to_pretty_text(run(a, b, backwards).result),
            kavrin_model::contract::to_pretty_text(held.result));
  // Four pairs verified, each but the first reading a drawing ahead; the first match reads its
  // two side by side, and the next match's two ahead.
  EXPECT_EQ(std::count(handed.begin(), handed.end(), 2u), 6) << testing::PrintToString(handed);
  // Loading the four drawings, and each pair's coincidence measuring both sides (102,401
  // primitives each) in four parts.
  EXPECT_EQ(std::count(handed.begin(), handed.end(), 4u), 1 + 4 * 2) << testing::PrintToString(handed);
}

// A readable drawing with nothing to compare to is reported as same, an unreadable one as review;
// neither has a match basis.
TEST(RunWith, SingleSideHasNoBasisAndNoInventoryA) {
  const Outcome one = run(std::nullopt, {{"p1.dxf", part(100)}, {"p2.dxf", "junk"}});
  EXPECT_EQ(described(one.result),
            (std::vector<std::string>{"- / p1.dxf same none", "- / p2.dxf review none"}));
  EXPECT_FALSE(one.result.inventory.a);
  EXPECT_TRUE(one.result.unmatched.a.empty() && one.result.unmatched.b.empty());
}

// The second package is damaged, so the absence of p5.dxf proves nothing, and the position goes to
// review where an intact package would give removed.
TEST(RunWith, DamagedPackageTurnsOneSidedPositionsToReview) {
  const Outcome damaged =
      run(package_of({{"p5.dxf", part(150)}}), package::Package::from_zip("not an archive", {}));
  EXPECT_EQ(described(damaged.result), std::vector<std::string>{"p5.dxf / - review none"});
  EXPECT_EQ(damaged.result.matches.at(0).quality.back().code.text(), "match.inventory_incomplete");
  EXPECT_EQ(damaged.result.completeness, kavrin_model::contract::Completeness::Partial);
}

}  // namespace
}  // namespace kavrin_engine
