/*
 * Checks how run specifications are read, written, refused and turned into run ids. Two JSON
 * fixtures, one sparse and one filled, are spelled exactly as the writer spells them, so they
 * serve as input and as expected output. The other documents are mostly made by swapping a snippet
 * in a fixture, and the resulting error text, id or written text is compared. The error cases
 * follow the stages of reading: schema version and syntax, then the members of the record, then
 * the value rules.
 */
#include "kavrin_model/contract/run_spec.hpp"

#include <gtest/gtest.h>

#include "record_test_support.hpp"

#include <string>

#include "kavrin_model/run_id.hpp"

namespace kavrin_model::contract {
namespace {

using testing::replaced;

// The base for most error cases: its lists are empty and its optional members null, so a case adds
// just the part it wants to break. Both tolerances are above zero, because they are checked first
// and would otherwise hide every later rule.
const std::string kCanonical =
    R"({"schema_version":1,"engine_version":"0.1.0","profile_version":"1.0.0","baseline":null,)"
    R"("candidate":{"label":"single","kind":"zip","content_id":"c_aaaaaaaaaaaaaaaaaaaaaaaaaa"},)"
    R"("file_roles":[],"unit_overrides":[],"manual_matches":[],"tables":[],)"
    R"("tolerance_profile":{"id":"demo","compare_abs_mm":0.001,"notice_abs_mm":0.01},)"
    R"("transforms":{"rotation":true,"translation":true,"mirror":"report","scale":"forbid"},)"
    R"("cost_profile":null,"baseline_cost_profile":null,"capability_manifest":{"format.dxf.read":true}})";

// A specification with something in every list, two cost profiles and two capabilities.
const std::string kRich =
    R"({"schema_version":1,"engine_version":"0.1.0","profile_version":"1.0.0",)"
    R"("baseline":{"label":"offer","kind":"folder","content_id":"c_bbbbbbbbbbbbbbbbbbbbbbbbbb"},)"
    R"("candidate":{"label":"order","kind":"zip","content_id":"c_aaaaaaaaaaaaaaaaaaaaaaaaaa"},)"
    R"("file_roles":[{"side":"a","file":"x.csv","role":"bom"},{"side":"b","file":"y.pdf","role":"other"}],)"
    R"("unit_overrides":[{"side":"b","file":"p\"\\\t\u001fé.dxf","unit":"inch"}],)"
    R"("manual_matches":[{"a":"1.dxf","b":"2.dxf"},{"a":"","b":null}],)"
    R"("tables":[{"side":"a","file":"bom.xlsx","sheet":null,"header_row":2,"decimal":"comma",)"
    R"("columns":[{"field":"quantity","column":"C"},{"field":"key","column":"AB"}],"sum_duplicates":true}],)"
    R"("tolerance_profile":{"id":"demo","compare_abs_mm":0.01,"notice_abs_mm":90.0},)"
    R"("transforms":{"rotation":true,"translation":false,"mirror":"forbid","scale":"forbid"},)"
    R"("cost_profile":{"id":"p","currency":"EUR","machine_per_hour":90.0,"setup":null,"surcharge_per_piece":-0.0,)"
    R"("materials":[{"name":"S235","density_kg_m3":7850.0,"price_per_kg":1.5},{"name":"AlMg3","density_kg_m3":null,"price_per_kg":null}],)"
    R"("cutting":[{"material":"S235","thickness_mm":2.0,"feed_mm_min":3000.0,"pierce_s":0.0},)"
    R"({"material":"S235","thickness_mm":3.0,"feed_mm_min":2500.0,"pierce_s":0.5}]},)"
    R"("baseline_cost_profile":{"id":"q","currency":"USD","machine_per_hour":null,"setup":null,)"
    R"("surcharge_per_piece":null,"materials":[],"cutting":[]},)"
    R"("capability_manifest":{"format.dwg.read":true,"format.dxf.read":false}})";

// Gives the word ok on success, so accepted and refused documents fit in the same case table.
std::string error_of(std::string_view text) {
  auto spec = RunSpec::from_json(text);
  return spec.ok() ? "ok" : spec.error().display();
}

// A refused document gives text that starts with error:, which can never pass for an id and shows
// the reason when an assertion fails.
std::string id_of(std::string_view text) {
  auto spec = RunSpec::from_json(text);
  if (!spec.ok()) return "error: " + spec.error().display();
  return run_id(*spec);
}

// Comparing text is stricter than comparing records: it also fixes member order, escapes and
// number spelling, such as the -0.0 surcharge and the é that stays unescaped in the filled
// fixture.
TEST(RunSpec, WritesBackByteForByte) {
  for (const std::string& text : {kCanonical, kRich}) {
    auto spec = RunSpec::from_json(text);
    ASSERT_TRUE(spec.ok()) << spec.error().display();
    EXPECT_EQ(json::to_text(*spec), text);
  }
  auto spec = RunSpec::from_json(kCanonical);
  EXPECT_FALSE(spec->baseline);
  EXPECT_EQ(spec->tolerance_profile.notice_abs_mm, 0.01);
}

// Cuts baseline and both cost profiles out of the text, each with its trailing comma so that the
// JSON stays valid. The record must equal the one read from explicit nulls.
TEST(RunSpec, AbsentOptionalsReadLikeNull) {
  std::string text = replaced(kCanonical, R"("baseline":null,)", "");
  text = replaced(text, R"("cost_profile":null,"baseline_cost_profile":null,)", "");
  auto spec = RunSpec::from_json(text);
  ASSERT_TRUE(spec.ok()) << spec.error().display();
  EXPECT_EQ(*spec, *RunSpec::from_json(kCanonical));
}

// Reads from a generic value instead of from text. This does not go through RunSpec::from_json,
// where the version stage and the value rules are applied, so it tests the record reading alone.
TEST(RunSpec, ReadsTheDefaultFromAParsedValue) {
  auto spec = json::from_value<RunSpec>(*json::parse(kRich));
  ASSERT_TRUE(spec.ok()) << spec.error().display();
  EXPECT_EQ(json::to_text(*spec), kRich);
}

// The id must follow from the content of the record. Each spelling variant is therefore expected
// to give the same id as the filled fixture, and each real change a different one.
TEST(RunId, DependsOnTheSpecificationNotOnItsSpelling) {
  const std::string id = id_of(kRich);
  ASSERT_EQ(id.substr(0, 2), "r_");
  EXPECT_TRUE(ids::is_id(id, 'r'));
  // Spelling of numbers, key order and white space do not count.
  EXPECT_EQ(id_of(replaced(kRich, R"("compare_abs_mm":0.01)", R"("compare_abs_mm":1e-2)")), id);
  // An integer spelling of a decimal member is the same number: 90 and 90.0 may not give different
  // ids.
  EXPECT_EQ(id_of(replaced(kRich, R"("notice_abs_mm":90.0)", R"("notice_abs_mm":90)")), id);
  // Swaps the first two members and adds spaces and a line break, none of which survives reading
  // into the record.
  EXPECT_EQ(id_of(replaced(kRich, R"({"schema_version":1,"engine_version":"0.1.0",)",
                           "{ \"engine_version\" : \"0.1.0\",\n \"schema_version\": 1 ,")),
            id);
  // The manifest is a map from names to flags, so the order of its keys carries no meaning, unlike
  // the order of rows in a list.
  EXPECT_EQ(id_of(replaced(kRich, R"({"format.dwg.read":true,"format.dxf.read":false})",
                           R"({"format.dxf.read":false,"format.dwg.read":true})")),
            id);
  // Order of list rows and every value do.
  const std::string reordered_roles = replaced(
      kRich, R"([{"side":"a","file":"x.csv","role":"bom"},{"side":"b","file":"y.pdf","role":"other"}])",
      R"([{"side":"b","file":"y.pdf","role":"other"},{"side":"a","file":"x.csv","role":"bom"}])");
  // The assignments stay the same and only their order changes, yet this counts as another
  // specification.
  const std::string reordered_columns =
      replaced(kRich, R"([{"field":"quantity","column":"C"},{"field":"key","column":"AB"}])",
               R"([{"field":"key","column":"AB"},{"field":"quantity","column":"C"}])");
  const std::string reordered_materials = replaced(
      kRich,
      R"([{"name":"S235","density_kg_m3":7850.0,"price_per_kg":1.5},{"name":"AlMg3","density_kg_m3":null,"price_per_kg":null}])",
      R"([{"name":"AlMg3","density_kg_m3":null,"price_per_kg":null},{"name":"S235","density_kg_m3":7850.0,"price_per_kg":1.5}])");
  // One changed word is enough for a new id, even though no list or number differs.
  const std::string mirror_report =
      replaced(kRich, R"("mirror":"forbid")", R"("mirror":"report")");
  // A null baseline is still a valid specification, so this variant gets a proper id of its own.
  const std::string with_baseline_absent = replaced(
      kRich, R"({"label":"offer","kind":"folder","content_id":"c_bbbbbbbbbbbbbbbbbbbbbbbbbb"})",
      "null");
  // The variants are compared with the base id only, not with one another.
  for (const std::string& other :
       {reordered_roles, reordered_columns, reordered_materials, mirror_report,
        with_baseline_absent}) {
    const std::string other_id = id_of(other);
    // Has to come before the inequality: the error text of a refused variant would differ from the
    // id as well, and the test would pass for the wrong reason.
    EXPECT_TRUE(ids::is_id(other_id, 'r')) << other_id;
    EXPECT_NE(other_id, id) << other;
  }
}

// The version must be the integer 1. The spellings 1.0 and 1e0 are refused although they are equal
// in value, and the message shows both as 1.0. Text that is no object, or has no such member,
// counts as missing the version.
TEST(RunSpec, SchemaVersionComesFirst) {
  // With the version given twice, the last one counts in the first stage: 2 then 1 gets past it,
  // and the record reading then refuses the 2 at column 19. With 1 twice, the second key is
  // reported as a duplicate where it ends, at column 36. Member names are case sensitive, so
  // Schema_version is unknown. Nesting is limited: the 128th bracket is refused before the object
  // behind it is reached.
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "invalid document: EOF while parsing a value at line 1 column 0"},
      {"[]", "invalid document: schema_version is missing"},
      {"[1]", "invalid document: schema_version is missing"},
      {"{}", "invalid document: schema_version is missing"},
      {"5", "invalid document: schema_version is missing"},
      {R"({"schema_version":2})", "schema version 2, supported 1"},
      {R"({"schema_version":1.0})", "schema version 1.0, supported 1"},
      {R"({"schema_version":1e0})", "schema version 1.0, supported 1"},
      {R"({"schema_version":null})", "schema version null, supported 1"},
      {R"({"schema_version":-0})", "schema version -0.0, supported 1"},
      {R"({"schema_version":"1"})", R"(schema version "1", supported 1)"},
      {R"({"schema_version":1,"profile":1})",
       "invalid document: unknown field `profile`, expected one of `schema_version`, "
       "`engine_version`, `profile_version`, `baseline`, `candidate`, `file_roles`, "
       "`unit_overrides`, `manual_matches`, `tables`, `tolerance_profile`, `transforms`, "
       "`cost_profile`, `baseline_cost_profile`, `capability_manifest` at line 1 column 29"},
      {R"({"schema_version":1,"schema_version":1})",
       "invalid document: duplicate field `schema_version` at line 1 column 36"},
      {R"({"schema_version":2,"schema_version":1})",
       "invalid document: schema_version 2 at line 1 column 19"},
      {R"({"Schema_version":1,"schema_version":1})",
       "invalid document: unknown field `Schema_version`, expected one of `schema_version`, "
       "`engine_version`, `profile_version`, `baseline`, `candidate`, `file_roles`, "
       "`unit_overrides`, `manual_matches`, `tables`, `tolerance_profile`, `transforms`, "
       "`cost_profile`, `baseline_cost_profile`, `capability_manifest` at line 1 column 17"},
      {std::string(128, '[') + R"({"schema_version":1})",
       "invalid document: recursion limit exceeded at line 1 column 128"},
      {kCanonical + " x", "invalid document: trailing characters at line 1 column " +
                              std::to_string(kCanonical.size() + 2)},
      {kCanonical + " \n ", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

// These documents have the right version and valid syntax, so the fault must come from reading the
// record and has to name the member or the expected type.
TEST(RunSpec, RecordFaultsNameTheMember) {
  // Both candidate and tables are cut, and the fault names candidate, which comes first in the
  // record.
  const std::string without_candidate = replaced(
      replaced(kCanonical,
               R"("candidate":{"label":"single","kind":"zip","content_id":"c_aaaaaaaaaaaaaaaaaaaaaaaaaa"},)",
               ""),
      R"("tables":[],)", "");
  // A missing member is noticed only when the object closes, so the column is that of the last
  // brace, which equals the length of the text.
  EXPECT_EQ(error_of(without_candidate), "invalid document: missing field `candidate` at line 1 column " +
                                             std::to_string(without_candidate.size()));
  // A null list is not the same as an empty one and is refused. An array in place of the candidate
  // is taken as its members in order, so [] fails on its length and not on its type, while the
  // number 5 fails on its type.
  struct Case {
    std::string from, to, error_start;
  } cases[] = {
      {R"("file_roles":[])", R"("file_roles":null)",
       "invalid document: invalid type: null, expected a sequence at line 1 column"},
      {R"("tables":[])", R"("tables":{})", "invalid document: invalid type: map, expected a sequence"},
      {R"("candidate":{"label":"single","kind":"zip","content_id":"c_aaaaaaaaaaaaaaaaaaaaaaaaaa"})",
       R"("candidate":5)", "invalid document: invalid type: integer `5`, expected struct RunInput"},
      {R"("candidate":{"label":"single","kind":"zip","content_id":"c_aaaaaaaaaaaaaaaaaaaaaaaaaa"})",
       R"("candidate":[])",
       "invalid document: invalid length 0, expected struct RunInput with 3 elements"},
  };
  for (const Case& c : cases) {
    // Only as many characters are compared as the case gives, so a case may stop before the
    // position. The full message is printed on failure.
    const std::string error = error_of(replaced(kCanonical, c.from, c.to));
    EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << error;
  }
}

// The helpers below nest: a row is altered by a snippet, put into its table or profile, and that
// is put into the sparse fixture. A case then shows only the part that matters.
TEST(RunSpec, ValueRulesInTheirOrder) {
  // A valid setting that decides nothing. Each case fills in one member, so a refusal can only
  // come from that member.
  const std::string table =
      R"({"side":"a","file":"t.csv","sheet":null,"header_row":null,"decimal":null,"columns":[],"sum_duplicates":false})";
  // Takes the text between the brackets, so a case can pass two settings joined by a comma.
  auto with_tables = [&](const std::string& tables) {
    return replaced(kCanonical, R"("tables":[])", R"("tables":[)" + tables + "]");
  };
  auto with_table = [&](std::string_view from, std::string_view to) {
    return with_tables(replaced(table, from, to));
  };
  // Starts from the plain table with an empty column list and replaces that list as a whole.
  auto with_columns = [&](std::string_view columns) {
    return with_table(R"("columns":[])", R"("columns":[)" + std::string(columns) + "]");
  };
  // Valid although no amount is given, because absent amounts pass. The id p shows up in the
  // expected messages.
  const std::string profile =
      R"({"id":"p","currency":"EUR","machine_per_hour":null,"setup":null,"surcharge_per_piece":null,"materials":[],"cutting":[]})";
  auto with_profile = [&](std::string_view from, std::string_view to) {
    return replaced(kCanonical, R"("cost_profile":null)",
                    R"("cost_profile":)" + replaced(profile, from, to));
  };
  // Needs only its name to be valid, as density and price may both be null.
  const std::string material = R"({"name":"S235","density_kg_m3":null,"price_per_kg":null})";
  auto with_material = [&](std::string_view from, std::string_view to) {
    return with_profile(R"("materials":[])", R"("materials":[)" + replaced(material, from, to) + "]");
  };
  // Unlike a material, a cutting row has no optional numbers, so the valid starting row gives all
  // of them.
  const std::string cutting = R"({"material":"S235","thickness_mm":2.0,"feed_mm_min":3000.0,"pierce_s":1.0})";
  auto with_cutting = [&](std::string_view from, std::string_view to) {
    return with_profile(R"("cutting":[])", R"("cutting":[)" + replaced(cutting, from, to) + "]");
  };
  // Takes the number as text, so that spellings such as -0.001 and 1e-300 reach the parser
  // unchanged.
  auto tolerance = [&](std::string_view value) {
    return replaced(kCanonical, R"("compare_abs_mm":0.001)", R"("compare_abs_mm":)" + std::string(value));
  };
  // Tolerance faults carry no prefix. The table messages below start with the file name, and the
  // cost messages with the profile id.
  const std::string bad_tolerance = "tolerances must be greater than zero";
  const std::string columns_named = "table t.csv: a column is named by its letters";
  const std::string assigned_twice = "table t.csv: a field or a column is assigned twice";
  const std::string negative = "cost profile p: amounts must not be negative";
  const std::string bad_material =
      "cost profile p: a material needs a name, a density above zero and a price that is not negative";
  const std::string bad_cutting =
      "cost profile p: a cutting row needs a material, thickness and feed above zero and a pierce "
      "time that is not negative";
  // Where two faults meet, the earlier rule wins: a zero tolerance hides the manual match without
  // files, and a negative baseline amount hides the missing cost_profile. Limits are tested on
  // both sides: row 0 fails and row 1 passes, column XFD passes and ABCD fails, and -0 is accepted
  // as an amount but not as a tolerance. Two settings that differ only in the sheet clash, while
  // the same file on the other side does not. A name made of a no-break space and a tab counts as
  // empty.
  struct Case {
    std::string text, detail;
  } cases[] = {
      {tolerance("0"), bad_tolerance},
      {tolerance("-0.001"), bad_tolerance},
      {tolerance("1e-300"), ""},
      {replaced(kCanonical, R"("notice_abs_mm":0.01)", R"("notice_abs_mm":-0)"), bad_tolerance},
      {replaced(kCanonical, R"("manual_matches":[])", R"("manual_matches":[{"a":""}])"), ""},
      {replaced(kCanonical, R"("manual_matches":[])", R"("manual_matches":[{"a":null,"b":null}])"),
       "a manual match names no file"},
      {replaced(tolerance("0"), R"("manual_matches":[])", R"("manual_matches":[{}])"), bad_tolerance},
      {with_tables(table + "," + replaced(table, R"("sheet":null)", R"("sheet":"other")")),
       "table t.csv: two settings for one table"},
      {with_tables(table + "," + replaced(table, R"("side":"a")", R"("side":"b")")), ""},
      {with_table(R"("header_row":null)", R"("header_row":0)"), "table t.csv: rows are counted from 1"},
      {with_table(R"("header_row":null)", R"("header_row":1)"), ""},
      {with_table(R"("decimal":null)", R"("decimal":"undecided")"),
       "table t.csv: a decision cannot be undecided"},
      {with_table(R"("decimal":null)", R"("decimal":"comma")"), ""},
      {with_columns(R"({"field":"key","column":"AB"},{"field":"file","column":"XFD"})"), ""},
      {with_columns(R"({"field":"key","column":"a"})"), columns_named},
      {with_columns(R"({"field":"key","column":"ABCD"})"), columns_named},
      {with_columns(R"({"field":"key","column":"A1"})"), columns_named},
      {with_columns(R"({"field":"key","column":"\u00c4"})"), columns_named},
      {with_columns(R"({"field":"key","column":""})"), columns_named},
      {with_columns(R"({"field":"key","column":"B"},{"field":"file","column":"B"})"), assigned_twice},
      {with_columns(R"({"field":"key","column":"B"},{"field":"key","column":"C"})"), assigned_twice},
      {with_profile(R"("setup":null)", R"("setup":-0)"), ""},
      {with_profile(R"("setup":null)", R"("setup":-0.01)"), negative},
      {with_profile(R"("machine_per_hour":null)", R"("machine_per_hour":-1)"), negative},
      {with_material(R"("density_kg_m3":null)", R"("density_kg_m3":0)"), bad_material},
      {with_material(R"("price_per_kg":null)", R"("price_per_kg":-0.0)"), ""},
      {with_material(R"("name":"S235")", R"("name":" \u00a0\t")"), bad_material},
      {with_cutting(R"("pierce_s":1.0)", R"("pierce_s":0)"), ""},
      {with_cutting(R"("feed_mm_min":3000.0)", R"("feed_mm_min":0)"), bad_cutting},
      {with_cutting(R"("thickness_mm":2.0)", R"("thickness_mm":-2)"), bad_cutting},
      {replaced(kCanonical, R"("baseline_cost_profile":null)", R"("baseline_cost_profile":)" + profile),
       "baseline_cost_profile without cost_profile"},
      {replaced(kCanonical, R"("baseline_cost_profile":null)",
                R"("baseline_cost_profile":)" + replaced(profile, R"("setup":null)", R"("setup":-1)")),
       negative},
  };
  for (const Case& c : cases) {
    // An empty detail stands for a document that must be accepted. The others must match in full,
    // prefix included.
    EXPECT_EQ(error_of(c.text), c.detail.empty() ? "ok" : "invalid document: " + c.detail) << c.text;
  }
}

// Changes a column deep inside a table and clears the materials of the optional cost profile, both
// in the copy. If either were shared, the text written from the first record would no longer equal
// the fixture.
TEST(RunSpec, CopiesShareNothing) {
  RunSpec spec = *RunSpec::from_json(kRich);
  RunSpec copy = spec;
  copy.tables[0].columns[0].column = "Z";
  copy.cost_profile->materials.clear();
  EXPECT_EQ(json::to_text(spec), kRich);
}

}  // namespace
}  // namespace kavrin_model::contract
