/*
 * Checks how a pair of DXF drawings becomes geometry changes, process changes, evidence codes and
 * quality findings. The drawings are built as text by the plate helpers, parsed and analysed by
 * read(), and handed to compare_drawings; the shown() overloads then flatten each Change to one
 * line, so a case can state its expected output as plain strings. Two further tests take other
 * ways in: one loads packages into SideData and goes through drawing_changes by Position, the
 * other checks that Comparisons gives back what a direct comparison gives.
 */
#include "kavrin_engine/drawing_changes/drawing_changes.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numbers>

#include "dxf_plate.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine {
namespace {

using kavrin_inspect::testing::drawing;
using kavrin_inspect::testing::plate;

// ChangeMaker mixes this into each change identifier. The expectations here leave identifiers out,
// so the value itself does not show in them.
constexpr std::string_view match_id = "m_aaaaaaaaaaaaaaaaaaaaaaaaaa";

// The analysis is taken from r.drawing after the move, because `parsed` has given its drawing away
// by then. The cut_etch profile decides how the layers count, so each test reads its drawings
// under the same profile.
Loaded::Read read(const std::string& dxf) {
  auto parsed = kavrin_io_dxf::read(dxf);
  EXPECT_TRUE(parsed.ok());
  Loaded::Read r;
  r.drawing = std::move(parsed).value();
  r.analysis = kavrin_inspect::analyze(r.drawing, kavrin_inspect::Profile::cut_etch());
  return r;
}

// Prints "-" for an empty value, "?" for one that is neither known nor empty, text as it stands,
// and numbers with three decimals, so 30.3 becomes "30.300". Differences below the third decimal
// do not show in the expected strings.
std::string shown(const Value& v) {
  const auto* k = std::get_if<Value::Known>(&v.variant);
  if (!k) return std::holds_alternative<Value::Empty>(v.variant) ? "-" : "?";
  if (const auto* text = std::get_if<std::string>(&k->value.variant)) return *text;
  char buffer[40];
  const double number = std::get<double>(k->value.variant);
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, number,
                                           std::chars_format::fixed, 3).ptr);
}

// "code before after severity", then the sides its references name and the boxes it has.
std::string shown(const Change& c) {
  // One letter per reference, in the order of source_refs: a change that names an entity on both
  // sides gives "ab", an added one gives "b". A reference that is not a DXF entity shows as "?".
  std::string refs;
  for (const SourceRef& r : c.source_refs) {
    const auto* e = std::get_if<SourceRef::DxfEntity>(&r.variant);
    refs += e ? (e->side == Side::A ? "a" : "b") : "?";
  }
  // The enumerator's number is the index into the table of names, so the table must keep the order
  // of the Severity enumerators.
  const std::string_view severity = json_names(c.severity)[static_cast<std::size_t>(c.severity)];
  return std::string(c.kind.text()) + " " + shown(c.before_value) + " " + shown(c.after_value) +
         " " + std::string(severity) + " [" + refs + "]" + (c.bbox_a ? " A" : "") +
         (c.bbox_b ? " B" : "");
}

std::vector<std::string> shown(const ChangeList& changes) {
  std::vector<std::string> out;
  for (const Change& c : changes) out.push_back(shown(c));
  return out;
}

// The two limits split the cases below: a shift of 0.004 is above 0.001 but within 0.01 and comes
// out as a notice, while a shift of 0.3 is above both and comes out as a change.
ToleranceProfile tolerance() {
  ToleranceProfile t;
  t.compare_abs_mm = 0.001;
  t.notice_abs_mm = 0.01;
  return t;
}

// The plate 100 x 40 with a hole of diameter 10, turned a quarter turn about the origin.
std::string turned() {
  // A quarter turn takes (x, y) to (-y, x): the corner (100, 40) goes to (-40, 100) and the hole
  // at (30, 20) to (-20, 30). A change to the base plate has to be carried over here by the same
  // rule.
  return drawing()
      .polyline({{0, 0}, {0, 100}, {-40, 100}, {-40, 0}}, true)
      .hole(-20, 30, 10)
      .dxf();
}

std::string with_version(std::string dxf, std::string_view version) {
  // Swaps the first "AC1015" in the text for another version and leaves the rest alone. The text
  // must contain that mark, since replace throws when find has no position to give.
  return dxf.replace(dxf.find("AC1015"), 6, version);
}

// Each case changes one aspect of the plate and states the full output, so an extra change fails
// the case as much as a lacking one. A hole is given and reported by its diameter: the one of
// radius 2.5 shows as 5.000.
TEST(DrawingChanges, FromTheComparison) {
  const std::string base = plate(100, 40).hole(30, 20, 10).dxf();
  struct Case {
    std::string name, a, b;
    // The lists are compared in order, and an empty list means that nothing of that sort may be
    // reported.
    std::vector<std::string> geometry, process, evidence;
  } cases[] = {
      {"hole moved 0.3 in x", base, plate(100, 40).hole(30.3, 20, 10).dxf(),
       {"geometry.circle_center_x 30.000 30.300 change [ab] A B"}, {}, {}},
      {"hole moved 0.3 in x and 0.2 in y", base, plate(100, 40).hole(30.3, 20.2, 10).dxf(),
       {"geometry.circle_center_x 30.000 30.300 change [ab] A B",
        "geometry.circle_center_y 20.000 20.200 change [ab] A B"},
       {}, {}},
      {"hole moved within the notice tolerance", base, plate(100, 40).hole(30.004, 20, 10).dxf(),
       {"geometry.circle_center_x 30.000 30.004 notice [ab] A B"}, {}, {}},
      {"hole of radius 2.5 removed", plate(100, 40).hole(30, 20, 5).dxf(), plate(100, 40).dxf(),
       {"geometry.circle_removed 5.000 - change [a] A"}, {}, {}},
      {"hole added", plate(100, 40).dxf(), plate(100, 40).hole(30, 20, 6).dxf(),
       {"geometry.circle_added - 6.000 change [b] B"}, {}, {}},
      {"hole widened", base, plate(100, 40).hole(30, 20, 10.5).dxf(),
       {"geometry.circle_diameter 10.000 10.500 change [ab] A B"}, {}, {}},
      {"outline made longer", base, plate(110, 40).hole(30, 20, 10).dxf(),
       {"geometry.outline_extent_x 100.000 110.000 change [ab] A B"}, {}, {}},
      {"hole moved to another layer", base, plate(100, 40).hole(30, 20, 10, "ETCH").dxf(),
       {}, {"process.layer CUT ETCH change [ab] A B"}, {}},
      {"a difference on an open contour is left to the quality findings",
       plate(100, 40).open_path({{10, 10}, {20, 10}, {20, 30}}).dxf(),
       plate(100, 40).open_path({{10, 10}, {25, 10}, {25, 30}}).dxf(), {}, {}, {}},
      {"text changed and added", plate(100, 40).text({5, 5}, "REV A").dxf(),
       plate(100, 40).text({5, 5}, "REV B").text({50, 30}, "NEW").dxf(),
       {}, {"process.text REV A REV B change [ab]", "process.text - NEW change [b]"}, {}},
      {"turned a quarter", base, turned(), {}, {},
       {"evidence.rotated", "evidence.transform_verified"}},
  };
  // One maker serves all the cases, so what it remembers of the last change is carried from one
  // case into the next and must not leak into the output.
  const ChangeMaker maker(match_id);
  for (const Case& c : cases) {
    const Loaded::Read a = read(c.a);
    const Loaded::Read b = read(c.b);
    // Both sides bear the same file name, which keeps evidence.renamed out of the expected lists.
    const DrawingChanges out = compare_drawings(maker, {"p.dxf", a, c.a}, {"p.dxf", b, c.b}, tolerance());
    EXPECT_EQ(shown(out.geometry), c.geometry) << c.name;
    EXPECT_EQ(shown(out.process), c.process) << c.name;
    EXPECT_EQ(std::vector<std::string>(out.evidence.begin(), out.evidence.end()), c.evidence) << c.name;
    EXPECT_TRUE(out.comparison) << c.name;
    // The quarter turn is the one case here with evidence, and also the one where a transform is
    // expected, so a non-empty evidence list stands for both. A new case with evidence but no
    // transform would need a flag of its own.
    EXPECT_EQ(out.transform.has_value(), !c.evidence.empty()) << c.name;
  }
}

TEST(DrawingChanges, ATurnedPartKeepsItsPlacement) {
  const Loaded::Read a = read(plate(100, 40).hole(30, 20, 10).dxf());
  const Loaded::Read b = read(turned());
  const DrawingChanges out = compare_drawings(ChangeMaker(match_id), {"p.dxf", a, {}}, {"p.dxf", b, {}}, tolerance());
  // An assertion rather than an expectation, because the next lines dereference the transform.
  ASSERT_TRUE(out.transform);
  // The absolute value accepts a turn of either sign; the test fixes the size of the angle, not
  // its direction.
  EXPECT_NEAR(std::fabs(out.transform->rotation_rad), std::numbers::pi / 2, 1e-9);
  EXPECT_FALSE(out.transform->mirrored);
  EXPECT_EQ(out.comparison->verdict, kavrin_compare::verdicts::equivalent);
}

TEST(DrawingChanges, EvidenceFromTheFiles) {
  const std::string base = plate(100, 40).hole(30, 20, 10).dxf();
  // Same drawing, same length, another version mark: the bytes differ while the geometry does not,
  // which separates "saved anew" from "identical bytes".
  const std::string newer = with_version(base, "AC1032");
  // The contents are DXF text throughout, so a format change can come from the file name alone.
  // "part.dxf" against "part.DWG" gives evidence.format_changed and nothing else, while "p.dxf"
  // against "q.dwg" counts as renamed and saved anew.
  struct Case {
    std::string name, file_a, dxf_a, file_b, dxf_b;
    std::vector<std::string> evidence;
  } cases[] = {
      {"identical bytes under another name", "p.dxf", base, "q.dxf", base,
       {"evidence.bytes_identical", "evidence.renamed"}},
      {"another format, whatever the versions", "part.dxf", base, "part.DWG", newer,
       {"evidence.format_changed"}},
      {"saved by a newer release", "p.dxf", base, "p.dxf", newer, {"evidence.saved_anew"}},
      {"renamed and saved anew", "p.dxf", base, "q.dwg", newer,
       {"evidence.renamed", "evidence.saved_anew"}},
  };
  for (const Case& c : cases) {
    const Loaded::Read a = read(c.dxf_a);
    const Loaded::Read b = read(c.dxf_b);
    const DrawingChanges out =
        compare_drawings(ChangeMaker(match_id), {c.file_a, a, c.dxf_a}, {c.file_b, b, c.dxf_b}, tolerance());
    EXPECT_EQ(std::vector<std::string>(out.evidence.begin(), out.evidence.end()), c.evidence) << c.name;
    // The expected flag is read from the case's name: it is true just for names that contain
    // "saved". Rewording a name can therefore change what is expected.
    EXPECT_EQ(out.saved_anew, c.name.find("saved") != std::string::npos) << c.name;
    EXPECT_TRUE(out.geometry.empty() && out.process.empty()) << c.name;
  }
}

TEST(DrawingChanges, MirrorAndScaleNotes) {
  // Two holes of different diameter make the plate lopsided. Mirroring in y takes both from y = 10
  // to 40 - 10 = 30, whereas a half turn would also swap their x positions, so no rotation can
  // explain the first case. The second case doubles every measure, hence the factor 2.0.
  const std::string a = plate(100, 40).hole(30, 10, 10).hole(70, 10, 6).dxf();
  const std::pair<std::string, std::string> cases[] = {
      {plate(100, 40).hole(30, 30, 10).hole(70, 30, 6).dxf(),
       R"({"code":"quality.possible_mirror","severity":"review","params":{},"source_refs":[{"type":"file","side":"b","file":"q.dxf"}]})"},
      {plate(200, 80).hole(60, 20, 20).hole(140, 20, 12).dxf(),
       R"({"code":"quality.possible_scale","severity":"notice","params":{"factor":2.0},"source_refs":[{"type":"file","side":"b","file":"q.dxf"}]})"},
  };
  const Loaded::Read read_a = read(a);
  for (const auto& [b, expected] : cases) {
    const Loaded::Read read_b = read(b);
    const DrawingChanges out =
        compare_drawings(ChangeMaker(match_id), {"p.dxf", read_a, {}}, {"q.dxf", read_b, {}}, tolerance());
    ASSERT_EQ(out.quality.size(), 1u);
    EXPECT_EQ(kavrin_model::json::to_text(out.quality[0]), expected);
  }
}

// Side A has no unit, so the added hole on side B must not be reported as a change. The evidence
// holds the renaming alone: two empty texts do not count as identical bytes.
TEST(DrawingChanges, WithoutAUnitOnlyTheFilesSpeak) {
  const Loaded::Read a = read(plate(100, 40).no_units().dxf());
  const Loaded::Read b = read(plate(100, 40).hole(30, 20, 10).dxf());
  const DrawingChanges out = compare_drawings(ChangeMaker(match_id), {"p.dxf", a, {}}, {"q.dxf", b, {}}, tolerance());
  EXPECT_EQ(out.evidence, std::vector<std::string_view>{"evidence.renamed"});
  EXPECT_FALSE(out.comparison || out.transform);
  EXPECT_TRUE(out.geometry.empty() && out.quality.empty());
}

TEST(DrawingChanges, OfAPosition) {
  package::Package pa, pb;
  ASSERT_TRUE(pa.add("p.dxf", plate(100, 40).dxf(), {}));
  ASSERT_TRUE(pb.add("p.dxf", plate(100, 40).hole(30, 20, 6).dxf(), {}));
  // Adding succeeds although the content is no drawing; the content is only parsed by load(),
  // which leaves this file without a read drawing.
  ASSERT_TRUE(pb.add("bad.dxf", "not a drawing", {}));
  const RunSpec spec = default_spec(&pa, pb);
  SideData a(Side::A, pa, spec);
  SideData b(Side::B, pb, spec);
  a.load(spec, nullptr);
  b.load(spec, nullptr);
  using State = Position::Held::State;
  Position both;
  both.a = {State::File, "p.dxf", nullptr};
  both.b = {State::File, "p.dxf", nullptr};
  // The variants are copied from `both` and differ from it in one point each: a file that could
  // not be read, and a side with no file at all. Either one must give an empty result.
  Position unread = both;
  unread.b.file = "bad.dxf";
  Position one_sided = both;
  one_sided.b = {};
  const ChangeMaker maker(match_id);
  EXPECT_EQ(shown(drawing_changes(maker, both, &a, b, spec.tolerance_profile).geometry),
            std::vector<std::string>{"geometry.circle_added - 6.000 change [b] B"});
  for (const Position* p : {&unread, &one_sided}) {
    const DrawingChanges out = drawing_changes(maker, *p, &a, b, spec.tolerance_profile);
    EXPECT_TRUE(out.evidence.empty() && out.geometry.empty() && !out.comparison);
  }
  // A null side A means there is nothing to compare against, even though the position names a file
  // on both sides.
  EXPECT_FALSE(drawing_changes(maker, both, nullptr, b, spec.tolerance_profile).comparison);
}

// A kept comparison is handed over once and is the one a new comparison gives; small pairs and
// pairs asked for only once are compared anew.
TEST(Comparisons, KeptOnceAndEqualToANewComparison) {
  // Makes 100 holes on a pitch of 20, large enough to be worth keeping. Just the hole at i = 4, j
  // = 7, centred at (90, 150), is shifted in x by `moved`, so the two plates differ in a single
  // circle.
  auto perforated = [](double moved) {
    auto p = plate(200, 200);
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) p.hole(10 + 20 * i + (i == 4 && j == 7 ? moved : 0), 10 + 20 * j, 6);
    return read(p.dxf());
  };
  const Loaded::Read a = perforated(0), b = perforated(0.5);
  const Loaded::Read small_a = read(plate(50, 40).hole(10, 10, 5).dxf());
  const Loaded::Read small_b = read(plate(50, 40).hole(10, 12, 5).dxf());
  // The direct comparison must use the same tolerances as `kept`, or the results could differ for
  // that reason alone.
  const auto fresh = [&](const Loaded::Read& x, const Loaded::Read& y) {
    return kavrin_compare::compare(x.drawing, x.analysis, y.drawing, y.analysis,
                                   kavrin_compare::Tolerances::of(tolerance()));
  };
  Comparisons kept(tolerance());
  // The last pair is the first one swapped. A result kept for (a, b) must not be handed out for
  // (b, a), since before and after trade places.
  for (const auto& [x, y] : {std::pair{&a, &b}, {&small_a, &small_b}, {&b, &a}}) {
    const kavrin_compare::Comparison expected = fresh(*x, *y);
    EXPECT_NE(expected.verdict, kavrin_compare::verdicts::same);
    // A second fresh comparison goes to the keeper, so `expected` stays independent of what is
    // stored.
    if (kept.make_room(*x, *y)) kept.keep(*x, *y, fresh(*x, *y));
    EXPECT_FALSE(kept.make_room(*x, *y));  // kept already, or not worth keeping
    // The first take may hand over a kept comparison; by the second it is gone and has to be
    // computed anew. Both must equal the direct result.
    EXPECT_EQ(kept.take(*x, *y), expected);
    EXPECT_EQ(kept.take(*x, *y), expected);
  }
}

}  // namespace
}  // namespace kavrin_engine
