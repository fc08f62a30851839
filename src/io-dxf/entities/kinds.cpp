/*
 * Turns one grouped record into a shape. The caller finds the reader for a type through kind_of
 * and calls it with the drawing's Plane. A reader ends in one of three ways: a shape, an empty
 * result for a record that is well formed but not representable here, or an error. The elevation
 * behind Plane is shared by all records, so the order in which they are read decides which height
 * counts as the plane.
 */
#include "kinds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kavrin_geom/angle.hpp"
#include "kavrin_io_dxf/text.hpp"
#include "reader.hpp"

namespace kavrin_io_dxf {
namespace {

namespace shape = kavrin_geom::shape;
using kavrin_geom::Shape;

// Ellipse parameters are in radians, unlike the angles of arcs and texts, which are in degrees.
constexpr double full_turn = 2 * std::numbers::pi;
// A successful read without a shape, as opposed to an error.
const std::optional<Shape> uninterpreted;

ShapeRead made(Shape shape) { return std::optional<Shape>(std::move(shape)); }

kavrin_model::Failure<ReadError> error_at(const Fields& record, ReadErrorKind kind) {
  return kavrin_model::fail(ReadError{record.head->line, kind});
}

// For a fault in one group: gives the line of that group instead of the line where the record
// starts.
kavrin_model::Failure<ReadError> error_at(const tags::Tag& tag, ReadErrorKind kind) {
  return kavrin_model::fail(ReadError{tag.line, kind});
}

// Whether the first group of the code holds the flag value, 0 when absent.
Read<bool> flag(const Fields& record, std::int32_t code, std::int32_t value) {
  const tags::Tag* tag = record.find(code);
  if (tag == nullptr) return false;
  KAVRIN_TRY_ASSIGN(flags, integer(*tag));
  return (flags & value) != 0;
}

std::string_view first_text(const Fields& record) {
  const tags::Tag* tag = record.find(1);
  return tag ? tag->value : std::string_view{};
}

ShapeRead line(const Raw& raw, Plane& plane, bool) {
  const Fields& r = raw.fields;
  // The start may fix the elevation, and the end is then measured against it: a line from z = 0 to
  // z = 5 stays uninterpreted.
  KAVRIN_TRY_ASSIGN(start_on_plane, plane.holds(r, 30));
  if (!start_on_plane) return uninterpreted;
  KAVRIN_TRY_ASSIGN(end_on_plane, plane.holds(r, 31));
  if (!end_on_plane) return uninterpreted;
  KAVRIN_TRY_ASSIGN(a, r.point(10, 20));
  KAVRIN_TRY_ASSIGN(b, r.point(11, 21));
  return made(shape::Line{a, b});
}

ShapeRead circle(const Raw& raw, Plane& plane, bool) {
  const Fields& r = raw.fields;
  KAVRIN_TRY_ASSIGN(on_plane, plane.holds(r, 30));
  if (!on_plane) return uninterpreted;
  KAVRIN_TRY_ASSIGN(centre, r.point(10, 20));
  KAVRIN_TRY_ASSIGN(radius, r.required(40));
  // Written as a negated comparison so that NaN is refused along with zero and negative radii.
  if (!(radius > 0)) return error_at(r, ReadErrorKind::BadNumber);
  return made(shape::Circle{centre, radius});
}

ShapeRead arc(const Raw& raw, Plane& plane, bool) {
  const Fields& r = raw.fields;
  KAVRIN_TRY_ASSIGN(on_plane, plane.holds(r, 30));
  if (!on_plane) return uninterpreted;
  KAVRIN_TRY_ASSIGN(centre, r.point(10, 20));
  KAVRIN_TRY_ASSIGN(radius, r.required(40));
  KAVRIN_TRY_ASSIGN(start, r.required(50));
  KAVRIN_TRY_ASSIGN(end, r.required(51));
  if (!(radius > 0)) return error_at(r, ReadErrorKind::BadNumber);
  // The angles stay in degrees and are not put in order; an arc from 350 to 10 is passed on as it
  // is.
  return made(shape::Arc{centre, radius, start, end});
}

ShapeRead ellipse(const Raw& raw, Plane& plane, bool mirrored) {
  const Fields& r = raw.fields;
  KAVRIN_TRY_ASSIGN(on_plane, plane.holds(r, 30));
  if (!on_plane) return uninterpreted;
  // Group 31 is the z part of the major axis, a vector and not a height, so it is compared with 0
  // and not with the plane.
  KAVRIN_TRY_ASSIGN(axis_z, r.optional(31, 0));
  if (axis_z != 0) return uninterpreted;
  KAVRIN_TRY_ASSIGN(centre, r.point(10, 20));
  KAVRIN_TRY_ASSIGN(major, r.point(11, 21));
  KAVRIN_TRY_ASSIGN(ratio, r.required(40));
  KAVRIN_TRY_ASSIGN(start, r.optional(41, 0));
  KAVRIN_TRY_ASSIGN(end, r.optional(42, full_turn));
  if (!(ratio > 0) || (major.x == 0 && major.y == 0)) return error_at(r, ReadErrorKind::BadNumber);
  // The ellipse's coordinates are world coordinates; seen from below, its minor axis turns the
  // other way.
  const double turn = mirrored ? -ratio : ratio;
  // An end at or before the start lies in the next turn: 3π/2 to π/2 becomes 3π/2 to 5π/2, and
  // equal values become a full ellipse.
  if (end <= start) end += full_turn;
  // The minor axis is the major axis turned by 90 degrees and shortened by the ratio: (2, 0) with
  // ratio 0.5 gives (0, 1), or (0, -1) when mirrored.
  return made(shape::Ellipse{centre, major, {-major.y * turn, major.x * turn}, start, end});
}

ShapeRead spline(const Raw& raw, Plane& plane, bool) {
  const Fields& r = raw.fields;
  shape::SplineCurve s;
  bool y_missing = false;  // of the last control point
  bool any_y_missing = false;
  // Codes repeat once per point, knot or weight, so the groups are walked in file order instead of
  // being looked up.
  for (const tags::Tag& tag : r.groups) {
    switch (tag.code) {
      case 10: {
        KAVRIN_TRY_ASSIGN(x, real(tag));
        // Whether a point lacks its y is known only when the next one begins, so the flag of the
        // previous point is collected here, and that of the last point after the loop.
        any_y_missing = any_y_missing || y_missing;
        s.control.push_back({x, 0});
        y_missing = true;
        break;
      }
      case 20: {
        // A y before the first x has no point to belong to, and back() on the empty list would be
        // undefined.
        if (s.control.empty()) return error_at(tag, ReadErrorKind::BadStructure);
        KAVRIN_TRY_ASSIGN(y, real(tag));
        s.control.back().y = y;
        y_missing = false;
        break;
      }
      case 30: {
        KAVRIN_TRY_ASSIGN(z, real(tag));
        // Only a stated z is tested; a spline without group 30 neither checks nor fixes the
        // elevation.
        if (!plane.holds(z)) return uninterpreted;
        break;
      }
      case 40: {
        KAVRIN_TRY_ASSIGN(knot, real(tag));
        s.knots.push_back(knot);
        break;
      }
      case 41: {
        KAVRIN_TRY_ASSIGN(weight, real(tag));
        s.weights.push_back(weight);
        break;
      }
      default: break;
    }
  }
  any_y_missing = any_y_missing || y_missing;
  if (const tags::Tag* degree = r.find(71)) {
    KAVRIN_TRY_ASSIGN(value, integer(*degree));
    // Checked before the cast, which would turn -1 into a huge unsigned degree.
    if (value < 0) return error_at(r, ReadErrorKind::BadNumber);
    s.degree = static_cast<std::uint32_t>(value);
  }
  KAVRIN_TRY_ASSIGN(closed, flag(r, 70, 1));
  s.closed = closed;
  const std::size_t points = s.control.size();
  // A degree not below the number of control points leaves de Boor's algorithm without the
  // points it needs, whatever the knots say.
  const bool consistent = points > 0 && !any_y_missing && s.degree < points &&
                          s.knots.size() == points + s.degree + 1 &&
                          (s.weights.empty() || s.weights.size() == points) &&
                          std::is_sorted(s.knots.begin(), s.knots.end());
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots in ascending order. With seven the
  // spline is left uninterpreted, and the rest of the drawing can still be read.
  if (!consistent) return uninterpreted;
  return made(shape::Spline(std::move(s)));
}

ShapeRead lwpolyline(const Raw& raw, Plane& plane, bool) {
  const Fields& r = raw.fields;
  // One elevation, in group 38, serves all vertices.
  KAVRIN_TRY_ASSIGN(on_plane, plane.holds(r, 38));
  if (!on_plane) return uninterpreted;
  shape::Polyline p;
  p.vertices.reserve(static_cast<std::size_t>(std::count_if(
      r.groups.begin(), r.groups.end(), [](const tags::Tag& t) { return t.code == 10; })));
  bool y_missing = false;  // of the last vertex
  bool any_y_missing = false;
  for (const tags::Tag& tag : r.groups) {
    if (tag.code == 10) {
      KAVRIN_TRY_ASSIGN(x, real(tag));
      any_y_missing = any_y_missing || y_missing;
      // The bulge starts at 0, a straight segment, and changes only if a group 42 follows before
      // the next vertex.
      p.vertices.push_back({x, 0, 0});
      y_missing = true;
    } else if (tag.code == 20 || tag.code == 42) {
      if (p.vertices.empty()) return error_at(tag, ReadErrorKind::BadStructure);
      KAVRIN_TRY_ASSIGN(value, real(tag));
      if (tag.code == 20) {
        p.vertices.back().y = value;
        y_missing = false;
      } else {
        p.vertices.back().bulge = value;
      }
    }
  }
  // Stricter than for a spline: a vertex without y is an error here, whether it is the last one or
  // an earlier one.
  if (p.vertices.empty() || any_y_missing || y_missing)
    return error_at(r, ReadErrorKind::MissingGroup);
  KAVRIN_TRY_ASSIGN(closed, flag(r, 70, 1));
  p.closed = closed;
  return made(std::move(p));
}

ShapeRead polyline(const Raw& raw, Plane& plane, bool) {
  const Fields& r = raw.fields;
  KAVRIN_TRY_ASSIGN(on_plane, plane.holds(r, 30));
  if (!on_plane) return uninterpreted;
  const tags::Tag* flags_tag = r.find(70);
  std::int32_t flags = 0;
  if (flags_tag != nullptr) {
    KAVRIN_TRY_ASSIGN(value, integer(*flags_tag));
    flags = value;
  }
  // 3-D polylines, meshes and polyface meshes.
  if ((flags & (8 | 16 | 32 | 64)) != 0) return uninterpreted;
  shape::Polyline p;
  p.closed = (flags & 1) != 0;
  for (const Fields& vertex : raw.children) {
    // An ATTRIB within an open sequence is grouped as a child too, so the type has to be checked.
    if (vertex.head->value != "VERTEX") continue;
    // A spline frame control point is not on the curve.
    KAVRIN_TRY_ASSIGN(frame, flag(vertex, 70, 16));
    // Skipped before the plane test, so a frame point at another height does not rule out the
    // polyline.
    if (frame) continue;
    KAVRIN_TRY_ASSIGN(vertex_on_plane, plane.holds(vertex, 30));
    if (!vertex_on_plane) return uninterpreted;
    KAVRIN_TRY_ASSIGN(at, vertex.point(10, 20));
    KAVRIN_TRY_ASSIGN(bulge, vertex.optional(42, 0));
    p.vertices.push_back({at.x, at.y, bulge});
  }
  // Reached also when the sequence has vertices but all of them are frame points.
  if (p.vertices.empty()) return error_at(r, ReadErrorKind::MissingGroup);
  return made(std::move(p));
}

// The part that single-line and multi-line texts share; the content is left empty for the caller
// to fill.
Read<shape::Text> text_frame(const Fields& r) {
  KAVRIN_TRY_ASSIGN(at, r.point(10, 20));
  KAVRIN_TRY_ASSIGN(height, r.optional(40, 0));
  KAVRIN_TRY_ASSIGN(rotation, r.optional(50, 0));
  return shape::Text{{}, at, height, rotation};
}

ShapeRead single_line_text(const Raw& raw, Plane&, bool) {
  KAVRIN_TRY_ASSIGN(t, text_frame(raw.fields));
  t.content = text::plain(first_text(raw.fields));
  return made(std::move(t));
}

// Whether the record's own groups, before an embedded object (group 101) begins, hold `code`:
// the embedded object of newer files repeats codes such as 11 with another meaning.
bool own_group(const Fields& fields, std::int32_t code) {
  for (const tags::Tag& tag : fields.groups) {
    if (tag.code == 101) return false;
    if (tag.code == code) return true;
  }
  return false;
}

ShapeRead multi_line_text(const Raw& raw, Plane&, bool) {
  KAVRIN_TRY_ASSIGN(t, text_frame(raw.fields));
  // The direction vector, where the record has one, states the rotation; group 50 only where not.
  if (own_group(raw.fields, 11)) {
    KAVRIN_TRY_ASSIGN(direction, raw.fields.point(11, 21));
    // Only the direction counts, not the length: (0, 1) and (0, 5) both give 90 degrees.
    t.rotation = std::atan2(direction.y, direction.x) * kavrin_geom::degrees_per_radian;
  }
  // Long content is spread over groups 3, in file order, with the last piece in group 1. The
  // pieces are joined before decoding because a formatting code may be cut in two at a boundary.
  std::string content;
  for (const tags::Tag& tag : raw.fields.groups)
    if (tag.code == 3) content += tag.value;
  content += first_text(raw.fields);
  t.content = text::mtext(content);
  return made(std::move(t));
}

ShapeRead point(const Raw& raw, Plane&, bool) {
  KAVRIN_TRY_ASSIGN(at, raw.fields.point(10, 20));
  return made(shape::Point{at});
}

ShapeRead dimension(const Raw& raw, Plane&, bool) {
  const std::string_view own = first_text(raw.fields);
  // Absent and empty text are treated alike and give no text at all, not an empty string.
  if (own.empty()) return made(shape::Annotation{std::nullopt, false});
  return made(shape::Annotation{text::mtext(own), false});
}

ShapeRead hatch(const Raw&, Plane&, bool) { return made(shape::Annotation{std::nullopt, true}); }

// Object coordinates for the kinds that lie in their own plane, world coordinates for LINE,
// POINT, ELLIPSE, SPLINE and MTEXT.
constexpr Kind kinds[] = {
    {"ARC", true, arc},
    {"ATTRIB", true, single_line_text},
    {"CIRCLE", true, circle},
    {"DIMENSION", false, dimension},
    {"ELLIPSE", false, ellipse},
    {"HATCH", true, hatch},
    {"INSERT", true, nullptr},
    {"LINE", false, line},
    {"LWPOLYLINE", true, lwpolyline},
    {"MTEXT", false, multi_line_text},
    {"POINT", false, point},
    {"POLYLINE", true, polyline},
    {"SPLINE", false, spline},
    {"TEXT", true, single_line_text},
};

}  // namespace

Read<bool> Plane::holds(const Fields& record, std::int32_t code) {
  // An absent group counts as 0, and that 0 can fix the elevation as well: after a circle without
  // group 30, one at z = 5 is off the plane.
  KAVRIN_TRY_ASSIGN(z, record.optional(code, 0));
  return holds(z);
}

bool Plane::holds(double z) {
  // The elevation belongs to the caller, so it outlives this object. The comparison is exact: 0
  // and 1e-9 are different planes.
  if (!elevation_) elevation_ = z;
  return *elevation_ == z;
}

// The name has to match exactly, including case. The pointer leads into a constant table and stays
// valid. The entry for INSERT has no read function, so a caller must deal with that type before
// calling it.
const Kind* kind_of(std::string_view type) {
  for (const Kind& kind : kinds)
    if (kind.name == type) return &kind;
  return nullptr;
}

}  // namespace kavrin_io_dxf
