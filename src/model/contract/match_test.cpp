/*
 * Pins the JSON form of Match and the records nested in it: MetricsPair, Metrics, Alternative,
 * Transform and Decision. The Match tests start from removed_match() and its text kRemoved, then
 * fill or damage single members; the later tests take the nested records one at a time. Readers
 * and writers are driven through expect_reads_as and expect_refusals. Range rules such as
 * figures_valid() and score_in_range() are tested apart from reading, because the readers accept
 * numbers that these checks turn down.
 */
#include "kavrin_model/contract/match.hpp"

#include <limits>

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// kRemoved is joined from this and kNoMetrics at start-up. Namespace-scope constants with dynamic
// initialisation are set up in the order they are defined, so both must stay above it.
const std::string kId = "m_abcdefghijklmnopqrstuvwxyz";
const std::string kNoMetrics = R"({"a":null,"b":null})";

// Builds nested records from JSON fragments. A bad fragment is reported with ADD_FAILURE because
// the fatal ASSERT macros need a function that returns void.
template <class T>
T read(std::string_view text) {
  auto value = json::from_text<T>(text);
  if (!value.ok()) ADD_FAILURE() << text << ": " << value.error().display();
  return std::move(value).value();
}

// A position of side A only, with empty lists.
Match removed_match() {
  // Members not set here keep their defaults, and kRemoved spells those out, for instance
  // match_basis as "none". A changed default in Match therefore shows up as a mismatch with that
  // text.
  Match m;
  m.id = MatchId::from_text(kId).value();
  m.before = "p1.dxf";
  m.status = Status::Removed;
  return m;
}

// The compact text of removed_match().
const std::string kRemoved =
    R"({"id":")" + kId +
    R"(","part_key":null,"before":"p1.dxf","after":null,"match_basis":"none","alternatives":[],)"
    R"("transform":null,"status":"removed","geometry":[],"process":[],"commercial":[],"quality":[],)"
    R"("evidence":[],"decisions":[],"metrics":)" +
    kNoMetrics + R"(,"cost":null})";

TEST(Match, AbsentMembersWrittenAsNullAndReadBack) {
  expect_reads_as(kRemoved, removed_match(), kRemoved);
  // part_key, after, transform and cost may be left out; metrics may be an empty object.
  expect_reads_as(
      R"({"id":")" + kId +
          R"(","before":"p1.dxf","match_basis":"none","alternatives":[],"status":{"removed":null},)"
          R"("geometry":[],"process":[],"commercial":[],"quality":[],"evidence":[],"decisions":[],"metrics":{}})",
      removed_match(), kRemoved);
  // The array form leaves nothing out: it has 16 slots in declared order, absent members are null,
  // and the metrics pair is itself an array of two.
  expect_reads_as(
      R"([")" + kId +
          R"(",null,"p1.dxf",null,"none",[],null,"removed",[],[],[],[],[],[],[null,null],null])",
      removed_match(), kRemoved);
}

TEST(Match, EveryFieldWritesInDeclaredOrder) {
  // These fragments are both parsed into the record and pasted into the expected output, so they
  // must already be in written form: members in declared order, null members spelled out and
  // floats with a decimal, such as 12.5 or 0.0.
  const std::string change =
      R"({"id":"f_abcdefghijklmnopqrstuvwx23","kind":"geometry.hole_added",)"
      R"("before_value":{"state":"empty"},"after_value":{"state":"known","value":12.5},"unit":"mm",)"
      R"("source_refs":[{"type":"file","side":"b","file":"p1 rev B.dxf"}],"bbox_a":null,)"
      R"("bbox_b":[0.0,0.0,10.0,5.0],"confidence_reason":"confidence.exact","severity":"change"})";
  const std::string diagnostic =
      R"({"code":"quality.open_contour","severity":"review","params":{"count":2.0},"source_refs":[]})";
  const std::string costs =
      R"({"a":null,"b":{"currency":"EUR","mass_kg":{"value":1.5},"cut_time_min":{"not_calculated":["feed"]},)"
      R"("material_cost":{"value":2.0},"machine_cost":{"value":0.5},"piece_cost":{"value":3.0},)"
      R"("order_cost":{"value":30.0}},"delta":null})";
  // process and commercial are left empty and metrics.a stays unset, so the filled record still
  // covers empty lists and a null side.
  Match m = removed_match();
  m.part_key = "10";
  m.after = "p1 rev B.dxf";
  m.match_basis = MatchBasis::BomKey;
  m.alternatives = {Alternative{Side::B, "p2.dxf", 0.25, {read<Code>(R"("evidence.renamed")")}}};
  m.transform = Transform{1.5, {-2.0, 0.125}, true};
  m.status = Status::Modified;
  m.geometry = {read<Change>(change)};
  m.quality = {read<Diagnostic>(diagnostic)};
  m.evidence = {read<Code>(R"("evidence.bom_key")")};
  m.decisions = {Decision{std::nullopt, 2, Action::Rematched, "by hand"}};
  // The five measures are doubles and gain a decimal when written, 5000 as 5000.0, while pierces
  // is an integer and stays 3.
  m.metrics.b = Metrics{5000, 6000, 300, 320.5, 0, 3};
  m.cost = read<Costs>(costs);
  // One text is input and expected output at once, so a member written out of place, or lost on
  // reading, fails the test.
  const std::string text =
      R"({"id":")" + kId +
      R"(","part_key":"10","before":"p1.dxf","after":"p1 rev B.dxf",)"
      R"("match_basis":"bom_key","alternatives":[{"side":"b","file":"p2.dxf","score":0.25,"reasons":["evidence.renamed"]}],)"
      R"("transform":{"rotation_rad":1.5,"translation_mm":[-2.0,0.125],"mirrored":true},"status":"modified",)"
      R"("geometry":[)" +
      change + R"(],"process":[],"commercial":[],"quality":[)" + diagnostic +
      R"(],"evidence":["evidence.bom_key"],)"
      R"("decisions":[{"change_id":null,"report_version":2,"action":"rematched","note":"by hand"}],)"
      R"("metrics":{"a":null,"b":{"net_area_mm2":5000.0,"bounding_area_mm2":6000.0,"cut_length_mm":300.0,)"
      R"("raw_cut_length_mm":320.5,"etch_length_mm":0.0,"pierces":3}},"cost":)" +
      costs + "}";
  expect_reads_as(text, m, text);
  // The value tree holds the same members and values.
  EXPECT_EQ(json::to_value(m), json::parse(text).value());
}

TEST(Match, Refusals) {
  const std::string keys =
      "expected one of `id`, `part_key`, `before`, `after`, `match_basis`, `alternatives`, "
      "`transform`, `status`, `geometry`, `process`, `commercial`, `quality`, `evidence`, "
      "`decisions`, `metrics`, `cost`";
  std::string without_alternatives = kRemoved;
  // 18 is the exact length of the erased member with its comma. kRemoved has 286 characters, which
  // leaves 268, and the missing field is reported at the closing brace in that column. A change to
  // kId or to the members of kRemoved moves this number.
  without_alternatives.erase(without_alternatives.find(R"("alternatives":[],)"), 18);
  // Values are checked as they are met and missing fields only at the end, so an object with
  // nothing but a bad id is refused for the id. The opening takes 6 columns and the quoted
  // 28-character id 30, which gives column 36. The id cases differ from a valid one by the prefix,
  // an upper-case letter or the digit 1.
  expect_refusals<Match>({
      {without_alternatives, "missing field `alternatives` at line 1 column 268",
       "missing field `alternatives`"},
      {R"({"id":"f_abcdefghijklmnopqrstuvwxyz"})",
       R"(not a match id: "f_abcdefghijklmnopqrstuvwxyz" at line 1 column 36)",
       R"(not a match id: "f_abcdefghijklmnopqrstuvwxyz")"},
      {R"({"id":"m_abcdefghijklmnopqrstuvwxyZ"})",
       R"(not a match id: "m_abcdefghijklmnopqrstuvwxyZ" at line 1 column 36)",
       R"(not a match id: "m_abcdefghijklmnopqrstuvwxyZ")"},
      {R"({"id":"m_abcdefghijklmnopqrstuvwxy1"})",
       R"(not a match id: "m_abcdefghijklmnopqrstuvwxy1" at line 1 column 36)",
       R"(not a match id: "m_abcdefghijklmnopqrstuvwxy1")"},
      {R"({"status":"Same"})",
       "unknown variant `Same`, expected one of `same`, `equivalent`, `modified`, `added`, "
       "`removed`, `review` at line 1 column 16",
       "unknown variant `Same`, expected one of `same`, `equivalent`, `modified`, `added`, "
       "`removed`, `review`"},
      {R"({"match_basis":"bom-key"})",
       "unknown variant `bom-key`, expected one of `bom_key`, `bytes`, `geometry`, `name`, "
       "`manual`, `none` at line 1 column 24",
       "unknown variant `bom-key`, expected one of `bom_key`, `bytes`, `geometry`, `name`, "
       "`manual`, `none`"},
      {R"({"cost":null,"notes":[]})", "unknown field `notes`, " + keys + " at line 1 column 20",
       "unknown field `notes`, " + keys},
      {"[\"" + kId + R"(",null,null,null,"none",[],null,"same",[],[],[],[],[],[],{}])",
       "invalid length 15, expected struct Match with 16 elements at line 1 column 90",
       "invalid length 15, expected struct Match with 16 elements"},
  });
  // Null counts as given: the second transform is a duplicate although the first one set nothing.
  EXPECT_EQ(testing::text_error<Match>(R"({"transform":null,"transform":null})"),
            "duplicate field `transform` at line 1 column 29");
}

TEST(MetricsPair, SidesAbsentOrNull) {
  expect_reads_as("{}", MetricsPair{}, kNoMetrics);
  // The largest u32, 4294967295, must pass unchanged. Since -0.0 == 0.0, comparing records cannot
  // show a lost sign; only the written -0.0 does. The input 1e3 comes back as 1000.0.
  expect_reads_as(
      R"({"b":null,"a":[5000,6000.5,1e3,-0.0,2,4294967295]})",
      MetricsPair{Metrics{5000, 6000.5, 1000, -0.0, 2, 4294967295u}, std::nullopt},
      R"({"a":{"net_area_mm2":5000.0,"bounding_area_mm2":6000.5,"cut_length_mm":1000.0,)"
      R"("raw_cut_length_mm":-0.0,"etch_length_mm":2.0,"pierces":4294967295},"b":null})");
  std::string sorted;
  // Six different numbers tie each name to its member: in alphabetical key order they must come
  // out as 2, 3, 5, 1, 6, 4, so two swapped fields would be noticed.
  json::write_value(sorted, json::to_value(Metrics{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(
      sorted,
      R"({"bounding_area_mm2":2.0,"cut_length_mm":3.0,"etch_length_mm":5.0,"net_area_mm2":1.0,)"
      R"("pierces":6,"raw_cut_length_mm":4.0})");
}

TEST(Metrics, Refusals) {
  // Left open on purpose, so that each case adds its own ending. It is 98 characters long, so a
  // brace alone lands in column 99, and a pierces value starts in column 110.
  const std::string head =
      R"({"net_area_mm2":1,"bounding_area_mm2":1,"cut_length_mm":1,"raw_cut_length_mm":1,"etch_length_mm":1)";
  // pierces is a strict u32: 3.0 is refused for its type although it is whole, while -1 and
  // 4294967296 are integers and are refused for their value.
  expect_refusals<Metrics>({
      {head + "}", "missing field `pierces` at line 1 column 99", "missing field `pierces`"},
      {head + R"(,"pierces":3.0})",
       "invalid type: floating point `3.0`, expected u32 at line 1 column 112",
       "invalid type: floating point `3.0`, expected u32"},
      {head + R"(,"pierces":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 111",
       "invalid value: integer `-1`, expected u32"},
      {head + R"(,"pierces":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 119",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"net_area_mm2":null})", "invalid type: null, expected f64 at line 1 column 20",
       "invalid type: null, expected f64"},
  });
}

// Zero of either sign is valid, and any negative number is not, however small. There is no upper
// limit short of infinity, as 1e300 shows.
TEST(Metrics, FiguresFiniteAndNotNegative) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double figure;
    bool valid;
  } cases[] = {{0, true},        {-0.0, true}, {1e300, true},
               {-1e-300, false}, {inf, false}, {nan, false}};
  for (const Case& c : cases) {
    for (double Metrics::*figure :
         {&Metrics::net_area_mm2, &Metrics::bounding_area_mm2, &Metrics::cut_length_mm,
          &Metrics::raw_cut_length_mm, &Metrics::etch_length_mm}) {
      // A fresh record for each pair of case and member, so the one figure set here decides the
      // result and the defaults of the other four must be valid.
      Metrics m;
      m.*figure = c.figure;
      EXPECT_EQ(m.figures_valid(), c.valid) << json::to_text(m) << " " << c.figure;
    }
  }
}

// The score is free when read and checked only by score_in_range(), which takes 0 to 1 with both
// ends included. NaN is out of range.
TEST(Alternative, ReadsAnyScoreAndChecksTheRange) {
  expect_reads_as(R"(["a","x.dxf",1,[]])", Alternative{Side::A, "x.dxf", 1.0, {}},
                  R"({"side":"a","file":"x.dxf","score":1.0,"reasons":[]})");
  struct Case {
    double score;
    bool in_range;
  } cases[] = {{0, true},     {-0.0, true},
               {1, true},     {1.0000001, false},
               {-0.1, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : cases)
    EXPECT_EQ((Alternative{Side::A, "", c.score, {}}).score_in_range(), c.in_range) << c.score;
  // The first case has a score of 2 and is still refused only for its reason code, which shows
  // that the reader let the score through.
  expect_refusals<Alternative>({
      {R"({"side":"a","file":"x","score":2,"reasons":["nocode"]})",
       R"(not a code: "nocode" at line 1 column 52)", R"(not a code: "nocode")"},
      {R"({"side":"c"})", "unknown variant `c`, expected `a` or `b` at line 1 column 11",
       "unknown variant `c`, expected `a` or `b`"},
      {R"({"side":"a","file":"x","score":2})", "missing field `reasons` at line 1 column 33",
       "missing field `reasons`"},
  });
}

TEST(Transform, TranslationIsTwoNumbers) {
  expect_reads_as(R"({"rotation_rad":0,"translation_mm":[1.5,2],"mirrored":false})",
                  Transform{0, {1.5, 2}, false},
                  R"({"rotation_rad":0.0,"translation_mm":[1.5,2.0],"mirrored":false})");
  // NaN has no JSON number and is written as null. The reader refuses null for rotation_rad, as a
  // case below shows, so this text cannot be read back and only the writing is checked.
  EXPECT_EQ(json::to_text(Transform{std::numeric_limits<double>::quiet_NaN(), {0, 0}, true}),
            R"({"rotation_rad":null,"translation_mm":[0.0,0.0],"mirrored":true})");
  // A third number is refused where it starts, column 41. An object in place of the array is
  // refused before its brace is consumed, so the column is 35, that of the colon.
  expect_refusals<Transform>({
      {R"({"rotation_rad":0,"translation_mm":[1]})",
       "invalid length 1, expected an array of length 2 at line 1 column 38",
       "invalid length 1, expected an array of length 2"},
      {R"({"rotation_rad":0,"translation_mm":[1,2,3]})", "trailing characters at line 1 column 41",
       "invalid length 3, expected fewer elements in array"},
      {R"({"rotation_rad":0,"translation_mm":{}})",
       "invalid type: map, expected an array of length 2 at line 1 column 35",
       "invalid type: map, expected an array of length 2"},
      {R"({"rotation_rad":null})", "invalid type: null, expected f64 at line 1 column 20",
       "invalid type: null, expected f64"},
      {R"({"rotation_rad":0,"translation_mm":[0,0],"mirrored":0})",
       "invalid type: integer `0`, expected a boolean at line 1 column 53",
       "invalid type: integer `0`, expected a boolean"},
  });
}

// change_id may be left out and is then written as null, whereas note must be present even when it
// is empty.
TEST(Decision, ChangeIdOptionalNoteRequired) {
  expect_reads_as(R"({"report_version":1,"action":"query","note":""})",
                  Decision{std::nullopt, 1, Action::Query, ""},
                  R"({"change_id":null,"report_version":1,"action":"query","note":""})");
  // A report version of 0 is refused only by the result document reader.
  const std::string change = R"("change_id":"f_abcdefghijklmnopqrstuvwx23")";
  expect_reads_as("{" + change + R"(,"report_version":0,"action":{"confirmed":null},"note":"ok"})",
                  Decision{ChangeId::from_text("f_abcdefghijklmnopqrstuvwx23").value(), 0,
                           Action::Confirmed, "ok"},
                  "{" + change + R"(,"report_version":0,"action":"confirmed","note":"ok"})");
  // The refused change id has the length and letters of the valid one above and fails on its m_
  // prefix alone.
  expect_refusals<Decision>({
      {R"({"report_version":1,"action":"query"})", "missing field `note` at line 1 column 37",
       "missing field `note`"},
      {R"({"change_id":"m_abcdefghijklmnopqrstuvwx23"})",
       R"(not a change id: "m_abcdefghijklmnopqrstuvwx23" at line 1 column 43)",
       R"(not a change id: "m_abcdefghijklmnopqrstuvwx23")"},
      {R"({"action":"Query"})",
       "unknown variant `Query`, expected one of `confirmed`, `deferred`, `query`, `rematched` at "
       "line 1 column 17",
       "unknown variant `Query`, expected one of `confirmed`, `deferred`, `query`, `rematched`"},
      {R"({"report_version":1.0})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 21",
       "invalid type: floating point `1.0`, expected u32"},
  });
}

}  // namespace
}  // namespace kavrin_model::contract
