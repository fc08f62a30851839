/*
 * Runs fold on two small packages that both list a part P7, with one held position and one step
 * match for each case. The outcome is either a single folded match with nothing left held, or two
 * matches with the position still held. Each case spells its outcome as a text that is compared
 * with one built from the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrin_engine/findings/code.hpp"
#include "kavrin_engine/run/assembly.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin_engine::run {
namespace {

using kavrin_model::contract::Status;

package::Package package_of(const std::vector<std::pair<std::string, std::string>>& files) {
  package::Package p;
  for (const auto& [name, bytes] : files) EXPECT_TRUE(p.add(name, bytes, {}));
  return p;
}

Match step_match(std::optional<std::string> before, std::optional<std::string> after,
                 Status status) {
  Match m;
  m.before = std::move(before);
  m.after = std::move(after);
  m.id = match_id(std::nullopt, m.before, m.after);
  m.status = status;
  // One code that the held position has too and one that it lacks, so the joined evidence shows
  // both the adding and the dropping of repeats.
  m.evidence = {code("evidence.bom_key"), code("evidence.shape_similar")};
  return m;
}

TEST(Fold, StepMatchesIntoHeldBackPositions) {
  const package::Package pa = package_of({{"list.csv", "Pos;Menge\nP7;1\n"}, {"P7.step", "x"}});
  const package::Package pb =
      package_of({{"list.csv", "Pos;Menge\nP7;1\n"}, {"P7.step", "y"}, {"P7.pdf", "z"}});
  const RunSpec spec = default_spec(&pa, pb);
  const SideData a(Side::A, pa, spec);
  const SideData b(Side::B, pb, spec);
  // Stops the test here if a table was not recognised, since the next lines read its first row.
  ASSERT_TRUE(a.main_bom() && b.main_bom());
  const bom::Row* row_a = &a.main_bom()->bom.rows.at(0);
  const bom::Row* row_b = &b.main_bom()->bom.rows.at(0);

  struct Case {
    std::string name;
    Status position;
    Match step;
    // Whether the held position has a row in A; its B row is given in all cases.
    bool a_row;
    std::string expected;  // "folded <status> <last quality code>" or "appended"
  } cases[] = {
      {"models of both sides take the step's status", Status::Same,
       step_match("P7.step", "P7.step", Status::Modified), true, "folded modified -"},
      {"a modified position stays modified", Status::Modified,
       step_match("P7.step", "P7.step", Status::Equivalent), true, "folded modified -"},
      {"a sheet of B only while both rows exist", Status::Same,
       step_match(std::nullopt, "P7.pdf", Status::Added), true, "folded review bom.no_drawing"},
      {"without an A row only B counts: the position's status", Status::Added,
       step_match(std::nullopt, "P7.pdf", Status::Same), false, "folded added -"},
      {"a file that stands for no row", Status::Same,
       step_match("other.step", std::nullopt, Status::Removed), true, "appended"},
  };
  for (const Case& c : cases) {
    Match p;
    p.part_key = "P7";
    p.id = match_id(p.part_key, std::nullopt, std::nullopt);
    p.status = c.position;
    p.evidence = {code("evidence.bom_key")};
    std::vector<Match> matches{p};
    // Index 0 names the only match in the list, the one that folding replaces in place.
    std::vector<HeldBack> held{{0, c.a_row ? row_a : nullptr, row_b}};
    std::vector<std::string> reported;
    fold({c.step}, &a, b, matches, held, [&](const Match& m) { reported.emplace_back(m.id.text()); });
    ASSERT_EQ(reported.size(), 1u) << c.name;
    if (c.expected == "appended") {
      EXPECT_EQ(matches.size(), 2u) << c.name;
      // The file fitted neither row, so the position stays held for a later step.
      EXPECT_EQ(held.size(), 1u) << c.name;
      continue;
    }
    const Match& f = matches.at(0);
    ASSERT_EQ(matches.size(), 1u) << c.name;
    EXPECT_TRUE(held.empty()) << c.name;
    EXPECT_EQ(f.id, match_id("P7", c.step.before, c.step.after)) << c.name;
    EXPECT_EQ(reported[0], f.id.text()) << c.name;
    EXPECT_EQ(f.evidence.size(), 2u) << c.name;  // the step's bom_key is not repeated
    const std::string last(f.quality.empty() ? "-" : f.quality.back().code.text());
    // The number of the status picks its own name from the list, and "-" stands for an empty
    // quality list.
    EXPECT_EQ("folded " + std::string(json_names(f.status)[static_cast<std::size_t>(f.status)]) +
                  " " + last,
              c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace kavrin_engine::run
