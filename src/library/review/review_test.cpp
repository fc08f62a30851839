/*
 * Tests which decisions count as heads, when heads conflict, how logs merge, and which JSON forms
 * are read and written. Small logs are built with entry, and ids reduces a list of entries to
 * their ids so that membership and order are checked in one comparison.
 */
#include "kavrin_library/review.hpp"

#include <gtest/gtest.h>

#include "kavrin_model/json/value.hpp"

namespace kavrin_library::review {
namespace {

// The report version is fixed at 1 and the note is empty; a test that needs another note sets it
// afterwards.
Entry entry(std::string id, std::string match, std::optional<std::string> change, Action action,
            std::string reviewer, std::string at, std::vector<std::string> after = {}) {
  return Entry{std::move(id), std::move(match), std::move(change), 1, action, "",
               std::move(reviewer), std::move(at), std::move(after)};
}

std::vector<std::string> ids(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.id);
  return out;
}

TEST(Review, HeadsFollowOnlyTheirOwnGroupsAfterLists) {
  // Entry 3 replaces itself and so is no head. Entry 4 names 1 but belongs to change_id c, so 1
  // still stands in the group without one; the id that matches no entry is ignored.
  const Log log = {
      entry("1", "m", std::nullopt, Action::Confirmed, "zoe", "t1"),
      entry("2", "m", std::nullopt, Action::Query, "ann", "t2"),
      entry("3", "m", std::nullopt, Action::Query, "bob", "t3", {"3"}),  // names itself
      entry("4", "m", "c", Action::Deferred, "ann", "t4", {"1", "nowhere"}),  // other group
  };
  std::vector<std::string> found;
  for (const Entry* e : heads(log, "m", std::nullopt)) found.push_back(e->id);
  EXPECT_EQ(found, (std::vector<std::string>{"2", "1"}));  // reviewer order
  EXPECT_EQ(heads(log, "m", "c").size(), 1u);
  EXPECT_TRUE(heads(log, "x", std::nullopt).empty());
}

TEST(Review, ConflictsCompareOnlyTheActionOfTheHeads) {
  // Reviewer, time and note differ from the other entry but the action is equal, which is no
  // conflict.
  Entry same_action = entry("2", "m", std::nullopt, Action::Confirmed, "bob", "t2");
  same_action.note = "other words";
  const Log agree = {entry("1", "m", std::nullopt, Action::Confirmed, "ann", "t1"), same_action};
  EXPECT_TRUE(conflicts(agree).empty());

  // In both groups bob's entry comes first in the log and has the earlier time, yet ann's must
  // lead the states because heads are sorted by reviewer.
  const Log disagree = {
      entry("3", "m", "c", Action::Query, "bob", "t1"),
      entry("1", "m", "c", Action::Confirmed, "ann", "t2"),
      entry("2", "m", std::nullopt, Action::Query, "bob", "t1"),
      entry("0", "m", std::nullopt, Action::Deferred, "ann", "t3"),
  };
  const auto found = conflicts(disagree);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].change_id, std::nullopt);  // the position before its findings
  EXPECT_EQ(ids(found[0].states), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(found[1].change_id, "c");
  EXPECT_EQ(ids(found[1].states), (std::vector<std::string>{"1", "3"}));

  // A later decision replacing both heads settles it; a group where every entry is replaced
  // has no heads at all.
  Log settled = disagree;
  // Only the group of c is settled. The group without change_id still disagrees, which leaves one
  // conflict.
  settled.push_back(entry("4", "m", "c", Action::Query, "cy", "t5", {"1", "3"}));
  ASSERT_EQ(conflicts(settled).size(), 1u);
  // a and b name each other, so both are replaced and their different actions are not compared.
  const Log circular = {entry("a", "m", std::nullopt, Action::Query, "x", "t", {"b"}),
                        entry("b", "m", std::nullopt, Action::Deferred, "y", "t", {"a"})};
  EXPECT_TRUE(conflicts(circular).empty());
  EXPECT_TRUE(heads(circular, "m", std::nullopt).empty());
}

TEST(Review, MergeKeepsTheLastEntryOfEachIdInLogOrder) {
  EXPECT_TRUE(merge({}, {}).log.empty());
  EXPECT_TRUE(merge({}, {}).conflicts.empty());

  const Log mine = {entry("b", "m", std::nullopt, Action::Query, "bob", "t2"),
                    entry("a", "m", std::nullopt, Action::Confirmed, "ann", "t2"),
                    entry("c", "n", std::nullopt, Action::Confirmed, "ann", "t1")};
  const Merged itself = merge(mine, mine);
  // Time decides first, then the reviewer: c at t1 leads, and at t2 ann's a precedes bob's b.
  EXPECT_EQ(ids(itself.log), (std::vector<std::string>{"c", "a", "b"}));
  // mine is not in log order, but conflicts sorts groups and heads itself, so the result is equal.
  EXPECT_EQ(itself.conflicts, conflicts(mine));
  // Match m has two heads with different actions, while n has a single entry.
  EXPECT_EQ(itself.conflicts.size(), 1u);

  // The second log's entry replaces the first's without a conflict of its own.
  const Log theirs = {entry("b", "m", std::nullopt, Action::Confirmed, "bob", "t2")};
  const Merged joined = merge(mine, theirs);
  EXPECT_EQ(joined.log.size(), 3u);
  EXPECT_EQ(joined.log[2].action, Action::Confirmed);
  EXPECT_TRUE(joined.conflicts.empty());
}

TEST(Review, ReadsBothFormsAndWritesNineKeys) {
  // The first entry is an object without change_id, which reads as absent; the second is an array
  // giving the nine fields by position. 4294967295 is the largest unsigned 32-bit value and must
  // be accepted.
  const auto log = read(
      R"([{"id":"1","match_id":"m","report_version":1,"action":"query","note":"",)"
      R"("reviewer":"r","at_utc":"t","after":[]},)"
      R"(["2","m","c",4294967295,"rematched","n","r","t",["1"]]])");
  ASSERT_TRUE(log.ok()) << log.error().message;
  ASSERT_EQ(log.value().size(), 2u);
  EXPECT_EQ(log.value()[0].change_id, std::nullopt);
  EXPECT_EQ(log.value()[1].after, (std::vector<std::string>{"1"}));
  // Both entries come out as objects with the same key order, whichever form they were read from.
  EXPECT_EQ(write(log.value()),
            R"([{"id":"1","match_id":"m","change_id":null,"report_version":1,"action":"query",)"
            R"("note":"","reviewer":"r","at_utc":"t","after":[]},)"
            R"({"id":"2","match_id":"m","change_id":"c","report_version":4294967295,)"
            R"("action":"rematched","note":"n","reviewer":"r","at_utc":"t","after":["1"]}])");

  // A text that must be refused and a part of the expected error. An empty message is found in any
  // error, so such a case checks the refusal alone.
  struct Case {
    const char* text;
    const char* message;
  };
  // Covers a missing, an unknown and a repeated field, arrays of eight and ten elements, a number
  // one past the 32-bit range, an unknown action, and an object in place of the list.
  const Case cases[] = {
      {R"([{"id":"1","match_id":"m","report_version":1,"action":"query","reviewer":"r",)"
       R"("at_utc":"t","after":[]}])",
       "missing field `note`"},
      {R"([{"id":"1","x":1}])",
       "unknown field `x`, expected one of `id`, `match_id`, `change_id`, `report_version`, "
       "`action`, `note`, `reviewer`, `at_utc`, `after`"},
      {R"([["2","m",null,1,"query","n","r","t"]])", "struct Entry with 9 elements"},
      {R"([["2","m",null,1,"query","n","r","t",[],1]])", ""},
      {R"([{"id":"1","id":"2"}])", "duplicate field `id`"},
      {R"([["2","m",null,4294967296,"query","n","r","t",[]]])", ""},
      {R"([["2","m",null,1,"maybe","n","r","t",[]]])", "unknown variant `maybe`"},
      {R"({})", ""},
  };
  for (const Case& c : cases) {
    const auto refused = read(c.text);
    ASSERT_FALSE(refused.ok()) << c.text;
    EXPECT_NE(refused.error().message.find(c.message), std::string::npos)
        << c.text << " gave " << refused.error().message;
  }
}

TEST(Review, ConflictValueHasSortedKeys) {
  const Conflict conflict{"m", std::nullopt,
                          {entry("1", "m", std::nullopt, Action::Query, "r", "t")}};
  std::string text;
  kavrin_model::json::write_value(text, to_value(conflict));
  // Keys are sorted by name at both levels, so each state starts with action, whereas write starts
  // an entry with id.
  EXPECT_EQ(text,
            R"({"change_id":null,"match_id":"m","states":[{"action":"query","after":[],)"
            R"("at_utc":"t","change_id":null,"id":"1","match_id":"m","note":"",)"
            R"("report_version":1,"reviewer":"r"}]})");
}

}  // namespace
}  // namespace kavrin_library::review
