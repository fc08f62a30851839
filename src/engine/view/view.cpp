/*
 * Turns a DXF file of a package into a JSON value with its paths, texts, bounding box and unit.
 * The function view finds and reads the file, analyses it with the unit override of its side and
 * gives up when the result would hold too many segments; shown then builds the value. Paths come
 * from the analysed contours, while texts come straight from the drawing's entities and are scaled
 * to millimetres here. Coordinates, lengths and angles pass through one helper that writes null
 * for what JSON cannot hold.
 */
#include "kavrin_engine/view/view.hpp"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_geom/angle.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace kavrin_engine::view {
namespace {

using kavrin_geom::Point;
using kavrin_inspect::Prim;
using kavrin_model::json::Array;
using kavrin_model::json::Member;
using kavrin_model::json::Object;
using kavrin_model::json::Value;

// JSON has no NaN or infinity, so both become null and the rest of the value stays readable.
Value number(double v) { return std::isfinite(v) ? Value(v) : Value(nullptr); }
Value point(Point p) { return Value(Array{number(p.x), number(p.y)}); }
// The calls in this file list their keys in alphabetical order, the order in which the tests
// expect them in the written text.
Value object(std::vector<Member> members) {
  return Value(Object::from_members(std::move(members)));
}

// Start angle and signed sweep of an arc that runs from a through mid to b.
std::pair<double, double> start_and_sweep(const Prim::Arc& arc) {
  const Point p0 = arc.a, p1 = arc.mid, p2 = arc.b;
  // The sign of the cross product of a→mid and mid→b gives the turn. For (10,0), (0,10), (-10,0)
  // it is (-10)(-10) - (10)(-10) = 200, so counter-clockwise. Points in one line or a NaN fail the
  // comparison and take the clockwise branch.
  const bool counter_clockwise = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x) > 0;
  const double start = std::atan2(p0.y - arc.c.y, p0.x - arc.c.x);
  const double end = std::atan2(p2.y - arc.c.y, p2.x - arc.c.x);
  // The difference is taken in the direction of travel and reduced before the sign is set, so a
  // jump of atan2 at pi does no harm. Clockwise from pi/2 to pi, start - end is -pi/2, reduced
  // 3pi/2, and the sweep is -3pi/2.
  const double sweep = counter_clockwise ? kavrin_geom::reduce_radians(end - start)
                                         : -kavrin_geom::reduce_radians(start - end);
  return {start, sweep};
}

Value segment(const Prim& prim) {
  struct Segment {
    Value operator()(const Prim::Line& line) const {
      return object({{"a", point(line.a)}, {"b", point(line.b)}, {"t", "line"}});
    }
    Value operator()(const Prim::Arc& arc) const {
      const auto [start, sweep] = start_and_sweep(arc);
      return object({{"a", point(arc.a)},
                     {"b", point(arc.b)},
                     {"c", point(arc.c)},
                     {"r", number(arc.r)},
                     {"start", number(start)},
                     {"sweep", number(sweep)},
                     {"t", "arc"}});
    }
    Value operator()(const Prim::Circle& circle) const {
      return object({{"c", point(circle.c)}, {"r", number(circle.r)}, {"t", "circle"}});
    }
    Value operator()(const Prim::Curve& curve) const {
      Array points;
      for (Point p : curve.points) points.push_back(point(p));
      return object({{"points", Value(std::move(points))}, {"t", "curve"}});
    }
  };
  // Each alternative of the variant needs an overload in Segment, and "t" tells the reader of the
  // JSON which keys to expect.
  return std::visit(Segment{}, prim.variant);
}

// The scale turns drawing units into millimetres. It applies to position and height but not to
// rotation, which is an angle.
Value texts(const kavrin_geom::Drawing& drawing, double scale) {
  // The set holds views of the drawing's own strings, so it must not outlive the drawing.
  const std::unordered_set<std::string_view> hidden(drawing.hidden_layers.begin(),
                                                    drawing.hidden_layers.end());
  Array labels;
  for (const kavrin_geom::Entity& entity : drawing.entities) {
    const auto* text = entity.get_if<kavrin_geom::shape::Text>();
    if (!text || !entity.visible || hidden.contains(drawing.layer(entity))) continue;
    labels.push_back(object({{"at", point({text->at.x * scale, text->at.y * scale})},
                             {"content", text->content},
                             {"height", number(text->height * scale)},
                             {"layer", std::string(drawing.layer(entity))},
                             {"rotation_deg", number(text->rotation)}}));
  }
  return Value(std::move(labels));
}

}  // namespace

// Expects the analysis to be that of the same drawing: paths and unit are taken from the one,
// texts from the other.
Value shown(const kavrin_geom::Drawing& drawing, const kavrin_inspect::Analysis& analysis) {
  const double nan = std::nan("");
  // The box starts as NaN, which the skipping min and max replace with the first real number.
  // Starting from zero would pull the origin into each box.
  kavrin_inspect::Box box{{nan, nan}, {nan, nan}};
  Array paths;
  for (const kavrin_inspect::Contour& contour : analysis.contours) {
    // Skipped before the box grows, so ignored contours neither appear nor widen the bounds.
    if (contour.process == kavrin_inspect::Process::Ignore) continue;
    box.min.x = kavrin_geom::min_skip_nan(box.min.x, contour.bbox.min.x);
    box.min.y = kavrin_geom::min_skip_nan(box.min.y, contour.bbox.min.y);
    box.max.x = kavrin_geom::max_skip_nan(box.max.x, contour.bbox.max.x);
    box.max.y = kavrin_geom::max_skip_nan(box.max.y, contour.bbox.max.y);
    Array segments;
    for (const Prim& prim : contour.prims) segments.push_back(segment(prim));
    // With Ignore ruled out above, whatever is not Cut is written as "etch".
    paths.push_back(
        object({{"closed", contour.closed},
                {"depth", Value(kavrin_model::json::Number::of_unsigned(contour.depth))},
                {"layer", std::string(contour.layer)},
                {"process", contour.process == kavrin_inspect::Process::Cut ? "cut" : "etch"},
                {"segments", Value(std::move(segments))}}));
  }
  // Without paths the whole box is null; with paths, a side that is not finite is null on its own.
  const Value bbox = paths.empty() ? Value(nullptr)
                                   : Value(Array{number(box.min.x), number(box.min.y),
                                                 number(box.max.x), number(box.max.y)});
  // When no unit is known the texts keep their drawing units (scale 1.0) and "unit" is null, which
  // tells the two cases apart.
  const std::optional<kavrin_geom::DrawingUnit> unit = analysis.unit;
  return object(
      {{"bbox_mm", bbox},
       {"paths", Value(std::move(paths))},
       {"texts", texts(drawing, unit ? kavrin_geom::millimetres_per(*unit) : 1.0)},
       {"unit", unit ? Value(std::string(kavrin_geom::unit_name(*unit))) : Value(nullptr)}});
}

std::optional<Value> view(const kavrin_model::contract::RunSpec& spec,
                          kavrin_model::contract::Side side, const package::Package& package,
                          std::string_view file, std::size_t max_segments) {
  // The name must match the package's key exactly, case included.
  const auto found = package.files().find(file);
  if (found == package.files().end()) return std::nullopt;
  auto drawing = kavrin_io_dxf::read(found->second);
  if (!drawing) return std::nullopt;
  const kavrin_inspect::Profile profile = measuring_profile(spec, unit_override(spec, side, file));
  const kavrin_inspect::Analysis analysis = kavrin_inspect::analyze(*drawing, profile);
  // Counted before any JSON is built, and only over the contours that shown would write. A count
  // equal to the limit still passes: four lines fit a limit of 4 but not of 3.
  std::size_t segments = 0;
  for (const kavrin_inspect::Contour& contour : analysis.contours)
    if (contour.process != kavrin_inspect::Process::Ignore) segments += contour.prims.size();
  if (segments > max_segments) return std::nullopt;
  return shown(*drawing, analysis);
}

}  // namespace kavrin_engine::view
