/*
 * Pins down the JSON forms in which decision entries and group names are read. Accepted forms are
 * compared by value, refused ones by a piece of the error text, so the rest of the wording may
 * change. One bad entry makes the whole list fail.
 */
#include <gtest/gtest.h>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_report/model/input.hpp"

namespace {

using namespace kavrin_report::model;

TEST(Decisions, ReadsTheFiveKeyEntries) {
  auto empty = read_decisions(" [ ] \n");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  // Shows the freedom allowed: change_id may be missing or null, keys may come in any order, and
  // an entry may be an array of the five values in field order. The version covers 0 to
  // 4294967295, the whole unsigned 32-bit range. Ids are not checked at this stage, so "any text"
  // is accepted.
  auto read = read_decisions(R"([
    {"match_id": "m_1", "report_version": 0, "action": "query", "note": ""},
    {"note": "ok", "change_id": null, "action": "confirmed", "report_version": 4294967295, "match_id": "any text"},
    {"match_id": "m_1", "change_id": "f_x", "report_version": 2, "action": "rematched", "note": "n"},
    ["m_2", null, 1, "deferred", "array form"]
  ])");
  ASSERT_TRUE(read.ok()) << read.error().display();
  ASSERT_EQ(read->size(), 4u);
  EXPECT_EQ((*read)[0], (Entry{"m_1", std::nullopt, 0, kavrin_model::contract::Action::Query, ""}));
  EXPECT_EQ((*read)[1].change_id, std::nullopt);
  EXPECT_EQ((*read)[1].report_version, 4294967295u);
  EXPECT_EQ((*read)[2].change_id, "f_x");
  EXPECT_EQ((*read)[3].note, "array form");
}

TEST(Decisions, RefusesTheWholeFileForOneBadEntry) {
  // Covers versions that are negative, one above the 32-bit maximum or fractional, then unknown,
  // repeated and missing keys, an action in the wrong case, an array with four values, data after
  // the list, and an object in place of the list.
  const std::pair<const char*, const char*> refused[] = {
      {R"([{"match_id": "m", "report_version": -1, "action": "query", "note": ""}])", ""},
      {R"([{"match_id": "m", "report_version": 4294967296, "action": "query", "note": ""}])", ""},
      {R"([{"match_id": "m", "report_version": 1.5, "action": "query", "note": ""}])", ""},
      {R"([{"match_id": "m", "report_version": 1, "action": "query", "note": "", "at_utc": "x"}])",
       "unknown field `at_utc`"},
      {R"([{"match_id": "m", "report_version": 1, "action": "query", "note": "", "reviewer": "x"}])",
       "unknown field `reviewer`"},
      {R"([{"match_id": "m", "report_version": 1, "action": "query", "action": "query", "note": ""}])",
       "duplicate field `action`"},
      {R"([{"match_id": "m", "report_version": 1, "action": "Confirmed", "note": ""}])", "unknown variant"},
      {R"([{"match_id": "m", "report_version": 1, "action": "query"}])", "missing field `note`"},
      {R"([["m", null, 1, "deferred"]])", ""},
      {R"([] [])", "trailing characters"},
      {R"({})", ""},
  };
  for (const auto& [text, contains] : refused) {
    auto read = read_decisions(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_NE(read.error().display().find(contains), std::string::npos)
        << text << ": " << read.error().display();
  }
  auto extra = read_decisions(R"([{"match_id": "m", "report_version": 1, "action": "query", "note": "", "at_utc": "x"}])");
  // The message for an unknown key must name the five known ones.
  for (const char* key : {"match_id", "change_id", "report_version", "action", "note"}) {
    EXPECT_NE(extra.error().message.find(key), std::string::npos) << key;
  }
}

TEST(Groups, ReadAsNamesOrOneKeyObjects) {
  using kavrin_model::json::from_text;
  EXPECT_EQ(*from_text<Group>(R"("review")"), Group::Review);
  // A group may also be written as an object with its name as the only key and null as the value.
  EXPECT_EQ(*from_text<Group>(R"({"review": null})"), Group::Review);
  // Names are lower case, the text shown to users is not a name, and an object with two keys is
  // ambiguous.
  for (const char* refused : {R"("Changed")", R"("to review")", R"({"new": null, "same": null})", "3"}) {
    EXPECT_FALSE(from_text<Group>(refused).ok()) << refused;
  }
  auto unknown = from_text<Group>(R"("Changed")");
  for (const char* name : {"unknown variant", "changed", "new", "removed", "review", "same"}) {
    EXPECT_NE(unknown.error().message.find(name), std::string::npos) << name;
  }
  // Writing always uses the plain string form.
  EXPECT_EQ(kavrin_model::json::to_text(Group::New), "\"new\"");
  EXPECT_EQ(group_of(kavrin_model::contract::Status::Equivalent), Group::Same);
  EXPECT_EQ(group_of(kavrin_model::contract::Status::Added), Group::New);
}

}  // namespace
