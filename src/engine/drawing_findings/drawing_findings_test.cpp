/*
 * Checks which diagnostics each state of a drawing file gives, in which order and with which
 * references. Most expectations compare the complete JSON text of a finding, so code, severity,
 * parameters and references are fixed together. States are either placed in a map by hand, which
 * reaches cases that are hard to get from a real file, or produced by loading a package into
 * SideData. The last test looks at sharing between neighbouring findings, which the JSON text
 * cannot show.
 */
#include "kavrin_engine/drawing_findings/drawing_findings.hpp"

#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine {
namespace {

using DwgKind = kavrin_io_dwg::DwgError::Kind;
using Map = std::map<std::string, Loaded, std::less<>>;

std::vector<std::string> texts(const std::vector<Diagnostic>& findings) {
  std::vector<std::string> out;
  for (const Diagnostic& d : findings) out.push_back(kavrin_model::json::to_text(d));
  return out;
}

// Builds the expected JSON of a finding that refers to a whole file. Side b and the name p.dxf are
// fixed, so a test that uses it must load its drawing under those. `params` is inserted as raw
// JSON with its keys in alphabetical order: "count" stands before "entity" although the code
// passes the entity first.
std::string on_file(std::string_view code, std::string_view severity, std::string_view params = "{}") {
  return R"({"code":")" + std::string(code) + R"(","severity":")" + std::string(severity) +
         R"(","params":)" + std::string(params) +
         R"(,"source_refs":[{"type":"file","side":"b","file":"p.dxf"}]})";
}

// Each state must give exactly one finding and the result false. The three DWG kinds at the end of
// the table share file.dwg_unreadable, and EmptyFile shares its code with NotDwg.
TEST(DrawingFindings, ADrawingThatWasNotRead) {
  struct Case {
    std::optional<Loaded> state;  // none: the name is not in the map
    std::string expected;
  } cases[] = {
      {std::nullopt, on_file("file.missing", "error")},
      {Loaded{Loaded::Missing{}}, on_file("file.missing", "error")},
      {Loaded{Loaded::Unparsed{17}}, on_file("file.parse_error", "error", R"({"line":17.0})")},
      {Loaded{Loaded::Unchecked{}}, on_file("file.dwg_unchecked", "review")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::of(DwgKind::EmptyFile)}},
       on_file("file.dwg_not_dwg", "error")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::of(DwgKind::NotDwg)}},
       on_file("file.dwg_not_dwg", "error")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::unsupported_release("AC1009")}},
       on_file("file.dwg_version_unsupported", "error", R"({"version":"AC1009"})")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::of(DwgKind::NoAnswer)}},
       on_file("file.dwg_reader_failed", "error")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::of(DwgKind::Unreadable)}},
       on_file("file.dwg_unreadable", "error")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::of(DwgKind::MalformedAnswer)}},
       on_file("file.dwg_unreadable", "error")},
      {Loaded{Loaded::Failed{kavrin_io_dwg::DwgError::bad_groups({})}},
       on_file("file.dwg_unreadable", "error")},
  };
  for (const Case& c : cases) {
    Map loaded;
    if (c.state) loaded.emplace("p.dxf", *c.state);
    std::vector<Diagnostic> quality;
    EXPECT_FALSE(drawing_findings(Side::B, loaded, "p.dxf", quality));
    EXPECT_EQ(texts(quality), std::vector<std::string>{c.expected});
  }
  std::vector<Diagnostic> quality;
  // With no file name there is nothing to report: false again, but with an empty list, unlike a
  // name that is absent from the map.
  EXPECT_FALSE(drawing_findings(Side::B, Map{}, std::nullopt, quality));
  EXPECT_TRUE(quality.empty());
}

// Entity records the reader keeps without a shape, added to a drawing's text.
std::string with_records(std::string dxf, std::string_view records) {
  // The records go in before the last 15 characters, so the text must end with exactly this string
  // and its last section must be the one for entities.
  const std::string end = "0\nENDSEC\n0\nEOF\n";
  return dxf.insert(dxf.size() - end.size(), records);
}

TEST(DrawingFindings, AReadDxfDrawing) {
  using kavrin_inspect::testing::plate;
  package::Package package;
  // TABLE occurs three times, with MESH in between. The findings must gather them by kind and come
  // out as MESH 1, TABLE 3.
  const std::string records = "0\nTABLE\n8\n0\n0\nMESH\n8\n0\n0\nTABLE\n8\n0\n0\nTABLE\n8\n0\n";
  // One file carries three sorts of trouble: no unit, an insert of a block that does not exist,
  // and records without a shape. Together they fix the order of the findings as issues, problems,
  // record kinds.
  ASSERT_TRUE(package.add("p.dxf", with_records(plate(10, 10).no_units().insert("NOPE", {1, 1}).dxf(), records), {}));
  ASSERT_TRUE(package.add("open.dxf", kavrin_inspect::testing::drawing().open_path({{0, 0}, {5, 0}, {5, 5}}).dxf(), {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData side(Side::B, package, spec);
  // The findings read the states that load() sets, so it has to run first.
  side.load(spec, nullptr);

  std::vector<Diagnostic> quality;
  EXPECT_TRUE(drawing_findings(side, "p.dxf", quality));
  EXPECT_EQ(texts(quality), (std::vector<std::string>{
                                on_file("quality.units_unknown", "review"),
                                on_file("file.missing_block", "review", R"({"block":"NOPE"})"),
                                on_file("file.unsupported_entity", "review", R"({"count":1.0,"entity":"MESH"})"),
                                on_file("file.unsupported_entity", "review", R"({"count":3.0,"entity":"TABLE"})"),
                            }));

  // drawing_findings appends, so the list is emptied before the second file.
  quality.clear();
  EXPECT_TRUE(drawing_findings(side, "open.dxf", quality));
  ASSERT_EQ(quality.size(), 1u);
  EXPECT_EQ(quality[0].code.text(), "quality.open_contour");
  // The whole open path is one entity and so gives one reference. With no handle in the drawing
  // the field is written as null, not left out.
  EXPECT_EQ(kavrin_model::json::to_text(quality[0].source_refs),
            R"([{"type":"dxf_entity","side":"b","file":"open.dxf","handle":null,"layer":"CUT"}])");
}

TEST(DrawingFindings, ADwgDrawingWithRemarks) {
  Loaded::Read read;
  read.drawing.version = "AC1018";
  read.drawing.entities.resize(1);
  // The drawing has one entity and the issue names index 7. Such an index yields no reference, and
  // because the issue did name something, the file is not put in its place: source_refs stays
  // empty.
  read.analysis.issues.push_back({{kavrin_inspect::IssueKind::ZeroSegment{}}, {7}, {}});  // beyond
  // Set before the integrity flag here, yet its finding is expected last, as the order belongs to
  // the code under test.
  read.remarks = 2;
  read.integrity_unchecked = true;
  Map loaded;
  loaded.emplace("p.dxf", Loaded{std::move(read)});
  std::vector<Diagnostic> quality;
  EXPECT_TRUE(drawing_findings(Side::B, loaded, "p.dxf", quality));
  EXPECT_EQ(texts(quality),
            (std::vector<std::string>{
                R"({"code":"quality.zero_segment","severity":"review","params":{},"source_refs":[]})",
                on_file("quality.dwg_integrity_unchecked", "notice", R"({"version":"AC1018"})"),
                on_file("quality.dwg_reader_remarks", "review", R"({"count":2.0})"),
            }));
}

// Every copy of a block names the same entities: the findings of such copies share one list,
// and one of parameters while those are equal too.
TEST(DrawingFindings, FindingsOnTheSameEntitiesShareTheirReferences) {
  Loaded::Read read;
  read.drawing.entities.resize(2);
  // Both entities get the same layer and no handle, so their references print alike and one string
  // serves for either.
  for (kavrin_geom::Entity& e : read.drawing.entities) read.drawing.set_layer(e, "CUT");
  // Each row meets a different neighbour: 1 repeats 0, 2 names fewer entities, 3 and 4 name none
  // and fall back to the file, and 5 names the same entities as 0 again.
  const std::vector<std::vector<std::uint32_t>> named = {{0, 1}, {0, 1}, {1}, {}, {}, {0, 1}};
  // The gap changes between 3 and 4, where the references stay equal, and stays the same between 4
  // and 5, where the references change. This shows that the two are shared independently.
  const double gaps[] = {2, 2, 2, 2, 3, 3};
  for (std::size_t i = 0; i < named.size(); ++i)
    read.analysis.issues.push_back({{kavrin_inspect::IssueKind::OpenContour{gaps[i]}}, named[i], {}});
  Map loaded;
  loaded.emplace("p.dxf", Loaded{std::move(read)});
  std::vector<Diagnostic> quality;
  EXPECT_TRUE(drawing_findings(Side::B, loaded, "p.dxf", quality));
  ASSERT_EQ(quality.size(), named.size());
  const std::string entity = R"({"type":"dxf_entity","side":"b","file":"p.dxf","handle":null,"layer":"CUT"})";
  const std::string both = "[" + entity + "," + entity + "]";
  const std::string file = R"([{"type":"file","side":"b","file":"p.dxf"}])";
  const std::string refs[] = {both, both, "[" + entity + "]", file, file, both};
  // Only the finding just before counts. Row 5 has the same references as row 0 but does not
  // follow it, so no sharing is expected there.
  const bool shares_last[] = {false, true, false, false, true, false};
  for (std::size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(kavrin_model::json::to_text(quality[i].source_refs), refs[i]) << i;
    EXPECT_EQ(quality[i].params.at("gap_mm"), Scalar{gaps[i]}) << i;
    // The first finding has no predecessor to share with.
    if (i == 0) continue;
    EXPECT_EQ(quality[i].source_refs.shares(quality[i - 1].source_refs), shares_last[i]) << i;
    EXPECT_EQ(quality[i].params.shares(quality[i - 1].params), gaps[i] == gaps[i - 1]) << i;
  }
}

}  // namespace
}  // namespace kavrin_engine
