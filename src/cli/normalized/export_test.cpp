/*
 * Checks the normalized export from whole run results down to single change tokens. Small builders
 * make matches that hold just the findings a case needs, and changes_of() sends each through
 * export_result() and reads the tokens back out of the JSON. The token tests therefore cover the
 * collecting and ordering of findings as well as their text. The last two tests compare the
 * complete printed document, including member order and nulls.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kavrin_cli/normalized.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin::normalized {
namespace {

namespace json = kavrin_model::json;
using namespace kavrin_model::contract;

// The result is dereferenced unchecked, so the text must be a valid code.
Code code(const char* text) { return *Code::from_text(text); }
Value known(Scalar scalar) { return Value{Value::Known{std::move(scalar)}}; }
Value known(double number) { return known(Scalar{number}); }
Value known(const char* text) { return known(Scalar{std::string(text)}); }
Value unknown() { return Value{Value::Unknown{}}; }
Value empty() { return Value{Value::Empty{}}; }

// The two kinds of source matter to layer changes: DXF entities are counted when a circle is
// looked for, whole files are not.
SourceRef dxf() { return SourceRef{SourceRef::DxfEntity{}}; }
SourceRef whole_file() { return SourceRef{SourceRef::File{}}; }

// Values left out are empty rather than unknown; an empty value shows as nothing, an unknown one
// as "?".
Change change(const char* kind, Value before = empty(), Value after = empty()) {
  Change c;
  c.kind = code(kind);
  c.before_value = std::move(before);
  c.after_value = std::move(after);
  return c;
}

// The values stay HOLES and CUT, so cases differ just in what decides between "circle_layer" and
// "layer": the sources and the two boxes.
Change layer(std::vector<SourceRef> refs, std::optional<Box> a, std::optional<Box> b) {
  Change c = change("process.layer", known("HOLES"), known("CUT"));
  c.source_refs = std::move(refs);
  c.bbox_a = a;
  c.bbox_b = b;
  return c;
}

Change boxed(const char* kind, std::optional<Box> a, std::optional<Box> b) {
  Change c = change(kind);
  c.bbox_a = a;
  c.bbox_b = b;
  return c;
}

Match with_changes(std::vector<Change> geometry, std::vector<Change> process = {},
                   std::vector<Change> commercial = {}) {
  Match m;
  m.geometry = std::move(geometry);
  m.process = std::move(process);
  m.commercial = std::move(commercial);
  return m;
}

Match commercial(Change c) { return with_changes({}, {}, {std::move(c)}); }

// Without a rotation the match gets no transform at all, which is a different case from a
// transform that turns by 0.
Match with_evidence(std::vector<const char*> codes, std::optional<double> rotation_rad) {
  Match m;
  for (const char* c : codes) m.evidence.push_back(code(c));
  if (rotation_rad) m.transform = Transform{*rotation_rad, {0, 0}, false};
  return m;
}

Match with_quality(std::vector<const char*> codes) {
  Match m;
  for (const char* c : codes) m.quality.push_back(Diagnostic{code(c), {}, {}, {}});
  return m;
}

// A finding of every kind, the lists filled in another order than the tokens follow.
Match of_every_kind() {
  Match m = with_changes({change("geometry.hole_added"), change("geometry.hole_added")},
                         {change("process.text_changed")}, {change("commercial.part_number")});
  m.quality = {Diagnostic{code("quality.possible_mirror"), {}, {}, {}}};
  m.evidence = {code("evidence.renamed")};
  return m;
}

// Wraps the match in a result of its own, so row 0 is the one wanted. The strings are copied out
// because the document they belong to ends with this function.
std::vector<std::string> changes_of(const Match& match) {
  RunResult result;
  result.matches = {match};
  const json::Value document = export_result(result);
  const json::Value* row = &(*document.as_object()->find("rows")->as_array())[0];
  std::vector<std::string> out;
  for (const json::Value& t : *row->as_object()->find("changes")->as_array()) {
    out.push_back(*t.as_string());
  }
  return out;
}

TEST(NormalizedExport, Tokens) {
  // Close to the largest double, about 1.797e308: adding two of these overflows to infinity, so a
  // centre computed as (x0 + x1) / 2 would fail. The expected text is 17 followed by 307 zeros.
  constexpr double kHuge = 1.7e308;
  // Boxes a and b are both 10 by 10 but lie apart, so a token built from the wrong side shows a
  // different centre. The tall box is 10 by 12 and cannot be that of a circle.
  const Box a{0, 0, 10, 10};
  const Box b{5, 5, 15, 15};
  const Box tall{0, 0, 10, 12};
  // An added circle is measured on side b: the box 45,20 to 55,30 has its centre at 50,25 and
  // radius (55 - 45) / 2 = 5. A removed one is measured on side a. Two DXF entities beside a whole
  // file still make a circle layer; three entities, a missing box or the tall box make a plain
  // layer. Numbers show without an exponent or a trailing ".0", yet negative zero keeps its sign.
  // Half a degree is given in radians, as 0.5 divided by the degrees per radian.
  struct Case {
    const char* name;
    Match match;
    std::vector<std::string> tokens;
  } cases[] = {
      {"quantity", commercial(change("commercial.quantity", known(2), known(3))), {"qty:2>3"}},
      {"unknown before", commercial(change("commercial.quantity", unknown(), known(3))),
       {"qty:?>3"}},
      {"empty after", commercial(change("commercial.quantity", known(2), empty())), {"qty:2>"}},
      {"texts and truths", commercial(change("commercial.material", known("S235 JR"),
                                             known(Scalar{true}))),
       {"material:S235 JR>true"}},
      {"plain digits, signed zero",
       with_changes({change("geometry.circle_diameter", known(1e21), known(-0.0)),
                     change("geometry.circle_center_x", known(1e-7), known(-12.25)),
                     change("geometry.outline_extent_y",
                            known(std::numeric_limits<double>::quiet_NaN()),
                            known(-std::numeric_limits<double>::infinity()))}),
       {"diameter_mm:1000000000000000000000>-0", "hole_x_mm:0.0000001>-12.25",
        "extent_y_mm:NaN>-inf"}},
      {"turned back a quarter", with_evidence({"evidence.rotated"}, -1.5707963), {"rotated_90"}},
      {"turned half a degree", with_evidence({"evidence.rotated"}, 0.5 / 57.29577951308232),
       {"rotated_0.5"}},
      {"rotated without transform", with_evidence({"evidence.rotated"}, std::nullopt),
       {"rotated_0"}},
      {"named evidence in order",
       with_evidence({"evidence.unit_converted", "evidence.bytes_identical", "evidence.renamed",
                      "evidence.translated", "evidence.reordered", "evidence.resegmented",
                      "evidence.name_similar"},
                     0.0),
       {"unit_converted", "renamed", "translated", "reordered", "resegmented"}},
      {"other evidence only", with_evidence({"evidence.bytes_identical"}, 0.0), {}},
      {"added circle", with_changes({boxed("geometry.circle_added", a, Box{45, 20, 55, 30})}),
       {"added_circle_mm:50,25,r5"}},
      {"added circle without box", with_changes({boxed("geometry.circle_added", a, {})}),
       {"added_circle"}},
      {"removed circle from side a", with_changes({boxed("geometry.circle_removed", a, b)}),
       {"removed_circle_mm:5,5,r5"}},
      {"centre near the largest double",
       with_changes({boxed("geometry.circle_added", {}, Box{kHuge, 0, kHuge, 0})}),
       {"added_circle_mm:17" + std::string(307, '0') + ",0,r0"}},
      {"circle layer", with_changes({}, {layer({dxf(), whole_file(), dxf()}, a, b)}),
       {"circle_layer:HOLES>CUT"}},
      {"layer of three entities", with_changes({}, {layer({dxf(), dxf(), dxf()}, a, b)}),
       {"layer:HOLES>CUT"}},
      {"layer with one box", with_changes({}, {layer({dxf(), dxf()}, a, {})}),
       {"layer:HOLES>CUT"}},
      {"layer of a box not square", with_changes({}, {layer({dxf(), dxf()}, a, tall)}),
       {"layer:HOLES>CUT"}},
      {"other codes", with_changes({change("geometry.hole_added")}, {},
                                   {change("commercial.part_number", known("A"), known("B"))}),
       {"hole_added", "part_number"}},
      {"quality", with_quality({"quality.possible_mirror", "quality.open_contour",
                                "quality.possible_mirror"}),
       {"mirrored", "open_contour", "mirrored"}},
      {"order of the lists", of_every_kind(),
       {"renamed", "hole_added", "hole_added", "text_changed", "part_number", "mirrored"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, since all cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(changes_of(c.match), c.tokens);
  }
}

// Writes the document compactly first and then indents that text, because append_pretty() works on
// JSON text, not on a value.
std::string pretty(const RunResult& result) {
  std::string compact;
  json::write_value(compact, export_result(result));
  std::string out;
  json::append_pretty(out, compact);
  return out;
}

// Without matches the rows are an empty array and the count is 0; no member is dropped.
TEST(NormalizedExport, EmptyResult) {
  EXPECT_EQ(pretty(RunResult{}), "{\n  \"extra\": 0,\n  \"rows\": [],\n  \"schema\": 1\n}");
}

// Three matches cover the ways a row can be filled: a part key with a missing before file, no part
// key with a missing after file, and an empty part key with both files. The unmatched lists hold
// one and two files, so "extra" is 3.
TEST(NormalizedExport, Document) {
  RunResult result;
  result.unmatched.a = {"a/x.dxf"};
  result.unmatched.b = {"b/y.dxf", "b/z.dxf"};

  Match added = commercial(change("commercial.quantity", known(2), known(3)));
  added.id = *MatchId::from_text("m_aaaaaaaaaaaaaaaaaaaaaaaaaa");
  added.part_key = "P-1";
  added.after = "b/p1.dxf";
  added.status = Status::Added;

  Match removed;
  removed.id = *MatchId::from_text("m_bbbbbbbbbbbbbbbbbbbbbbbbbb");
  removed.before = "a/p2.dxf";
  removed.status = Status::Removed;

  // Copied from the removed match, so it still has that match's id. The row must nevertheless show
  // "", which proves that a set but empty key wins over the id.
  Match empty_key = removed;
  empty_key.part_key = "";
  empty_key.after = "b/p2.dxf";
  empty_key.status = Status::Review;

  result.matches = {added, removed, empty_key};
  EXPECT_EQ(pretty(result), R"({
  "extra": 3,
  "rows": [
    {
      "after": "b/p1.dxf",
      "before": null,
      "changes": [
        "qty:2>3"
      ],
      "id": "P-1",
      "status": "added"
    },
    {
      "after": null,
      "before": "a/p2.dxf",
      "changes": [],
      "id": "m_bbbbbbbbbbbbbbbbbbbbbbbbbb",
      "status": "removed"
    },
    {
      "after": "b/p2.dxf",
      "before": "a/p2.dxf",
      "changes": [],
      "id": "",
      "status": "review"
    }
  ],
  "schema": 1
})");
}

}  // namespace
}  // namespace kavrin::normalized
