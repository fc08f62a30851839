/*
 * Fixes the JSON form of tolerance profiles and of the allowed transforms. Both are read from
 * objects in any member order or from arrays by position, and are written as objects in one fixed
 * order. The reading tests also show what is left unjudged, such as an empty id or the relation
 * between two tolerances. The refusal tests hold the exact wording for missing members, wrong
 * types, wrong lengths and unknown names.
 */
#include "kavrin_model/contract/tolerance.hpp"

#include <limits>

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

TEST(ToleranceProfile, ReadsAndWritesNumberForms) {
  const std::string demo = R"({"id":"demo","compare_abs_mm":0.001,"notice_abs_mm":0.01})";
  expect_reads_as(demo, ToleranceProfile{"demo", 0.001, 0.01}, demo);
  // 1e-3 and 0.001 are the same double, so the spelling of the input is not kept in the output.
  expect_reads_as(R"(["demo",1e-3,0.01])", ToleranceProfile{"demo", 0.001, 0.01}, demo);
  // Whole numbers are accepted for the tolerances and written back with ".0", so 2 becomes 2.0.
  expect_reads_as(R"({"notice_abs_mm":2,"compare_abs_mm":1,"id":""})", ToleranceProfile{"", 1, 2},
                  R"({"id":"","compare_abs_mm":1.0,"notice_abs_mm":2.0})");
  // A compare tolerance above the notice tolerance is read as it stands; no order between the two
  // is enforced here.
  expect_reads_as(R"({"id":"x","compare_abs_mm":0.5,"notice_abs_mm":0.1})",
                  ToleranceProfile{"x", 0.5, 0.1},
                  R"({"id":"x","compare_abs_mm":0.5,"notice_abs_mm":0.1})");
  // JSON has no NaN, so it is written as null. Such a text can't be read back, because the
  // refusals below include a null tolerance.
  EXPECT_EQ(json::to_text(ToleranceProfile{"n", std::numeric_limits<double>::quiet_NaN(), 0}),
            R"({"id":"n","compare_abs_mm":null,"notice_abs_mm":0.0})");
}

TEST(ToleranceProfile, Refusals) {
  // The tolerances have no default: when both are missing, the first in member order is named.
  // Numbers in quotes and null are not accepted as numbers, and names are matched by exact case,
  // so "Compare_abs_mm" is unknown.
  expect_refusals<ToleranceProfile>({
      {R"({"id":"demo","compare_abs_mm":0.001})",
       "missing field `notice_abs_mm` at line 1 column 36", "missing field `notice_abs_mm`"},
      {R"({"id":"demo"})", "missing field `compare_abs_mm` at line 1 column 13",
       "missing field `compare_abs_mm`"},
      {R"({"id":"d","compare_abs_mm":"0.01"})",
       R"(invalid type: string "0.01", expected f64 at line 1 column 33)",
       R"(invalid type: string "0.01", expected f64)"},
      {R"({"id":"d","compare_abs_mm":null})",
       "invalid type: null, expected f64 at line 1 column 31", "invalid type: null, expected f64"},
      {R"(["demo",0.001])",
       "invalid length 2, expected struct ToleranceProfile with 3 elements at line 1 column 14",
       "invalid length 2, expected struct ToleranceProfile with 3 elements"},
      {R"({"Compare_abs_mm":1})",
       "unknown field `Compare_abs_mm`, expected one of `id`, `compare_abs_mm`, `notice_abs_mm` at "
       "line 1 column 17",
       "unknown field `Compare_abs_mm`, expected one of `id`, `compare_abs_mm`, `notice_abs_mm`"},
      {"true", "invalid type: boolean `true`, expected struct ToleranceProfile at line 1 column 4",
       "invalid type: boolean `true`, expected struct ToleranceProfile"},
  });
}

TEST(Transforms, ReadsPolicyForms) {
  // Input and expected output are the same text, so this also fixes the member order: rotation,
  // translation, mirror, scale.
  const std::string usual =
      R"({"rotation":true,"translation":true,"mirror":"report","scale":"forbid"})";
  expect_reads_as(usual, Transforms{true, true, MirrorPolicy::Report, ScalePolicy::Forbid}, usual);
  // A policy may also be an object with the variant's name as key and null as value. It reads the
  // same as the plain string, and blanks inside it don't matter; the output uses the string.
  expect_reads_as(
      R"({"scale":{"forbid":null},"mirror":{ "forbid" : null },"translation":false,"rotation":true})",
      Transforms{true, false, MirrorPolicy::Forbid, ScalePolicy::Forbid},
      R"({"rotation":true,"translation":false,"mirror":"forbid","scale":"forbid"})");
  // The two flags differ here, so a swap of the first two positions would be noticed.
  expect_reads_as(R"([false,true,"forbid","forbid"])",
                  Transforms{false, true, MirrorPolicy::Forbid, ScalePolicy::Forbid},
                  R"({"rotation":false,"translation":true,"mirror":"forbid","scale":"forbid"})");
}

TEST(Transforms, Refusals) {
  // The policies take different sets of names: "report" is valid for mirror but refused for scale,
  // which knows only "forbid". In the object form the value must be null, so {"forbid":true} is
  // refused too. The flags accept neither 1 nor "true", and an array of three is not filled up
  // with a default scale.
  expect_refusals<Transforms>({
      {R"({"rotation":true,"translation":true,"mirror":"report"})",
       "missing field `scale` at line 1 column 54", "missing field `scale`"},
      {R"({"rotation":1})", "invalid type: integer `1`, expected a boolean at line 1 column 13",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"rotation":"true"})",
       R"(invalid type: string "true", expected a boolean at line 1 column 18)",
       R"(invalid type: string "true", expected a boolean)"},
      {R"({"mirror":"Report"})",
       "unknown variant `Report`, expected `report` or `forbid` at line 1 column 18",
       "unknown variant `Report`, expected `report` or `forbid`"},
      {R"({"mirror":{"forbid":true}})",
       "invalid type: boolean `true`, expected unit at line 1 column 24",
       "invalid type: boolean `true`, expected unit"},
      {R"({"scale":"report"})", "unknown variant `report`, expected `forbid` at line 1 column 17",
       "unknown variant `report`, expected `forbid`"},
      {R"([true,true,"report"])",
       "invalid length 3, expected struct Transforms with 4 elements at line 1 column 20",
       "invalid length 3, expected struct Transforms with 4 elements"},
      {"5", "invalid type: integer `5`, expected struct Transforms at line 1 column 1",
       "invalid type: integer `5`, expected struct Transforms"},
  });
}

}  // namespace
}  // namespace kavrin_model::contract
