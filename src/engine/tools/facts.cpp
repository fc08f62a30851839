/*
 * Builds the JSON description of one DXF drawing in a package: its sizes, unit, layers, entity
 * counts, findings, totals and version. The drawing is read first, then the caller's reading is
 * turned into a profile, and the analysis made with that profile feeds the helpers, each of which
 * returns one part of the document. A value that cannot be known, such as a size in millimetres
 * without a unit, is written as null and its key is kept. When the unit is unknown, a second
 * analysis in millimetres supplies the size in the file's own numbers.
 */
#include <array>
#include <limits>
#include <map>

#include "kavrin_engine/tools/reading.hpp"
#include "kavrin_engine/tools/version.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine::tools {

namespace {

namespace json = kavrin_model::json;
using kavrin_geom::DrawingUnit;
using kavrin_inspect::Analysis;
using kavrin_inspect::Process;

// Indexed by the numeric value of DrawingUnit, as is kUnitCodes, so both arrays must keep the
// order of that enum.
constexpr std::array<std::string_view, 5> kUnitNames = {"mm", "inch", "cm", "m", "ft"};
// The code at the index of each name above: inch is at index 1 and has code 1, mm is at index 0
// and has code 4.
constexpr std::array<std::int64_t, 5> kUnitCodes = {4, 1, 5, 6, 2};
// Indexed by Entity::kind(), so the order must follow the entity kinds. The geometric ones come
// first because geometric() tests with a single comparison.
constexpr std::array<std::string_view, 9> kKinds = {"line", "circle", "arc", "polyline", "ellipse",
                                                    "spline", "text", "point", "annotation"};
// Indexed by the numeric value of Process. The words are the same ones a reading uses to assign a
// process to a layer.
constexpr std::array<std::string_view, 3> kProcesses = {"cut", "etch", "ignore"};
// Counts line to spline at the front of kKinds. The function of the same name in reading.cpp draws
// the same border by excluding text, point and annotation, so a change to one needs the same
// change to the other.
constexpr std::size_t kGeometricKinds = 6;
// Limits only the line numbers listed with a finding; its entity count stays complete.
constexpr std::size_t kLinesShown = 12;

json::Value count(std::uint64_t n) { return json::Value(json::Number::of_unsigned(n)); }
// A value of zero or more is stored as unsigned, the form count() uses, so the cast is reached
// only when it cannot change the value.
json::Value signed_number(std::int64_t n) {
  return n < 0 ? json::Value(json::Number::of_signed(n))
               : json::Value(json::Number::of_unsigned(static_cast<std::uint64_t>(n)));
}
json::Value number(double x) { return json::to_value(x); }
json::Value text(std::string_view s) { return json::Value(std::string(s)); }
json::Value pair(double x, double y) { return json::Value(json::Array{number(x), number(y)}); }

bool geometric(const kavrin_geom::Entity& entity) { return entity.kind() < kGeometricKinds; }

struct Box {
  // Tells an empty box from a real one at the origin, since the coordinates start at 0 in either
  // case.
  bool any = false;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// Over the contours that are not ignored; a coordinate that is no number never replaces one.
Box contour_box(const Analysis& analysis) {
  Box box;
  for (const auto& contour : analysis.contours) {
    if (contour.process == Process::Ignore) continue;
    if (!box.any) {
      // The first contour sets the box instead of being merged with the zeros. Otherwise a part
      // from x 200 to 300 would get a box starting at 0 and a width of 300 instead of 100.
      box = {true, contour.bbox.min.x, contour.bbox.min.y, contour.bbox.max.x, contour.bbox.max.y};
      continue;
    }
    box.min_x = kavrin_geom::min_skip_nan(box.min_x, contour.bbox.min.x);
    box.min_y = kavrin_geom::min_skip_nan(box.min_y, contour.bbox.min.y);
    box.max_x = kavrin_geom::max_skip_nan(box.max_x, contour.bbox.max.x);
    box.max_y = kavrin_geom::max_skip_nan(box.max_y, contour.bbox.max.y);
  }
  return box;
}

json::Value unit_of(const kavrin_geom::Drawing& drawing, const Analysis& analysis,
                    const Reading& reading) {
  // Both start as null. A stated unit fills both, an unsupported one fills only the code, and a
  // drawing with neither leaves both null. A file with code 3 therefore gives code 3 and stated
  // null.
  json::Value stated;
  json::Value code;
  if (const auto* s = std::get_if<kavrin_geom::units::Stated>(&drawing.units)) {
    stated = text(kUnitNames[static_cast<std::size_t>(s->unit)]);
    code = signed_number(kUnitCodes[static_cast<std::size_t>(s->unit)]);
  } else if (const auto* u = std::get_if<kavrin_geom::units::Unsupported>(&drawing.units)) {
    code = signed_number(u->code);
  }
  json::Object unit;
  unit.insert_or_assign("code", std::move(code));
  // True whenever the reading names a unit, even if it repeats what the file states.
  unit.insert_or_assign("confirmed", json::Value(reading.unit.has_value()));
  unit.insert_or_assign("stated", std::move(stated));
  unit.insert_or_assign("used", analysis.unit
                                    ? text(kUnitNames[static_cast<std::size_t>(*analysis.unit)])
                                    : json::Value());
  return json::Value(std::move(unit));
}

json::Value layers_of(const kavrin_geom::Drawing& drawing, const Analysis& analysis,
                      const kavrin_inspect::Profile& profile, const Reading& reading) {
  struct Layer {
    std::uint64_t entities = 0;
    std::uint64_t geometric = 0;
    // Negative zero is the start that leaves each added value unchanged, its sign included. It
    // shows in the output: a layer without contours prints -0.0, and the tests expect that text.
    double length = -0.0;
  };
  // The map finds a layer by name but sorts its keys, so this list keeps the order of first
  // appearance. Both hold views, so the names must stay alive in the drawing until the function
  // returns.
  std::vector<std::string_view> order;
  std::map<std::string_view, Layer> seen;
  // Adds a layer at its first mention and afterwards returns the same record. A name repeated in
  // the drawing's layer table therefore gives one entry.
  auto list = [&](std::string_view name) -> Layer& {
    auto [at, added] = seen.try_emplace(name);
    if (added) order.push_back(name);
    return at->second;
  };
  // The table comes first, so layers without entities are listed too; the entities then add the
  // layers that the table lacks.
  for (const std::string& name : drawing.layers) list(name);
  for (const auto& entity : drawing.entities) {
    Layer& layer = list(drawing.layer(entity));
    ++layer.entities;
    if (geometric(entity)) ++layer.geometric;
  }
  for (const auto& contour : analysis.contours) {
    // Looked up with find, so a contour on a layer that is not listed adds no entry.
    if (auto at = seen.find(contour.layer); at != seen.end()) at->second.length += contour.length;
  }
  const auto& hidden = drawing.hidden_layers;
  json::Array out;
  for (std::string_view name : order) {
    const Layer& layer = seen[name];
    const auto rule = profile.layers.find(name);
    const bool ruled = rule != profile.layers.end();
    json::Object object;
    // The profile starts with rules for CUT and ETCH and then takes the layers named in the
    // reading. A rule for some other layer can then come only from the reading's word for the
    // remaining layers, and that is what counts as assumed.
    object.insert_or_assign("assumed", json::Value(ruled && name != "CUT" && name != "ETCH" &&
                                                   !reading.layers.contains(std::string(name))));
    object.insert_or_assign("contour_entities", count(layer.geometric));
    object.insert_or_assign("entities", count(layer.entities));
    object.insert_or_assign("hidden",
                            json::Value(std::find(hidden.begin(), hidden.end(), name) != hidden.end()));
    // Without a unit the contour lengths cannot be given in millimetres, so the value is null and
    // not 0.
    object.insert_or_assign("length_mm", analysis.unit ? number(layer.length) : json::Value());
    object.insert_or_assign("name", text(name));
    // A rule decides first. Without one, a layer with geometry is unassigned and needs a decision,
    // while a layer with only text, points or annotations, or with nothing, is none.
    object.insert_or_assign(
        "process", text(ruled ? kProcesses[static_cast<std::size_t>(rule->second)]
                              : layer.geometric > 0 ? "unassigned" : "none"));
    out.push_back(json::Value(std::move(object)));
  }
  return json::Value(std::move(out));
}

json::Value issue_of(const kavrin_inspect::Issue& issue, const kavrin_geom::Drawing& drawing) {
  using K = kavrin_inspect::IssueKind;
  json::Object object;
  object.insert_or_assign("kind", text(issue.kind.name()));
  object.insert_or_assign("entities", count(issue.entities.size()));
  json::Array lines;
  // Looks at the first 12 entity indices at most. An index outside the drawing is skipped but
  // still uses up one of the 12, so the list can be shorter than the limit.
  for (std::size_t i = 0; i < issue.entities.size() && i < kLinesShown; ++i) {
    if (issue.entities[i] < drawing.entities.size()) {
      const auto at = static_cast<std::size_t>(issue.entities[i]);
      lines.push_back(count(drawing.entities[at].line));
    }
  }
  object.insert_or_assign("lines", json::Value(std::move(lines)));
  object.insert_or_assign("bbox", json::Value(json::Array{number(issue.bbox.min.x), number(issue.bbox.min.y),
                                                          number(issue.bbox.max.x), number(issue.bbox.max.y)}));
  const auto& v = issue.kind.variant;
  // The variant holds one alternative at a time, so at most one of these tests succeeds. A finding
  // of another kind keeps just the common keys.
  if (const auto* k = std::get_if<K::UnitsUnsupported>(&v)) object.insert_or_assign("code", signed_number(k->code));
  if (const auto* k = std::get_if<K::OpenContour>(&v)) object.insert_or_assign("gap_mm", number(k->gap_mm));
  if (const auto* k = std::get_if<K::DuplicateEdge>(&v)) object.insert_or_assign("count", count(k->count));
  if (const auto* k = std::get_if<K::Branching>(&v)) object.insert_or_assign("edges", count(k->edges));
  if (const auto* k = std::get_if<K::LayerUnassigned>(&v)) object.insert_or_assign("layer", text(k->layer));
  if (const auto* k = std::get_if<K::HiddenContent>(&v)) object.insert_or_assign("count", count(k->count));
  return json::Value(std::move(object));
}

json::Value totals_of(const Analysis& analysis) {
  // Null instead of zeros, so that a drawing without totals does not read as one with nothing to
  // cut.
  if (!analysis.totals) return json::Value();
  const auto& t = *analysis.totals;
  json::Object object;
  object.insert_or_assign("bounding_area_mm2", number(t.bounding_area_mm2));
  object.insert_or_assign("cut_length_mm", number(t.cut_length_mm));
  object.insert_or_assign("etch_length_mm", number(t.etch_length_mm));
  object.insert_or_assign("net_area_mm2", number(t.net_area_mm2));
  object.insert_or_assign("pierces", count(t.pierces));
  object.insert_or_assign("raw_cut_length_mm", number(t.raw_cut_length_mm));
  return json::Value(std::move(object));
}

}  // namespace

// Failures are tested in a fixed order: the name, then the content, then the reading. A bad unit
// is therefore reported only for a file that exists and can be read as DXF.
kavrin_model::Result<json::Value, Failure> facts(const package::Package& package,
                                                 std::string_view name, const Reading& reading) {
  const auto file = package.files().find(name);
  if (file == package.files().end()) return kavrin_model::fail(Failure::NoSuchFile);
  const auto read = kavrin_io_dxf::read(file->second);
  if (!read.ok()) return kavrin_model::fail(Failure::NotDxf);
  const kavrin_geom::Drawing& drawing = *read;
  KAVRIN_TRY_ASSIGN(layers, profile(drawing, reading));
  const Analysis analysis = kavrin_inspect::analyze(drawing, layers);
  const Box box = contour_box(analysis);

  json::Object out;
  std::uint64_t cut_closed = 0, cut_open = 0, etch = 0;
  for (const auto& contour : analysis.contours) {
    // The conditional picks the counter itself, so one increment serves closed and open contours.
    // Ignored contours are counted nowhere.
    if (contour.process == Process::Cut) ++(contour.closed ? cut_closed : cut_open);
    if (contour.process == Process::Etch) ++etch;
  }
  json::Object contours;
  contours.insert_or_assign("cut_closed", count(cut_closed));
  contours.insert_or_assign("cut_open", count(cut_open));
  contours.insert_or_assign("etch", count(etch));
  out.insert_or_assign("contours", json::Value(std::move(contours)));

  std::array<std::uint64_t, kKinds.size()> kinds{};
  // The kind is used as an index unchecked, so kKinds must have an entry for each kind an entity
  // can report.
  for (const auto& entity : drawing.entities) ++kinds[entity.kind()];
  json::Object entities;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    // Kinds that do not occur are left out instead of being listed as 0.
    if (kinds[k] > 0) entities.insert_or_assign(std::string(kKinds[k]), count(kinds[k]));
  }
  out.insert_or_assign("entities", json::Value(std::move(entities)));
  out.insert_or_assign("format", text("dxf"));
  json::Array issues;
  for (const auto& issue : analysis.issues) issues.push_back(issue_of(issue, drawing));
  out.insert_or_assign("issues", json::Value(std::move(issues)));
  out.insert_or_assign("layers", layers_of(drawing, analysis, layers, reading));

  json::Value size_mm;
  json::Value size_file;
  if (analysis.unit) {
    if (box.any) {
      const double scale = kavrin_geom::millimetres_per(*analysis.unit);
      size_mm = pair(box.max_x - box.min_x, box.max_y - box.min_y);
      // The box is in millimetres here, so dividing by the millimetres per unit gives back the
      // file's numbers: 254 by 127 in an inch drawing becomes 10 by 5.
      size_file = pair((box.max_x - box.min_x) / scale, (box.max_y - box.min_y) / scale);
    }
  } else {
    // Counting one file unit as one millimetre makes the box equal to the file's own numbers. It
    // works on a copy of the profile, and size_mm stays null because the real unit is still
    // unknown.
    kavrin_inspect::Profile in_mm = layers;
    in_mm.unit = DrawingUnit::Mm;
    const Box own = contour_box(kavrin_inspect::analyze(drawing, in_mm));
    if (own.any) size_file = pair(own.max_x - own.min_x, own.max_y - own.min_y);
  }
  out.insert_or_assign("size_file_units", std::move(size_file));
  out.insert_or_assign("size_mm", std::move(size_mm));
  out.insert_or_assign("structure", count(drawing.problems.size()));
  out.insert_or_assign("totals", totals_of(analysis));
  json::Object uninterpreted;
  // Adds up the records by kind first, so each kind is written once with its final count.
  std::map<std::string, std::uint64_t> kept;
  for (const auto& record : drawing.uninterpreted) ++kept[record.kind];
  for (const auto& [kind, n] : kept) uninterpreted.insert_or_assign(kind, count(n));
  out.insert_or_assign("uninterpreted", json::Value(std::move(uninterpreted)));
  out.insert_or_assign("unit", unit_of(drawing, analysis, reading));
  json::Value version_value;
  if (drawing.version) {
    const auto name_of = release(*drawing.version);
    json::Object stated;
    stated.insert_or_assign("code", text(*drawing.version));
    // A code that is not in the release table is still reported, with null as its release.
    stated.insert_or_assign("release", name_of ? text(*name_of) : json::Value());
    version_value = json::Value(std::move(stated));
  }
  out.insert_or_assign("version", std::move(version_value));
  return json::Value(std::move(out));
}

}  // namespace kavrin_engine::tools
