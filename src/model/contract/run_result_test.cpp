/*
 * Checks reading, writing and rule checking of run results against one large JSON fixture built
 * from smaller pieces. Most tests parse that fixture, or a copy with one snippet swapped, and
 * compare the text or the error that comes back. The fixture is spelled exactly as the compact
 * writer spells it, so it serves as input and as expected output at once. The indented form is
 * compared with a file in the test data directory, so a change to the fixture needs the same
 * change there.
 */
#include "kavrin_model/contract/run_result.hpp"
#include "kavrin_model/json/sorted_text.hpp"

#include <gtest/gtest.h>

#include "record_test_support.hpp"

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace kavrin_model::contract {
namespace {

using testing::replaced;

// The references cover present, null and omitted members: the first DXF entity has a block_path,
// the second leaves it out and has a null handle and layer. The round trip compares text, so an
// omitted member must stay omitted and a null one must stay null.
const std::string kChange =
    R"({"id":"f_abcdefghijklmnopqrstuvwx23","kind":"geometry.circle_diameter",)"
    R"("before_value":{"state":"known","value":10.0},"after_value":{"state":"known","value":10.5},)"
    R"("unit":"mm","source_refs":[{"type":"dxf_entity","side":"a","file":"p1.dxf","handle":"2F",)"
    R"("layer":"CUT","block_path":["B1"]},{"type":"dxf_entity","side":"b","file":"p1.dxf",)"
    R"("handle":null,"layer":null},{"type":"pdf_region","side":"b","file":"p1.pdf","page":1,)"
    R"("box":[0.0,0.5,10.0,20.0]},{"type":"step_face","side":"a","file":"m.step",)"
    R"("component_path":["root","plate"],"face":3},{"type":"step_face","side":"b","file":"m.step",)"
    R"("component_path":[],"face":null}],"bbox_a":[1.0,2.0,3.0,4.0],"bbox_b":null,)"
    R"("confidence_reason":"confidence.analytic","severity":"change"})";

const std::string kCommercial =
    R"({"id":"f_bbcdefghijklmnopqrstuvwx23","kind":"commercial.material",)"
    R"("before_value":{"state":"known","value":"S235 \"JR\"\\\t\u001f"},)"
    R"("after_value":{"state":"unknown"},"unit":"none","source_refs":[{"type":"table_cell",)"
    R"("side":"a","file":"bom.xlsx","sheet":"Teile","cell":"C12"},{"type":"table_cell","side":"b",)"
    R"("file":"bom.csv","sheet":null,"cell":"AB3"}],"bbox_a":null,"bbox_b":null,)"
    R"("confidence_reason":"confidence.table_cell","severity":"review"})";

// Adds the empty state and a boolean value. Together with the other two changes this covers known,
// unknown and empty, and numbers, text and booleans.
const std::string kProcess =
    R"({"id":"f_cbcdefghijklmnopqrstuvwx23","kind":"process.layer","before_value":{"state":"empty"},)"
    R"("after_value":{"state":"known","value":true},"unit":"none","source_refs":[{"type":"file",)"
    R"("side":"b","file":"p1.dxf"}],"bbox_a":null,"bbox_b":null,)"
    R"("confidence_reason":"confidence.layer_profile","severity":"notice"})";

// The gap_mm parameter has to be present and a number. The contract test turns it into text and
// drops it, and both are refused.
const std::string kDiagnostic =
    R"({"code":"quality.open_contour","severity":"review","params":{"gap_mm":0.25},)"
    R"("source_refs":[{"type":"file","side":"a","file":"p1.dxf"}]})";

// Mixes figures that have a value with figures that list their missing inputs, so both forms of a
// figure are read and written.
const std::string kEstimate =
    R"({"currency":"EUR","mass_kg":{"value":1.5},"cut_time_min":{"value":0.75},)"
    R"("material_cost":{"value":2.25},"machine_cost":{"not_calculated":["machine_rate"]},)"
    R"("piece_cost":{"not_calculated":["machine_rate","setup"]},)"
    R"("order_cost":{"not_calculated":["machine_rate","setup"]}})";

// Holds one entry in each list of a match. The -0.0 in the translation must keep its sign through
// reading and writing, or the exact text comparison fails. The decisions show a set and a null
// change_id, and side b has neither metrics nor an estimate.
const std::string kModified =
    R"({"id":"m_abcdefghijklmnopqrstuvwxyz","part_key":"4711","before":"p1.dxf","after":"p1.dxf",)"
    R"("match_basis":"bom_key","alternatives":[{"side":"b","file":"p2.dxf","score":0.5,)"
    R"("reasons":["evidence.name_similar","evidence.shape_similar"]}],)"
    R"("transform":{"rotation_rad":1.5707963267948966,"translation_mm":[50.0,-0.0],"mirrored":false},)"
    R"("status":"modified","geometry":[)" + kChange + R"(],"process":[)" + kProcess +
    R"(],"commercial":[)" + kCommercial + R"(],"quality":[)" + kDiagnostic +
    R"(],"evidence":["evidence.bom_key","evidence.rotated"],)"
    R"("decisions":[{"change_id":"f_abcdefghijklmnopqrstuvwx23","report_version":1,)"
    R"("action":"confirmed","note":"ok"},{"change_id":null,"report_version":2,"action":"query","note":""}],)"
    R"("metrics":{"a":{"net_area_mm2":1000.0,"bounding_area_mm2":1200.0,"cut_length_mm":140.0,)"
    R"("raw_cut_length_mm":150.0,"etch_length_mm":0.0,"pierces":2},"b":null},)"
    R"("cost":{"a":)" + kEstimate + R"(,"b":null,"delta":null}})";

// The opposite of the match above: its lists are empty and its optional members null, apart from
// the file in after.
const std::string kAdded =
    R"({"id":"m_bbcdefghijklmnopqrstuvwxyz","part_key":null,"before":null,"after":"new.dxf",)"
    R"("match_basis":"none","alternatives":[],"transform":null,"status":"added","geometry":[],)"
    R"("process":[],"commercial":[],"quality":[],"evidence":[],"decisions":[],)"
    R"("metrics":{"a":null,"b":null},"cost":null})";

// Row 3 and the columns A and AB satisfy the naming rule for table readings. The second column has
// a null field, which is allowed.
const std::string kTable =
    R"({"side":"a","file":"bom.xlsx","format":"xlsx","sheet":"Teile","sheets":["Teile","Info"],)"
    R"("header_row":3,"encoding":null,"delimiter":null,"decimal":"comma","columns":[)"
    R"({"field":"key","column":"A","header":"Pos."},{"field":null,"column":"AB","header":"Bemerkung"}],)"
    R"("rows":12,"formula_cells":1,"macros":false,"used":true})";

// The counts must agree with the matches listed here, one modified and one added. Adding a match
// or changing a status means changing issue_counts too, or the whole document is refused and
// nearly every test below fails. Member order and number spelling also matter, because the tests
// look up exact snippets to replace.
const std::string kRich =
    R"({"schema_version":1,"report_version":1,"run_id":"r_abcdefghijklmnopqrstuvwxyz",)"
    R"("engine_version":"0.1.0","completeness":"partial","inventory":{"a":{"files":3,)"
    R"("by_role":{"part_drawing":1,"bom":1,"other":1},"unreadable":["broken.dwg"]},)"
    R"("b":{"files":2,"by_role":{},"unreadable":[]}},"matches":[)" + kModified + "," + kAdded +
    R"(],"unmatched":{"a":["x.dxf"],"b":[]},"unresolved":[{"code":"bom.no_drawing",)"
    R"("severity":"review","params":{},"source_refs":[{"type":"pdf_region","side":"a",)"
    R"("file":"s.pdf","page":0,"box":[0.0,0.0,1.0,1.0]}]}],"tables":[)" + kTable +
    R"(],"issue_counts":{"same":0,"equivalent":0,"modified":1,"added":1,"removed":0,"review":0},)"
    R"("timings":{"started_utc":"2024-05-01T12:00:00.250Z","elapsed_ms":1234.5}})";

// Binary mode keeps line ends as they are in the file on every platform. A file that cannot be
// opened gives an empty string, so the comparison fails there and not here.
std::string golden() {
  std::ifstream in(std::string(KAVRIN_MODEL_TESTDATA) + "/rich_result.json", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Success becomes the word ok, so a case table can list accepted and refused documents side by
// side.
std::string error_of(std::string_view text) {
  auto result = RunResult::from_json(text);
  return result.ok() ? "ok" : result.error().display();
}

// The text written straight from the record is the text of its generic value, for a result
// with every kind of member: unions, optional and omitted members, lists, maps, numbers.
TEST(RunResult, SortedTextIsTheTextOfItsValue) {
  // The second route builds a generic value first and the first one does not, so equal text shows
  // that both agree on key order and spelling.
  auto result = RunResult::from_json(kRich);
  ASSERT_TRUE(result.ok()) << result.error().display();
  EXPECT_EQ(json::to_sorted_text(*result), json::to_text(json::to_value(*result)));
}

TEST(RunResult, PrettyTextIsExactAndReadsBack) {
  auto result = RunResult::from_json(kRich);
  ASSERT_TRUE(result.ok()) << result.error().display();
  // Equal compact text shows that no member was lost, added, reordered or respelled while reading.
  EXPECT_EQ(json::to_text(*result), kRich);
  const std::string pretty = to_pretty_text(*result);
  EXPECT_EQ(pretty, golden());
  // The indented text must pass the same stages as any other input, then give an equal record and,
  // written once more, the same text.
  auto again = RunResult::from_json(pretty);
  ASSERT_TRUE(again.ok()) << again.error().display();
  EXPECT_EQ(*again, *result);
  EXPECT_EQ(to_pretty_text(*again), pretty);
}

// Reading back runs the contract rules as well, so the defaults of a new record have to satisfy
// them, for example a report version above 0 and counts that fit an empty list of matches.
TEST(RunResult, EmptyResultWritesEmptyLists) {
  RunResult empty;
  empty.run_id = *RunId::from_text("r_abcdefghijklmnopqrstuvwxyz");
  empty.engine_version = *Version::from_text("0.1.0");
  empty.timings.started_utc = *UtcTime::from_text("2024-05-01T12:00:00Z");
  const std::string pretty = to_pretty_text(empty);
  // The space after the colon belongs to the indented form. Empty lists must appear as [] and may
  // not be dropped.
  for (const char* part : {"\"matches\": []", "\"unresolved\": []", "\"tables\": []",
                           "\"a\": null"}) {
    EXPECT_NE(pretty.find(part), std::string::npos) << part;
  }
  auto back = RunResult::from_json(pretty);
  ASSERT_TRUE(back.ok()) << back.error().display();
  EXPECT_EQ(*back, empty);
}

TEST(RunResult, ValueTreeSortsKeys) {
  auto result = RunResult::from_json(kRich);
  ASSERT_TRUE(result.ok());
  std::string tree;
  json::write_value(tree, json::to_value(*result));
  // The fixture starts with schema_version, but in the sorted tree completeness comes first and
  // engine_version follows. The expected text is exactly 30 characters long and so stops inside
  // that second key.
  EXPECT_EQ(tree.substr(0, 30), R"({"completeness":"partial","eng)");
}

// JSON cannot spell infinity or NaN, so the bad numbers are put into the record after parsing.
// Every case starts from a copy of the finite result and plants one bad number at a different
// depth: in a change's value, a cost figure, a box and the timings.
TEST(RunResult, FindsNumbersThatAreNotFinite) {
  RunResult result = *RunResult::from_json(kRich);
  EXPECT_TRUE(holds_only_finite_numbers(result));
  const auto nan = std::numeric_limits<double>::quiet_NaN();
  const auto inf = std::numeric_limits<double>::infinity();
  RunResult in_a_scalar = result;
  // The 1.0 only gets a value in the known state, and the next line replaces it with infinity.
  Value infinite = *json::from_text<Value>(R"({"state":"known","value":1.0})");
  std::get<Value::Known>(infinite.variant).value = Scalar{inf};
  in_a_scalar.matches[0].geometry.edit(0, [&](Change& c) { c.after_value = infinite; });
  EXPECT_FALSE(holds_only_finite_numbers(in_a_scalar));
  RunResult in_a_figure = result;
  std::get<Figure::Value>(in_a_figure.matches[0].cost->a->mass_kg.variant).value = nan;
  EXPECT_FALSE(holds_only_finite_numbers(in_a_figure));
  RunResult in_a_box = result;
  // Index 2 is the 3.0 of the box [1.0,2.0,3.0,4.0]. Negative infinity must be caught just like
  // positive infinity and NaN.
  in_a_box.matches[0].geometry.edit(0, [&](Change& c) { (*c.bbox_a)[2] = -inf; });
  EXPECT_FALSE(holds_only_finite_numbers(in_a_box));
  RunResult in_timings = result;
  in_timings.timings.elapsed_ms = nan;
  EXPECT_FALSE(holds_only_finite_numbers(in_timings));
}

// The walk must also reach the box inside a PDF region of a reference list. The finite region is
// tested first, so the later false can only come from box[3].
TEST(RunResult, FindsNumbersThatAreNotFiniteInSharedReferences) {
  RunResult result = *RunResult::from_json(kRich);
  SourceRef region{SourceRef::PdfRegion{Side::B, "b.pdf", 1, Box{0, 0, 1, 1}}};
  result.matches[0].geometry.edit(0, [&](Change& c) { c.source_refs = SourceRefs{region}; });
  EXPECT_TRUE(holds_only_finite_numbers(result));
  std::get<SourceRef::PdfRegion>(region.variant).box[3] = std::numeric_limits<double>::infinity();
  // The list is built again because the number was changed in the local region and not in the
  // record.
  result.matches[0].geometry.edit(0, [&](Change& c) { c.source_refs = SourceRefs{region}; });
  EXPECT_FALSE(holds_only_finite_numbers(result));
}

TEST(RunResult, StagesOneAndTwo) {
  // Broken syntax wins over a wrong version: in the fourth case the closing brace at column 26 is
  // reported although the version is 2. In valid JSON the version wins over bad members, so the
  // nonsense report_version goes unmentioned. White space after the document is accepted, other
  // text is not: the space sits at size + 1, so the x is at size + 2.
  struct Case {
    std::string text, error;
  } cases[] = {
      {"{}", "invalid document: schema_version is missing"},
      {"[]", "invalid document: schema_version is missing"},
      {"5", "invalid document: schema_version is missing"},
      {R"({"schema_version":2,"x":[})", "invalid document: expected value at line 1 column 26"},
      {R"({"schema_version":2,"report_version":"nonsense"})", "schema version 2, supported 1"},
      {R"({"schema_version":"1"})", R"(schema version "1", supported 1)"},
      {kRich + "\n", "ok"},
      {kRich + " x", "invalid document: trailing characters at line 1 column " +
                         std::to_string(kRich.size() + 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
  const std::string with_comment = replaced(kRich, R"("report_version":1,)",
                                            R"("report_version":1,"comment":"x",)");
  // Only the start is compared, because the message goes on with the list of expected members.
  EXPECT_EQ(error_of(with_comment).substr(0, 48), "invalid document: unknown field `comment`, expec");
  // The leading comma is cut together with the member, or the text would fail as bad syntax before
  // the missing member is noticed.
  const std::string no_timings = replaced(
      kRich, R"(,"timings":{"started_utc":"2024-05-01T12:00:00.250Z","elapsed_ms":1234.5})", "");
  EXPECT_EQ(error_of(no_timings).substr(0, 49), "invalid document: missing field `timings` at line");
  EXPECT_EQ(error_of(replaced(kRich, "r_abcdefghijklmnopqrstuvwxyz", "r_x")).substr(0, 42),
            R"(invalid document: not a run id: "r_x" at l)");
}

// Most cases break one rule. The first breaks two, report version 0 and a negative time, and must
// name the report version, which fixes the order of these checks.
TEST(RunResult, ContractChecksInTheirOrder) {
  // Written as the whole member so that a replacement can only hit this number. The value -0.0
  // passes because it is not less than zero.
  const std::string elapsed = R"("elapsed_ms":1234.5)";
  // Snippets are long where a short one would be ambiguous: "report_version":1 also occurs in a
  // decision, so the top one is found by the run_id behind it. The limits are tested from both
  // sides: score 1 passes and 1.0000001 fails. Missing inputs may come in either order, but an
  // empty list or a repeated name is refused.
  struct Case {
    std::string text, detail;
  } cases[] = {
      {replaced(replaced(kRich, R"("report_version":1,"run_id")", R"("report_version":0,"run_id")"),
                elapsed, R"("elapsed_ms":-1.0)"),
       "report_version starts at 1"},
      {replaced(kRich, elapsed, R"("elapsed_ms":-1.0)"), "elapsed_ms is negative"},
      {replaced(kRich, elapsed, R"("elapsed_ms":-0.0)"), ""},
      {replaced(kRich, R"("header_row":3)", R"("header_row":0)"),
       "a table reading names rows from 1 and columns by letters"},
      {replaced(kRich, R"("column":"AB")", R"("column":"ab")"),
       "a table reading names rows from 1 and columns by letters"},
      {replaced(kRich, R"("kind":"geometry.circle_diameter")", R"("kind":"quality.open_contour")"),
       "quality.open_contour is a Diagnostic code, not Change"},
      {replaced(kRich, R"("kind":"geometry.circle_diameter")", R"("kind":"geometry.nothing")"),
       "unregistered code geometry.nothing"},
      {replaced(kRich, R"("unit":"mm")", R"("unit":"count")"),
       R"(geometry.circle_diameter is measured in Some("mm"))"},
      {replaced(kRich, R"("confidence_reason":"confidence.analytic")",
                R"("confidence_reason":"evidence.rotated")"),
       "evidence.rotated is a Evidence code, not Confidence"},
      {replaced(kRich, R"("params":{"gap_mm":0.25})", R"("params":{"gap_mm":"0.25"})"),
       "quality.open_contour does not carry exactly its registered parameters"},
      {replaced(kRich, R"("params":{"gap_mm":0.25})", R"("params":{})"),
       "quality.open_contour does not carry exactly its registered parameters"},
      {replaced(kRich, R"("evidence.name_similar")", R"("confidence.analytic")"),
       "confidence.analytic is a Confidence code, not Evidence"},
      {replaced(kRich, R"("cut_length_mm":140.0)", R"("cut_length_mm":-0.5)"),
       "a measured area or length is negative"},
      {replaced(kRich, R"("cut_length_mm":140.0)", R"("cut_length_mm":-0.0)"), ""},
      {replaced(kRich, R"("piece_cost":{"not_calculated":["machine_rate","setup"]})",
                R"("piece_cost":{"not_calculated":["setup","setup"]})"),
       "a figure without a value names each missing input once"},
      {replaced(kRich, R"("piece_cost":{"not_calculated":["machine_rate","setup"]})",
                R"("piece_cost":{"not_calculated":[]})"),
       "a figure without a value names each missing input once"},
      {replaced(kRich, R"("piece_cost":{"not_calculated":["machine_rate","setup"]})",
                R"("piece_cost":{"not_calculated":["setup","machine_rate"]})"),
       ""},
      {replaced(kRich, R"("score":0.5)", R"("score":1.0000001)"), "score outside 0..1"},
      {replaced(kRich, R"("score":0.5)", R"("score":1)"), ""},
      {replaced(kRich, R"("report_version":2,"action")", R"("report_version":0,"action")"),
       "decision without a report version"},
      {replaced(kRich, R"("file":"p1.pdf","page":1)", R"("file":"p1.pdf","page":0)"),
       "PDF pages start at 1"},
      {replaced(kRich, R"("modified":1,"added":1)", R"("modified":0,"added":1)"),
       "issue_counts do not match the listed positions"},
      {replaced(kRich, R"("code":"bom.no_drawing")", R"("code":"bom.duplicate_key")"),
       "bom.duplicate_key does not carry exactly its registered parameters"},
  };
  for (const Case& c : cases) {
    // An empty detail means that the document must be accepted.
    EXPECT_EQ(error_of(c.text), c.detail.empty() ? "ok" : "invalid document: " + c.detail)
        << c.text;
  }
}

}  // namespace
}  // namespace kavrin_model::contract
