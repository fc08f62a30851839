/*
 * Tests how diagnostics and changes are put together: severities and units looked up by code,
 * numbers and references made finite, reference texts, identifiers, and the sharing of reference
 * lists between changes. The last tests cover entity and cell references and the marking of
 * defective contours. Small helpers build one kind of reference each with some fields fixed, and
 * expected identifiers are recomputed with stable_id from the match identifier, the code and the
 * reference text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kavrin_engine/findings/change_maker.hpp"
#include "kavrin_engine/findings/diagnostic.hpp"
#include "kavrin_engine/findings/references.hpp"
#include "kavrin_model/ids.hpp"

namespace kavrin_engine {
namespace {

using kavrin_model::contract::CellRef;
using kavrin_model::contract::Unit;

constexpr double inf = std::numeric_limits<double>::infinity();
// The first part of the finding identifiers that the tests recompute, so it has to be the same
// text that the makers are built with.
const std::string match_id = kavrin_model::ids::stable_id("m", {"10", "a.dxf", "b.dxf"});

// The layer is fixed at CUT, which appears in none of the expected reference texts.
SourceRef entity(Side side, std::string file, std::optional<std::string> handle) {
  return SourceRef{
      SourceRef::DxfEntity{side, std::move(file), std::move(handle), "CUT", std::nullopt}};
}
// text must be a cell name that from_text accepts, such as C3, since the result is dereferenced at
// once.
SourceRef cell(Side side, std::string text) {
  return SourceRef{SourceRef::TableCell{side, "bom.csv", std::nullopt, *CellRef::from_text(text)}};
}
SourceRef region(Side side, std::uint32_t page, Box box) {
  return SourceRef{SourceRef::PdfRegion{side, "s.pdf", page, box}};
}
SourceRef face(std::vector<std::string> path, std::optional<std::uint32_t> number) {
  return SourceRef{SourceRef::StepFace{Side::A, "m.step", std::move(path), number}};
}

// Review is reached in three ways: match.ambiguous names it, commercial.quantity has an entry
// without a severity, and nowhere.registered stands for a code that find does not know.
TEST(Diagnostic, SeverityComesFromTheRegistry) {
  struct Case {
    std::string_view code;
    Severity severity;
  } cases[] = {
      {"quality.possible_scale", Severity::Notice}, {"file.parse_error", Severity::Error},
      {"match.ambiguous", Severity::Review},        {"bom.formula_value", Severity::Notice},
      {"commercial.quantity", Severity::Review},  // a change code: the registry names none
      {"nowhere.registered", Severity::Review},
  };
  for (const Case& c : cases) EXPECT_EQ(diagnostic(c.code, {}, {}).severity, c.severity) << c.code;
}

TEST(Diagnostic, ParametersSortedLaterWinsAndFinite) {
  EXPECT_TRUE(diagnostic("match.ambiguous", {}, {}).params.empty());

  // The integers go to the double overload of param, so the surviving count is compared with 2.0.
  // Three parameters become two because the name count repeats.
  Diagnostic d = diagnostic("x.y", {param("count", 1), param("b", "t"), param("count", 2)}, {});
  ASSERT_EQ(d.params.size(), 2u);
  EXPECT_EQ(d.params.begin()->first, "b");
  EXPECT_EQ(d.params.at("count"), Scalar{2.0});

  // An infinity becomes the largest finite double with its sign kept, while NaN is expected as the
  // positive one.
  constexpr double largest = std::numeric_limits<double>::max();
  d = diagnostic("x.y", {param("a", inf), param("b", -inf), param("c", std::nan(""))}, {});
  EXPECT_EQ(d.params.at("a"), Scalar{largest});
  EXPECT_EQ(d.params.at("b"), Scalar{-largest});
  EXPECT_EQ(d.params.at("c"), Scalar{largest});
}

TEST(Diagnostic, ReferencesKeptInOrderRegionsOnlyWhenFinite) {
  // Only the middle reference has a box with an infinite number. It becomes a plain reference to
  // s.pdf in the same place, so the list keeps its length and the region after it keeps its index.
  std::vector<SourceRef> refs{cell(Side::B, "C3"), region(Side::A, 1, {0, 0, inf, 1}),
                              region(Side::A, 2, {0, 0, 1, 1})};
  Diagnostic d = diagnostic("bom.no_drawing", {}, refs);
  ASSERT_EQ(d.source_refs.size(), 3u);
  EXPECT_EQ(d.source_refs[0], refs[0]);
  EXPECT_EQ(d.source_refs[1], file_ref(Side::A, "s.pdf"));
  EXPECT_EQ(d.source_refs[2], refs[2]);
}

TEST(ChangeMaker, ReferenceParts) {
  struct Case {
    std::vector<SourceRef> refs;
    // These numbers are matched in order to the DXF entity references alone. In the case with {3,
    // 7}, 3 belongs to 2A, which its handle already names, the file reference takes none, and 7
    // goes to the entity of b.dxf. When the numbers run out, as with {4} for two entities, the
    // second is written with its file only.
    std::vector<std::uint64_t> entities;
    // Parts are joined with a bar. Box numbers show a fraction unless they are in exponent form:
    // 123 becomes 123.0, 1e15 is written out but 1e16 is not, 0.0001 stays plain but 1e-5 does
    // not, and negative zero keeps its sign. An empty face path leaves nothing between its two
    // colons.
    std::string text;
  } cases[] = {
      {{}, {}, ""},
      {{entity(Side::A, "part.dxf", std::nullopt)}, {}, "A:part.dxf"},
      {{entity(Side::B, "part.dxf", "1F")}, {}, "B:1F"},
      // Entities without a handle are told apart by their index; with one, the index is unused.
      {{entity(Side::A, "part.dxf", std::nullopt)}, {5}, "A:part.dxf:5"},
      {{entity(Side::B, "part.dxf", "1F")}, {5}, "B:1F"},
      {{entity(Side::A, "a.dxf", "2A"), file_ref(Side::B, "b.dxf"),
        entity(Side::B, "b.dxf", std::nullopt)},
       {3, 7},
       "A:2A|B:b.dxf|B:b.dxf:7"},
      {{entity(Side::A, "a.dxf", std::nullopt), entity(Side::A, "a.dxf", std::nullopt)},
       {4},
       "A:a.dxf:4|A:a.dxf"},
      {{file_ref(Side::A, "x/y.dxf")}, {}, "A:x/y.dxf"},
      {{cell(Side::A, "C12"), cell(Side::B, "D3")}, {}, "A:C12|B:D3"},
      {{region(Side::B, 3, {0, 12.5, 1e-5, 2.5e16})}, {}, "B:s.pdf:3:[0.0, 12.5, 1e-5, 2.5e16]"},
      {{region(Side::A, 1, {-0.0, 0.0001, 123, 1e15})},
       {},
       "A:s.pdf:1:[-0.0, 0.0001, 123.0, 1000000000000000.0]"},
      {{region(Side::A, 1, {-1.5e-7, 0.1, 1e16, 123456789.125})},
       {},
       "A:s.pdf:1:[-1.5e-7, 0.1, 1e16, 123456789.125]"},
      {{face({"root", "bracket"}, 4)}, {}, "A:m.step:root/bracket:Some(4)"},
      {{face({}, std::nullopt)}, {}, "A:m.step::None"},
  };
  for (const Case& c : cases) EXPECT_EQ(reference_text(c.refs, c.entities), c.text);
}

TEST(ChangeMaker, IdentifierOverMatchCodeAndReferences) {
  const ChangeMaker maker(match_id);
  // Only the references and entity numbers vary here; code, values, confidence and severity stay
  // fixed, so a difference between two results comes from those two arguments.
  auto id_of = [&](std::vector<SourceRef> refs, std::vector<std::uint64_t> entities = {}) {
    // The std::string copy outlives the temporary Change whose identifier it is taken from.
    return std::string(
        maker
            .make("geometry.circle_diameter", known(5.0), known(6.0), std::move(refs), std::nullopt,
                  std::nullopt, "confidence.analytic", Severity::Change, entities)
            .id.text());
  };
  // A change without references still gets an identifier, made with an empty third part.
  EXPECT_EQ(id_of({}),
            kavrin_model::ids::stable_id("f", {match_id, "geometry.circle_diameter", ""}));
  const auto no_handle = entity(Side::A, "part.dxf", std::nullopt);
  EXPECT_EQ(id_of({no_handle}), kavrin_model::ids::stable_id(
                                    "f", {match_id, "geometry.circle_diameter", "A:part.dxf"}));
  // Same code, same references: the same identifier; handle-less entities with other indices
  // differ.
  EXPECT_EQ(id_of({no_handle}, {1}), id_of({no_handle}, {1}));
  // The numbers reach the text as A:part.dxf:1 and A:part.dxf:2, which keeps two entities of one
  // file apart.
  EXPECT_NE(id_of({no_handle}, {1}), id_of({no_handle}, {2}));
  // The same code and references under another match must give another finding.
  const std::string other_match = "m_" + std::string(26, 'a');
  EXPECT_NE(id_of({no_handle}),
            ChangeMaker(other_match)
                .make("geometry.circle_diameter", known(5.0), known(6.0), {no_handle}, std::nullopt,
                      std::nullopt, "confidence.analytic", Severity::Change)
                .id.text());
}

// One maker reuses the identifier of the change before when code and references repeat: a run
// of changes that alternates them must still give each its own.
// A run of changes: the same code and references again, another code, other references, the
// same references on other entities, none.
struct IdentifierCase {
  // code and text are views of string literals, so cases can be returned and copied; a view of a
  // temporary string would dangle.
  std::string_view code;
  std::vector<SourceRef> refs;
  std::vector<std::uint64_t> entities;
  std::string_view text;
};
// The order of the cases matters, because each one is judged against the one before. Row 1 repeats
// row 0, row 2 changes only the code, and row 3 changes it back. Rows 6 and 7 have equal
// references but other entity numbers, so their identifiers differ. The last row returns to the
// first references after an empty list.
std::vector<IdentifierCase> identifier_cases() {
  const auto hole = entity(Side::A, "part.dxf", "2F");
  const auto slot = entity(Side::A, "part.dxf", "30");
  const auto no_handle = entity(Side::A, "part.dxf", std::nullopt);
  return {
      {"geometry.circle_diameter", {hole}, {}, "A:2F"},
      {"geometry.circle_diameter", {hole}, {}, "A:2F"},
      {"geometry.circle_center_x", {hole}, {}, "A:2F"},
      {"geometry.circle_diameter", {hole}, {}, "A:2F"},
      {"geometry.circle_diameter", {slot}, {}, "A:30"},
      {"geometry.circle_diameter", {hole, slot}, {}, "A:2F|A:30"},
      {"geometry.circle_diameter", {no_handle}, {1}, "A:part.dxf:1"},
      {"geometry.circle_diameter", {no_handle}, {2}, "A:part.dxf:2"},
      {"geometry.circle_diameter", {}, {}, ""},
      {"geometry.circle_diameter", {hole}, {}, "A:2F"},
  };
}

TEST(ChangeMaker, IdentifierOfEachChangeInARun) {
  const ChangeMaker maker(match_id);
  const std::vector<IdentifierCase> cases = identifier_cases();
  using Case = IdentifierCase;
  // Declared outside the loop because each change ends with its turn; holding its list lets the
  // next turn ask whether the two share it.
  kavrin_model::contract::SourceRefs previous;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The confidence changes on its own, between changes of one code and references.
    const std::string_view confidence =
        i % 3 == 1 ? "confidence.residual_only" : "confidence.analytic";
    const Change change = maker.make(c.code, known(5.0), known(6.0), c.refs, std::nullopt,
                                     std::nullopt, confidence, Severity::Change, c.entities);
    EXPECT_EQ(change.id.text(), kavrin_model::ids::stable_id("f", {match_id, c.code, c.text}))
        << c.code << " " << c.text;
    EXPECT_EQ(change.kind.text(), c.code) << i;
    EXPECT_EQ(change.unit, Unit::Mm) << i;
    // Turn 1 repeats the code and references of turn 0 with another confidence, as 1 % 3 is 1. A
    // reason carried over together with the identifier would fail here.
    EXPECT_EQ(change.confidence_reason.text(), confidence) << i;
    // A change with the references of the one before shares that one's list.
    EXPECT_EQ(change.source_refs, c.refs) << i;
    if (i > 0) {
      // Equal references alone decide the sharing. Turn 2 has another code than turn 1 and still
      // shares its list, and turn 7 shares with turn 6 although the entity numbers differ. Unequal
      // references must not share.
      EXPECT_EQ(change.source_refs.shares(previous), c.refs == cases[i - 1].refs) << i;
    }
    previous = change.source_refs;
  }
}

// Lists that findings share already: a change handed the very list of the one before, or an equal
// one of its own, takes the identifier and list that the references make.
TEST(ChangeMaker, IdentifierOfEachChangeOnSharedLists) {
  // Then entities that only references with a handle stand for, which the text does not name.
  std::vector<IdentifierCase> cases = identifier_cases();
  const auto hole = entity(Side::A, "part.dxf", "2F");
  const auto no_handle = entity(Side::A, "part.dxf", std::nullopt);
  // The numbers 7 and 8 belong to an entity with a handle, so both cases keep the text A:2F and
  // must get the same identifier.
  cases.push_back({"geometry.circle_diameter", {hole}, {7}, "A:2F"});
  cases.push_back({"geometry.circle_diameter", {hole}, {8}, "A:2F"});
  // Here the first number belongs to the handle and the second to the entity without one. Going
  // from {3, 4} to {5, 4} leaves the text alone.
  cases.push_back({"geometry.circle_diameter", {hole, no_handle}, {3, 4}, "A:2F|A:part.dxf:4"});
  cases.push_back({"geometry.circle_diameter", {hole, no_handle}, {5, 4}, "A:2F|A:part.dxf:4"});
  // Now the second number changes from 4 to 6, which the text does show, so a maker that looked at
  // the references alone would give the identifier of the case before.
  cases.push_back({"geometry.circle_diameter", {hole, no_handle}, {5, 6}, "A:2F|A:part.dxf:6"});
  for (const bool same_block : {true, false}) {
    // Each pass gets its own maker, so nothing remembered from the first pass can help the second.
    const ChangeMaker maker(match_id);
    kavrin_model::contract::SourceRefs given;
    for (const IdentifierCase& c : cases) {
      // In the first pass, neighbouring cases with equal references are handed the same list
      // again. In the second, each case gets a newly built list with equal content. Both passes
      // must reach the same identifiers.
      if (!same_block || !(given == c.refs)) given = kavrin_model::contract::SourceRefs(c.refs);
      const Change change =
          maker.make_sharing(c.code, known(5.0), known(6.0), given, std::nullopt, std::nullopt,
                             "confidence.analytic", Severity::Change, c.entities);
      EXPECT_EQ(change.id.text(), kavrin_model::ids::stable_id("f", {match_id, c.code, c.text}))
          << c.code << " " << c.text << " " << same_block;
      EXPECT_EQ(change.source_refs, c.refs) << c.text;
    }
  }
}

TEST(ChangeMaker, UnitFromTheRegistryFieldsAsGiven) {
  struct Case {
    std::string_view code;
    Unit unit;
  } cases[] = {
      {"commercial.quantity", Unit::Count},
      {"geometry.circle_diameter", Unit::Mm},
      {"process.layer", Unit::None},
      {"nowhere.registered", Unit::None},
  };
  const ChangeMaker maker(match_id);
  for (const Case& c : cases) {
    // The arguments are unlike on purpose for the checks below: 4.0 before and an empty value
    // after, a box on the first side and none on the second. Swapped sides would show.
    Change change =
        maker.make(c.code, known(4.0), empty_value(), {cell(Side::A, "C3")}, Box{1, 2, 3, 4},
                   std::nullopt, "confidence.table_cell", Severity::Change);
    EXPECT_EQ(change.unit, c.unit) << c.code;
    EXPECT_EQ(change.kind.text(), c.code);
    EXPECT_EQ(change.before_value, known(4.0));
    EXPECT_EQ(change.after_value, empty_value());
    EXPECT_EQ(change.source_refs, std::vector<SourceRef>{cell(Side::A, "C3")});
    EXPECT_EQ(change.bbox_a, (Box{1, 2, 3, 4}));
    EXPECT_EQ(change.bbox_b, std::nullopt);
    EXPECT_EQ(change.confidence_reason.text(), "confidence.table_cell");
    EXPECT_EQ(change.severity, Severity::Change);
  }
}

TEST(ChangeMaker, NumbersThatAreNotFiniteAreNotWritten) {
  const ChangeMaker maker(match_id);
  // Each kind of input is handled in its own way: a value becomes Unknown, a box is left out, and
  // a region in the references is reduced to its file. The finite second box must survive.
  Change change = maker.make("geometry.circle_diameter", known(inf), known(std::nan("")),
                             {region(Side::A, 1, {0, 0, inf, 1})}, Box{0, 0, inf, 1},
                             Box{0, 0, 1, 1}, "confidence.analytic", Severity::Change);
  EXPECT_EQ(change.before_value, Value{Value::Unknown{}});
  EXPECT_EQ(change.after_value, Value{Value::Unknown{}});
  EXPECT_EQ(change.bbox_a, std::nullopt);
  EXPECT_EQ(change.bbox_b, (Box{0, 0, 1, 1}));
  EXPECT_EQ(change.source_refs, std::vector<SourceRef>{file_ref(Side::A, "s.pdf")});
  // The identifier is made from the reduced reference, so its text is A:s.pdf without page or box.
  EXPECT_EQ(change.id.text(),
            kavrin_model::ids::stable_id("f", {match_id, "geometry.circle_diameter", "A:s.pdf"}));
}

TEST(EntityRefs, IndicesWithinTheDrawing) {
  kavrin_geom::Drawing drawing;
  for (int i = 0; i < 10; ++i) {
    const std::string layer = "L" + std::to_string(i);
    kavrin_geom::Entity e = drawing.entity(kavrin_geom::shape::Point{}, layer);
    // Only entity 5 gets a handle, so the references below cover both forms.
    if (i == 5) drawing.set_handle(e, "1F");
    // Every entity gets a block path, yet the expected references leave their last field empty.
    const kavrin_geom::NameId block = drawing.names.intern("BLOCK");
    drawing.set_block_path(e, drawing.block_paths.intern(std::span(&block, 1)));
    drawing.entities.push_back(e);
  }
  // kept starts with a number of its own to show that indices are appended and earlier content
  // stays.
  std::vector<std::uint64_t> kept{42};
  const std::vector<std::uint64_t> indices{5, 999, 3};
  // 999 lies beyond the ten entities and is left out of both results, so refs and the new part of
  // kept still match by position, in the order asked for: 5, then 3.
  std::vector<SourceRef> refs = entity_refs(Side::B, "p.dxf", drawing, indices, &kept);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0], SourceRef{(SourceRef::DxfEntity{Side::B, "p.dxf", "1F", "L5", std::nullopt})});
  EXPECT_EQ(refs[1],
            SourceRef{(SourceRef::DxfEntity{Side::B, "p.dxf", std::nullopt, "L3", std::nullopt})});
  EXPECT_EQ(kept, (std::vector<std::uint64_t>{42, 5, 3}));
  // subspan(1) skips the 42, which lines the numbers up with the two references.
  EXPECT_EQ(reference_text(refs, std::span(kept).subspan(1)), "B:1F|B:p.dxf:3");
  // 10 is the first index past the end of ten entities.
  EXPECT_TRUE(entity_refs(Side::A, "p.dxf", drawing, std::vector<std::uint64_t>{10}).empty());
}

TEST(CellRef, FieldColumnsAndTheKeyFallback) {
  bom::Bom parts;
  // Columns count from 0: 2 is C, 25 is Z, 26 is AA and 27 is AB. Rows count from 1.
  parts.columns = {{bom::Field::PartNumber, 2}, {bom::Field::Quantity, 27}};
  parts.sheet = "Parts";
  auto table_cell = [](std::string sheet, std::string text) {
    return SourceRef{
        SourceRef::TableCell{Side::A, "bom.xlsx", std::move(sheet), *CellRef::from_text(text)}};
  };
  // There is no Key column, so the part number column 2 stands in and row 7 gives C7.
  EXPECT_EQ(cell_ref(Side::A, "bom.xlsx", parts, bom::Field::Key, 7), table_cell("Parts", "C7"));
  EXPECT_EQ(cell_ref(Side::A, "bom.xlsx", parts, bom::Field::Quantity, 3),
            table_cell("Parts", "AB3"));
  // Key alone has a fallback; a Material without a column gives no reference.
  EXPECT_EQ(cell_ref(Side::A, "bom.xlsx", parts, bom::Field::Material, 3), std::nullopt);
  EXPECT_EQ(cell_ref(Side::A, "bom.xlsx", parts, bom::Field::Quantity, 0),
            std::nullopt);  // no row 0

  bom::Bom keyed;
  // Key has a column of its own here, so the result is A2 and not B2 from the part number. No
  // sheet is set, so the reference has none.
  keyed.columns = {{bom::Field::Key, 0}, {bom::Field::PartNumber, 1}};
  auto ref = cell_ref(Side::B, "bom.csv", keyed, bom::Field::Key, 2);
  ASSERT_TRUE(ref);
  const auto& text_cell = std::get<SourceRef::TableCell>(ref->variant);
  EXPECT_EQ(text_cell.cell.text(), "A2");
  EXPECT_EQ(text_cell.sheet, std::nullopt);
}

TEST(Defective, OnlyFaultsOnTheContoursOwnEntities) {
  using K = kavrin_inspect::IssueKind;
  kavrin_inspect::Analysis analysis;
  analysis.contours.resize(2);
  analysis.contours[0].entities = {1, 2, 3};
  analysis.contours[1].entities = {7, 8};
  // Contour 0 is marked through entity 3 of the open contour. The duplicate edge touches entity 7
  // of contour 1 but is not a kind that marks, and the branching issue names no entity.
  analysis.issues = {{K{K::OpenContour{0.5}}, {3}, {}},
                     {K{K::DuplicateEdge{2}}, {7}, {}},
                     {K{K::Branching{3}}, {}, {}}};
  EXPECT_EQ(defective_contours(analysis), (std::vector<char>{1, 0}));

  // Entity 9 is in neither contour, but 8 alone is enough to mark contour 1. The pair is out of
  // order, which the search must cope with.
  analysis.issues.push_back({K{K::SelfIntersection{}}, {9, 8}, {}});
  EXPECT_EQ(defective_contours(analysis), (std::vector<char>{1, 1}));
}

}  // namespace
}  // namespace kavrin_engine
