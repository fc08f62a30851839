/*
 * Checks which notes count as harmless, and how an Answer is read from small JSON texts written in
 * the tests. The JSON cases cover fields that are absent, an array of the wrong length, and group
 * lists that do or do not form pairs. A group list that breaks the pattern has to leave the rest
 * of the answer readable, so those cases expect success with no groups, while broken JSON inside
 * the list must fail the whole read.
 */
#include "kavrin_io_dwg/answer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kavrin_io_dwg {
namespace {

TEST(DwgAnswer, HarmlessNotes) {
  struct Case {
    std::string_view type;
    std::string_view message;
    bool harmless;
  };
  // Near misses stand next to the accepted forms: a changed ending, a small first letter, a dot
  // added or dropped, or a different type. Each of them must turn the result to false.
  const Case cases[] = {
      {"Warning",
       "Unlisted object with DXF name ACDBX has been read as an UnknownNonGraphicalObject", true},
      {"Warning", "Unlisted object with DXF name ACDBX has been read as an UnknownEntity", true},
      {"Warning", "Unlisted object with DXF name ACDBX has been read as an Unknown", false},
      {"Warning", "Entry not found [1F] for dictionary [1A]", true},
      {"Warning", "Entry not found [1F]", false},
      {"Warning", "entry not found [1F] for dictionary [1A]", false},
      {"Warning", "Class AcDbX does not implement IDxfClassDefined", true},
      {"Warning", "Reactor with handle 1A not found", true},
      {"Warning", "Reactor with handle 1A not found.", false},
      {"Warning", "XRecord with handle 2B not found.", true},
      {"Warning", "XRecord with handle 2B not found", false},
      {"Warning", "Entity in SortEntitiesTable 3C not found in the model", true},
      {"Error", "Reactor with handle 1A not found", false},
      {"warning", "Reactor with handle 1A not found", false},
  };
  for (const Case& c : cases) {
    const Note note{std::string(c.type), std::string(c.message), 1};
    EXPECT_EQ(note.leaves_content_alone(), c.harmless) << c.type << ": " << c.message;
  }
}

// The object holds just the five fields that may not be left out: format, reader, magic, status
// and remarks.
TEST(DwgAnswer, FieldsLeftOut) {
  const auto answer = Answer::from_json(
      R"({"format": "f", "reader": "r", "magic": "m", "status": "s", "remarks": 7})");
  ASSERT_TRUE(answer.ok()) << answer.error().display();
  EXPECT_FALSE(answer->error || answer->version || answer->entities);
  EXPECT_TRUE(answer->kinds.empty() && answer->notes.empty());
  // Left-out groups read as an empty list, not as the missing value that stands for "not pairs".
  EXPECT_EQ(answer->groups, Groups{});
  EXPECT_EQ(answer->remarks, 7u);
  // The array form has no such leeway.
  EXPECT_FALSE(Answer::from_json(R"(["f", "r", "m", "s", null, null, null, {}, [], []])").ok());
  // Twelve values, one more than the form allows; the check before it has ten and lacks the last,
  // remarks.
  EXPECT_FALSE(
      Answer::from_json(R"(["f", "r", "m", "s", null, null, null, {}, [], [], 7, 8])").ok());
}

TEST(DwgAnswer, GroupsTakenInPairs) {
  struct Case {
    std::string_view groups;
    std::optional<Groups> pairs;  // none: not pairs
  };
  // Both ends of the 32-bit range are accepted. -0 passes as code 0, but -0.0 and 1E1 fail because
  // of how they are written, though their values are whole numbers. In the last case the good pair
  // 0, "EOF" does not repair the list after `true` has broken it.
  const Case cases[] = {
      {"[]", Groups{}},
      {R"([0, "SECTION", -2147483648, "a", 2147483647, "b"])",
       Groups{{0, "SECTION"}, {INT32_MIN, "a"}, {INT32_MAX, "b"}}},
      {R"([0, "SECTION", 2])", std::nullopt},
      {R"([-0, "a"])", Groups{{0, "a"}}},
      {R"([-0.0, "a"])", std::nullopt},
      {R"([1E1, "a"])", std::nullopt},
      {R"([10, null])", std::nullopt},
      {R"([[10], "a"])", std::nullopt},
      {R"(["a", 10])", std::nullopt},
      {R"([true, "a", 0, "EOF"])", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string text = R"({"format": "f", "reader": "r", "magic": "m", "status": "s",
                                 "remarks": 0, "groups": )" +
                             std::string(c.groups) + "}";
    const auto answer = Answer::from_json(text);
    // The read has to succeed even where no pairs are expected; fatal, since the next line looks
    // into the answer.
    ASSERT_TRUE(answer.ok()) << c.groups << ": " << answer.error().display();
    EXPECT_EQ(answer->groups, c.pairs) << c.groups;
  }
  // Elements after the first that breaks the pattern are still read as JSON.
  EXPECT_FALSE(Answer::from_json(R"({"format": "f", "reader": "r", "magic": "m", "status": "s",
                                     "remarks": 0, "groups": [0, 1, nul]})")
                   .ok());
}

}  // namespace
}  // namespace kavrin_io_dwg
