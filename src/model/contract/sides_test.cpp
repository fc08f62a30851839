/*
 * Checks the JSON forms of the per-file records, their enums and the counts by role. Accepted
 * input goes through `expect_reads_as` with the expected value and the text to be written back.
 * Refused input goes through `expect_refusals`, whose rows hold the input, the message of the text
 * reader with its position, and the message for the parsed value without one. The two readers can
 * name different faults for the same input, so both messages are spelled out. The buffered reading
 * of a side has its own table, because it accepts more than the ordinary one.
 */
#include "kavrin_model/contract/sides.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

TEST(Sides, RecordsReadObjectAndArrayForms) {
  const std::string entry = R"({"side":"b","file":"x.dxf","role":"bom"})";
  expect_reads_as(entry, FileRoleEntry{Side::B, "x.dxf", FileRole::Bom}, entry);
  // Members may come in any order and an enum may stand as a map from its name to null; writing
  // returns to the fixed member order and the plain string.
  expect_reads_as(R"({"role":{"bom":null},"file":"x.dxf","side":{ "b" : null }})",
                  FileRoleEntry{Side::B, "x.dxf", FileRole::Bom}, entry);
  // The array form gives the fields by position: side, file, unit. An empty file name is accepted.
  expect_reads_as(R"(["b","",{"inch":null}])", UnitOverride{Side::B, "", LengthUnit::Inch},
                  R"({"side":"b","file":"","unit":"inch"})");
  expect_reads_as(R"({"side":"a","file":"q\"\\\t.dxf","unit":"mm"})",
                  UnitOverride{Side::A, "q\"\\\t.dxf", LengthUnit::Mm},
                  R"({"side":"a","file":"q\"\\\t.dxf","unit":"mm"})");
}

TEST(Sides, EnumerationSpellingsAreExact) {
  const std::string sides = "expected `a` or `b`";
  // With two keys, the text reader stops at the comma in column 10, where it expects the closing
  // brace, while the parsed value is refused for its number of keys. A bare 0 also differs: only
  // the parsed value gets a message that names the type found.
  expect_refusals<Side>({
      {R"("A")", "unknown variant `A`, " + sides + " at line 1 column 3",
       "unknown variant `A`, " + sides},
      {R"(" a")", "unknown variant ` a`, " + sides + " at line 1 column 4",
       "unknown variant ` a`, " + sides},
      {"0", "expected value at line 1 column 1",
       "invalid type: integer `0`, expected string or map"},
      {R"({"a":{}})", "invalid type: map, expected unit at line 1 column 5",
       "invalid type: map, expected unit"},
      {"{}", "invalid value: map, expected map with a single key at line 1 column 2",
       "invalid value: map, expected map with a single key"},
      {R"({"a":null,"b":null})", "expected value at line 1 column 10",
       "invalid value: map, expected map with a single key"},
  });
  expect_refusals<FileRole>({
      {R"("part-drawing")",
       "unknown variant `part-drawing`, expected one of `part_drawing`, `bom`, `drawing_pdf`, "
       "`model_step`, `other` at line 1 column 14",
       "unknown variant `part-drawing`, expected one of `part_drawing`, `bom`, `drawing_pdf`, "
       "`model_step`, `other`"},
  });
  // Names are case-sensitive in both forms, and an unknown name used as a map key is reported at
  // the closing quote of that key.
  expect_refusals<LengthUnit>({
      {R"("MM")", "unknown variant `MM`, expected `mm` or `inch` at line 1 column 4",
       "unknown variant `MM`, expected `mm` or `inch`"},
      {R"({"Inch":null})", "unknown variant `Inch`, expected `mm` or `inch` at line 1 column 7",
       "unknown variant `Inch`, expected `mm` or `inch`"},
  });
}

TEST(Sides, RecordRefusals) {
  // When several fields are missing, the first in declared order is named: `{"unit":"mm"}` lacks
  // both `side` and `file`, and the message says `side`. An unknown field is reported at its key,
  // here column 41, before its value is read.
  expect_refusals<UnitOverride>({
      {R"(["b","x.dxf"])",
       "invalid length 2, expected struct UnitOverride with 3 elements at line 1 column 13",
       "invalid length 2, expected struct UnitOverride with 3 elements"},
      {R"({"side":"a","file":"x","unit":"mm","note":1})",
       "unknown field `note`, expected one of `side`, `file`, `unit` at line 1 column 41",
       "unknown field `note`, expected one of `side`, `file`, `unit`"},
      {R"({"unit":"mm"})", "missing field `side` at line 1 column 13", "missing field `side`"},
      {R"({"side":"a","file":7})",
       "invalid type: integer `7`, expected a string at line 1 column 20",
       "invalid type: integer `7`, expected a string"},
  });
  // A surplus array element is met by the text reader as trailing characters at column 16, whereas
  // the parsed array already has a known length of 4.
  expect_refusals<FileRoleEntry>({
      {R"(["a","x","bom",1])", "trailing characters at line 1 column 16",
       "invalid length 4, expected fewer elements in array"},
      {R"("x")", R"(invalid type: string "x", expected struct FileRoleEntry at line 1 column 3)",
       R"(invalid type: string "x", expected struct FileRoleEntry)"},
      {R"({"side":"a","role":"bom"})", "missing field `file` at line 1 column 25",
       "missing field `file`"},
  });
  EXPECT_EQ(testing::text_error<std::vector<FileRoleEntry>>("null"),
            "invalid type: null, expected a sequence at line 1 column 4");
}

// An empty map passes for null as the content here, so `{"b":{}}` reads as `b`, although the
// ordinary readers refuse `{"a":{}}`. A map with members is still refused. The name is checked
// before the content: `{"c":1}` complains about `c`, not about the 1.
TEST(Sides, BufferedSide) {
  struct Case {
    std::string value, outcome;
  } cases[] = {
      {R"("a")", "a"},
      {R"("b")", "b"},
      {R"({"a":null})", "a"},
      {R"({"b":{}})", "b"},
      {R"("B")", "unknown variant `B`, expected `a` or `b`"},
      {R"({"c":1})", "unknown variant `c`, expected `a` or `b`"},
      {R"({"a":1})", "invalid type: integer `1`, expected unit"},
      {R"({"a":{"x":null}})", "invalid type: map, expected unit"},
      {R"({"a":[]})", "invalid type: sequence, expected unit"},
      {R"({"a":false})", "invalid type: boolean `false`, expected unit"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"a":null,"b":null})", "invalid value: map, expected map with a single key"},
      {"0", "invalid type: integer `0`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
  };
  for (const Case& c : cases) {
    auto side = side_from_buffered(json::parse(c.value).value());
    // Success and failure are both reduced to one string, the name or the message, so a single
    // column of the table covers both.
    const std::string outcome =
        side.ok() ? std::string(json::Codec<Side>::name(*side)) : side.error().display();
    EXPECT_EQ(outcome, c.outcome) << c.value;
  }
}

TEST(Sides, RoleCountsKeepTheLastCountInRoleOrder) {
  // The repeated `other` keeps its last count, 3 rather than 2, and `part_drawing` moves to the
  // front because the map is ordered by role, not by arrival.
  auto counts = json::from_text<RoleCounts>(R"({"other":2,"part_drawing":5,"other":3})");
  ASSERT_TRUE(counts.ok());
  EXPECT_EQ(*counts, (RoleCounts{{FileRole::PartDrawing, 5}, {FileRole::Other, 3}}));
  EXPECT_EQ(json::to_text(*counts), R"({"part_drawing":5,"other":3})");
  const RoleCounts all{{FileRole::PartDrawing, 1},
                       {FileRole::Bom, 2},
                       {FileRole::DrawingPdf, 3},
                       {FileRole::ModelStep, 4},
                       {FileRole::Other, 5}};
  std::string sorted;
  json::write_value(sorted, json::to_value(all));
  // A value tree orders its keys by their text, so `bom` leads and `part_drawing` comes last,
  // unlike the role order that `to_text` writes.
  EXPECT_EQ(sorted, R"({"bom":2,"drawing_pdf":3,"model_step":4,"other":5,"part_drawing":1})");
  EXPECT_EQ(json::to_text(RoleCounts{}), "{}");
  EXPECT_EQ(testing::text_error<RoleCounts>(R"({"bom":1,"boms":2})"),
            "unknown variant `boms`, expected one of `part_drawing`, `bom`, `drawing_pdf`, "
            "`model_step`, `other` at line 1 column 15");
  // Counts are unsigned 64-bit, so a negative number is an invalid value rather than an invalid
  // type.
  EXPECT_EQ(testing::text_error<RoleCounts>(R"({"bom":-1})"),
            "invalid value: integer `-1`, expected u64 at line 1 column 9");
  // Column 0 means the wrong type was noticed before a single character was consumed.
  EXPECT_EQ(testing::text_error<RoleCounts>("[]"),
            "invalid type: sequence, expected a map at line 1 column 0");
}

}  // namespace
}  // namespace kavrin_model::contract
