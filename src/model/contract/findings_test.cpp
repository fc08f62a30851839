/*
 * Covers the registry checks on codes and diagnostics, and the JSON forms of Diagnostic and
 * Change. The registry tests look up real entries, so their expectations depend on the registered
 * class, unit and parameters of those codes. The form tests read objects and arrays, compare the
 * result with a value built in memory, and expect one fixed written form whatever the input looked
 * like.
 */
#include "kavrin_model/contract/findings.hpp"

#include "record_test_support.hpp"

namespace kavrin_model::contract {
namespace {

using testing::expect_reads_as;
using testing::expect_refusals;

// For well-formed codes only, since the result is dereferenced unchecked. Well-formed does not
// mean registered: quality.not_there passes here.
Code code(const char* text) { return *Code::from_text(text); }

// Folds the result into one string, so success and each refusal can be compared in the same way.
std::string registration(const char* text, codes::Class wanted) {
  auto entry = registered(code(text), wanted);
  return entry.ok() ? "ok" : entry.error();
}

TEST(Findings, RegisteredNamesTheClasses) {
  EXPECT_EQ(registration("quality.open_contour", codes::Class::Diagnostic), "ok");
  // On success the registry entry itself comes back, so the caller can go on to read its unit.
  EXPECT_EQ((*registered(code("geometry.circle_added"), codes::Class::Change))->unit, "mm");
  EXPECT_EQ(registration("quality.open_contour", codes::Class::Change),
            "quality.open_contour is a Diagnostic code, not Change");
  // The class name is put into a fixed sentence, so the article stays "a" before Evidence.
  EXPECT_EQ(registration("evidence.renamed", codes::Class::Confidence),
            "evidence.renamed is a Evidence code, not Confidence");
  EXPECT_EQ(registration("quality.not_there", codes::Class::Diagnostic),
            "unregistered code quality.not_there");
}

TEST(Findings, DiagnosticCarriesExactlyItsRegisteredParameters) {
  const std::string inexact = " does not carry exactly its registered parameters";
  // The text holds the same digits as the number, so a refusal can only come from its type and not
  // from its content.
  const Scalar number{1.5}, text{std::string("1.5")}, truth{true};
  struct Case {
    std::string code;
    Params params;
    // "inexact" is shorthand, expanded in the loop to the code followed by the shared message;
    // other outcomes are compared as they stand.
    std::string outcome;  // "ok", "inexact" or the message
  } cases[] = {
      {"quality.units_unknown", {}, "ok"},
      {"quality.units_unknown", {{"x", number}}, "inexact"},
      {"quality.open_contour", {{"gap_mm", number}}, "ok"},
      {"quality.open_contour", {{"gap_mm", text}}, "inexact"},
      {"quality.open_contour", {{"gap", number}}, "inexact"},
      {"quality.open_contour", {{"gap_mm", truth}}, "inexact"},
      {"quality.open_contour", {}, "inexact"},
      {"file.unsupported_entity", {{"count", number}, {"entity", text}}, "ok"},
      {"file.unsupported_entity", {{"count", number}, {"kind", text}}, "inexact"},
      {"file.unsupported_entity", {{"count", number}, {"entity", text}, {"x", text}}, "inexact"},
      {"geometry.circle_added", {}, "geometry.circle_added is a Change code, not Diagnostic"},
      {"quality.not_there", {}, "unregistered code quality.not_there"},
  };
  // The class is checked before the parameters, so geometry.circle_added is refused for its class
  // although it carries none. Severity stays fixed at Error and source_refs stays empty.
  for (const Case& c : cases) {
    auto checked =
        check_diagnostic(Diagnostic{code(c.code.c_str()), Severity::Error, c.params, {}});
    const std::string expected = c.outcome == "inexact" ? c.code + inexact : c.outcome;
    EXPECT_EQ(checked.ok() ? "ok" : checked.error(), expected) << c.code;
  }
}

TEST(Findings, DiagnosticForms) {
  const Diagnostic open{code("quality.open_contour"),
                        Severity::Review,
                        {{"gap_mm", Scalar{1.5}}},
                        {SourceRef{SourceRef::File{Side::A, "p.dxf"}}}};
  const std::string written =
      R"({"code":"quality.open_contour","severity":"review","params":{"gap_mm":1.5},)"
      R"("source_refs":[{"type":"file","side":"a","file":"p.dxf"}]})";
  expect_reads_as(written, open, written);
  // The array form nests: the source reference is itself an array, with its type "file" first and
  // then side and file.
  expect_reads_as(R"(["quality.open_contour","review",{"gap_mm":1.5},[["file","a","p.dxf"]]])",
                  open, written);
  // Keys may come in any order, and the severity may be an object with a null under its name; the
  // output returns to declared order and the plain string.
  expect_reads_as(
      R"({"source_refs":[],"params":{},"severity":{"error":null},"code":"run.aborted"})",
      Diagnostic{code("run.aborted"), Severity::Error, {}, {}},
      R"({"code":"run.aborted","severity":"error","params":{},"source_refs":[]})");
  const std::string severities = "expected one of `info`, `notice`, `change`, `review`, `error`";
  // Variant names are case-sensitive, so ERROR is refused. A three-element array is reported at
  // its closing bracket, column 48, and the missing source_refs at the closing brace, column 53.
  expect_refusals<Diagnostic>({
      {R"(["quality.open_contour","review",{"gap_mm":1.5}])",
       "invalid length 3, expected struct Diagnostic with 4 elements at line 1 column 48",
       "invalid length 3, expected struct Diagnostic with 4 elements"},
      {R"(["run.aborted","ERROR",{},[]])",
       "unknown variant `ERROR`, " + severities + " at line 1 column 22",
       "unknown variant `ERROR`, " + severities},
      {R"({"code":"Run.aborted"})", R"(not a code: "Run.aborted" at line 1 column 21)",
       R"(not a code: "Run.aborted")"},
      {R"({"code":"run.aborted","severity":"error","params":{}})",
       "missing field `source_refs` at line 1 column 53", "missing field `source_refs`"},
      {"7", "invalid type: integer `7`, expected struct Diagnostic at line 1 column 1",
       "invalid type: integer `7`, expected struct Diagnostic"},
  });
}

TEST(Findings, ChangeForms) {
  // The texts below share this head and the tail, and differ only in the part from unit to the
  // boxes.
  const std::string head =
      R"({"id":"f_aaaaaaaaaaaaaaaaaaaaaaaaaa","kind":"geometry.circle_diameter",)"
      R"("before_value":{"state":"known","value":10.0},"after_value":{"state":"empty"},)";
  const std::string tail = R"("confidence_reason":"confidence.analytic","severity":"change"})";
  // The first box is absent and the second present, so exchanging bbox_a and bbox_b would show in
  // the written text.
  const Change change{*ChangeId::from_text("f_aaaaaaaaaaaaaaaaaaaaaaaaaa"),
                      code("geometry.circle_diameter"),
                      Value{Value::Known{Scalar{10.0}}},
                      Value{Value::Empty{}},
                      Unit::Kg,
                      {},
                      std::nullopt,
                      Box{0, 0, 5, 5},
                      code("confidence.analytic"),
                      Severity::Change};
  const std::string written =
      head + R"("unit":"kg","source_refs":[],"bbox_a":null,"bbox_b":[0.0,0.0,5.0,5.0],)" + tail;
  expect_reads_as(written, change, written);
  // Leaves out bbox_a and gives bbox_b in integers; the result is the same change, written with
  // null and 0.0.
  expect_reads_as(head + R"("unit":"kg","source_refs":[],"bbox_b":[0,0,5,5],)" + tail, change,
                  written);
  // With neither box in the text both are absent, and both keys are still written as null.
  Change without_boxes = change;
  without_boxes.bbox_b.reset();
  expect_reads_as(head + R"("unit":"kg","source_refs":[],)" + tail, without_boxes,
                  head + R"("unit":"kg","source_refs":[],"bbox_a":null,"bbox_b":null,)" + tail);
  // Through json::Value the keys come out sorted at each level, so after_value moves to the front
  // and unit to the end.
  std::string sorted;
  json::write_value(sorted, json::to_value(change));
  EXPECT_EQ(
      sorted,
      R"({"after_value":{"state":"empty"},"bbox_a":null,"bbox_b":[0.0,0.0,5.0,5.0],)"
      R"("before_value":{"state":"known","value":10.0},"confidence_reason":"confidence.analytic",)"
      R"("id":"f_aaaaaaaaaaaaaaaaaaaaaaaaaa","kind":"geometry.circle_diameter","severity":"change",)"
      R"("source_refs":[],"unit":"kg"})");
  // The short box is reported where it closes, at column 194, and not at the end of the document.
  // A malformed id is refused at column 11, before the missing fields come up.
  expect_refusals<Change>({
      {head + R"("unit":"kg","source_refs":[],"bbox_a":[1,2,3],)" + tail,
       "invalid length 3, expected an array of length 4 at line 1 column 194",
       "invalid length 3, expected an array of length 4"},
      {R"({"id":"f_1"})", R"(not a change id: "f_1" at line 1 column 11)",
       R"(not a change id: "f_1")"},
  });
}

}  // namespace
}  // namespace kavrin_model::contract
