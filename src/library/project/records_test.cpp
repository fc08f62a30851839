/*
 * Tests how project records are built, how a delivery is compared with them and how two projects
 * are merged. Run ids and times are mostly short texts such as r1 and t1, since recording and
 * merging compare them as plain strings. Logs with two disagreeing decisions supply the expected
 * conflicts.
 */
#include <gtest/gtest.h>

#include "kavrin_library/project.hpp"
#include "kavrin_model/ids.hpp"
#include "test_support.hpp"

namespace kavrin_library::project {
namespace {

using namespace testing;
using kavrin_model::contract::Action;

TEST(ProjectRecords, CreateNamesTheDeliveriesByContent) {
  // 'B' is 0x42 and 'a' is 0x61, so B.dxf is listed first although it is added second.
  const Package b = package_of({{"a.dxf", "x"}, {"B.dxf", "yy"}});
  const Project without_a = Project::create(nullptr, b, version("r1", "t1"), std::nullopt, "t0");
  EXPECT_FALSE(without_a.a.has_value());
  EXPECT_EQ(without_a.engine_version, "0.1.0");
  EXPECT_EQ(without_a.saved_utc, "t0");
  EXPECT_EQ(without_a.current, 0u);
  ASSERT_EQ(without_a.b.files.size(), 2u);
  EXPECT_EQ(without_a.b.files[0].path, "B.dxf");  // byte order
  EXPECT_EQ(without_a.b.files[0].bytes, 2u);
  EXPECT_EQ(without_a.b.files[0].content_id, kavrin_model::ids::content_id("yy"));

  // A pointer to an empty package must give a side A that is present, unlike the null pointer
  // above.
  const Package empty;
  const Project with_empty = Project::create(&empty, empty, version("r1", "t1"), "ref", "t0");
  ASSERT_TRUE(with_empty.a.has_value());
  EXPECT_TRUE(with_empty.b.files.empty());
  EXPECT_EQ(with_empty.b.content_id, empty.content_id().text());
}

TEST(ProjectRecords, RecordReplacesTheSameRunInPlaceAndAppendsOthers) {
  Project project = Project::create(nullptr, Package{}, version("r1", "t1"), std::nullopt, "t1");
  EXPECT_EQ(project.record(version("r2", "t2")), 1u);
  EXPECT_EQ(project.record(version("r3", "t3")), 2u);
  // r2 already sits at index 1 and is replaced there: three versions remain and current goes back
  // from 2 to 1. The log with one entry shows that the new version took the old one's place.
  EXPECT_EQ(project.record(version("r2", "t4", {decision("e", Action::Query, "x")})), 1u);
  ASSERT_EQ(project.versions.size(), 3u);
  EXPECT_EQ(project.current, 1u);
  EXPECT_EQ(project.saved_utc, "t4");
  EXPECT_EQ(project.versions[1].review.size(), 1u);
  // An unknown run still goes to the end after a replacement.
  EXPECT_EQ(project.record(version("r4", "t5")), 3u);
  EXPECT_EQ(project.current, 3u);
}

TEST(ProjectRecords, VersionOfSummarisesTheResult) {
  kavrin_model::contract::RunResult result;
  result.run_id = kavrin_model::contract::RunId::from_text("r_aaaaaaaaaaaaaaaaaaaaaaaaaa").value();
  result.issue_counts.review = 2;
  result.completeness = Completeness::Partial;
  const Version v = Version::of(kavrin_engine::default_spec(nullptr, Package{}), result, {}, "t");
  EXPECT_EQ(v.run_id, "r_aaaaaaaaaaaaaaaaaaaaaaaaaa");
  // No matches were put into the result, so the number taken from it is zero.
  EXPECT_EQ(v.positions, 0u);
  EXPECT_EQ(v.issue_counts.review, 2u);
  EXPECT_EQ(v.completeness, Completeness::Partial);
}

TEST(ProjectIdentify, TellsWhichFilesDiffer) {
  const Package original = package_of({{"p1.dxf", "one"}, {"p2.dxf", "two"}});
  const Project project =
      Project::create(&original, original, version("r1", "t"), std::nullopt, "t");
  // The files are added in the opposite order, which must not change the content identifier of the
  // package.
  EXPECT_TRUE(identify(project, Side::B, package_of({{"p2.dxf", "two"}, {"p1.dxf", "one"}})).same);

  const Identity changed = identify(project, Side::A, package_of({{"p1.dxf", "ONE"}, {"p2.dxf", "two"}}));
  EXPECT_EQ(changed, (Identity{false, {"p1.dxf"}, {}, {}}));
  // Case matters in paths, so P2.dxf does not match p2.dxf although the bytes are equal.
  const Identity renamed = identify(project, Side::B, package_of({{"p1.dxf", "one"}, {"P2.dxf", "two"}}));
  EXPECT_EQ(renamed, (Identity{false, {}, {"p2.dxf"}, {"P2.dxf"}}));
  EXPECT_EQ(renamed.to_json(),
            R"({"different":{"changed":[],"missing":["p2.dxf"],"added":["P2.dxf"]}})");
  EXPECT_EQ((Identity{true, {}, {}, {}}).to_json(), "\"same\"");

  // A side record that does not fit its own file list.
  Project odd = project;
  odd.b.content_id = "c_other";
  // The identifier of the whole differs while each path and file identifier matches, so the answer
  // is "different" with three empty lists.
  EXPECT_EQ(identify(odd, Side::B, original), (Identity{false, {}, {}, {}}));

  const Project one_sided = Project::create(nullptr, original, version("r1", "t"), std::nullopt, "t");
  // Without a side A there is nothing to match against, so both files are added.
  EXPECT_EQ(identify(one_sided, Side::A, original),
            (Identity{false, {}, {}, {"p1.dxf", "p2.dxf"}}));
  // An empty package is not the same as an absent side, even though no file differs.
  EXPECT_EQ(identify(one_sided, Side::A, Package{}), (Identity{false, {}, {}, {}}));
}

std::vector<std::string> run_ids(const Project& project) {
  std::vector<std::string> out;
  for (const Version& v : project.versions) out.push_back(v.run_id);
  return out;
}

TEST(ProjectMerge, JoinsVersionsAndReportsWhereDecisionsDisagree) {
  // One position, two reviewers, two actions, and neither entry replaces the other: a log holding
  // both gives one conflict.
  const review::Log split = {decision("1", Action::Query, "ann"),
                             decision("2", Action::Confirmed, "bob")};
  Project mine = Project::create(nullptr, Package{}, version("r1", "t1", split), std::nullopt, "t1");
  mine.record(version("r2", "t2", split));  // only in mine: reported
  // record left current at 1. Setting it to 0 lets the merge below show that the index of the
  // first project is kept.
  mine.current = 0;

  // Merging a project with itself must not double its versions; r1 and r2 give one conflict each.
  const auto itself = merge(mine, mine);
  ASSERT_TRUE(itself.ok());
  EXPECT_EQ(run_ids(itself.value().project), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(itself.value().conflicts.size(), 2u);

  Project theirs = mine;
  // The first r3 is appended at index 2, r1 merges with the stored r1 although its log here is
  // empty, and the second r3 finds index 2.
  theirs.versions = {version("r3", "t9", split), version("r1", "t5", {}), version("r3", "t9", {})};
  theirs.saved_utc = "t9";
  const auto merged = merge(mine, theirs);
  ASSERT_TRUE(merged.ok());
  const Project& out = merged.value().project;
  // The second r3 merges into the r3 appended a moment before.
  EXPECT_EQ(run_ids(out), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(out.current, 0u);
  EXPECT_EQ(out.saved_utc, "t9");
  // t5 sorts after t1, so the version takes the time from theirs.
  EXPECT_EQ(out.versions[0].saved_utc, "t5");
  const auto& conflicts = merged.value().conflicts;
  ASSERT_EQ(conflicts.size(), 3u);
  EXPECT_EQ(conflicts[0].run_id, "r1");
  EXPECT_EQ(conflicts[1].run_id, "r3");  // merged into the appended r3, so its log is examined
  EXPECT_EQ(conflicts[2].run_id, "r2");

  std::string text;
  json::write_value(text, conflicts_value({conflicts[0]}));
  // rfind from position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(text.rfind(R"([{"conflict":{"change_id":null,"match_id":"m","states":[{"action":)", 0),
            0u);
  EXPECT_NE(text.find(R"(]},"run_id":"r1"}])"), std::string::npos);

  Project other_b = mine;
  // One project differs in the identifier of side B, the other has a side A that mine lacks;
  // either is enough to refuse.
  other_b.b.content_id = "c_other";
  Project with_a = mine;
  with_a.a = mine.b;
  for (const Project* second : {&other_b, &with_a}) {
    const auto refused = merge(mine, *second);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "damaged project file: the two projects were made from different files");
  }
}

}  // namespace
}  // namespace kavrin_library::project
