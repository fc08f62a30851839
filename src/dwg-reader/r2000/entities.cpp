/*
 * Turns the type-specific bits of a drawing entity into a model shape. decode_entity picks a
 * layout by type number or, from 500 on, by DXF name, and the helpers above it take the fields of
 * o.data strictly in stored order, so unwanted values are still read and dropped to keep the
 * position right. References come from a second reader, o.handles, whose order matters as well.
 * Reads are not checked one by one: a reader remembers its failure, and decode_entity tests the
 * readers once before it hands out the shape. Vertices and attributes have entry points of their
 * own.
 */
#include "entities.hpp"

#include <cmath>

namespace kavrin_dwg::r2000 {
namespace {

using bits::Reader;
using model::Point;

Point point(bits::Point3 p) { return {p.x, p.y, p.z}; }

// Thickness and normal: R2000's short forms, R14's plain ones.
double thickness(Reader& in, bool r14) { return r14 ? in.BD() : in.BT(); }
Point normal(Reader& in, bool r14) { return point(r14 ? in.BD3() : in.BE()); }

// The values kept from a text, shared by decode_entity and decode_attribute. The zero rotation is
// also the result when the R2000 layout leaves that field out.
struct TextFields {
  Point insertion;
  double height = 0;
  std::string value;
  double rotation = 0;
  Point normal = model::kUp;
};

// TEXT, and the text part of ATTRIB and ATTDEF.
TextFields text_fields(Object& o, const File& file) {
  Reader& in = o.data;
  TextFields t;
  if (file.r14()) {
    // R14 stores the fields in full, with the elevation ahead of the 2D position; the two are
    // joined into one point at the end.
    const double elevation = in.BD();
    const auto at = in.RD2();
    in.RD2();  // alignment point
    t.normal = point(in.BD3());
    in.BD();  // thickness
    in.BD();  // oblique angle
    t.rotation = in.BD();
    t.height = in.BD();
    in.BD();  // width factor
    t.value = file.text(o);
    for (int i = 0; i < 3; ++i) in.BS();  // generation, alignments
    t.insertion = {at.x, at.y, elevation};
    return t;
  }
  // A set bit means that the field is left out, not that it is there. With flags 0x09, elevation
  // and rotation take no bits and both come out as 0.
  const std::uint8_t flags = in.RC();
  const double elevation = flags & 1 ? 0.0 : in.RD();
  const auto at = in.RD2();
  // The alignment point is coded against the insertion point and then dropped. The calls still
  // matter, because a DD has no fixed length that could be skipped.
  if (!(flags & 2)) {
    in.DD(at.x);
    in.DD(at.y);
  }
  t.normal = point(in.BE());
  in.BT();
  if (!(flags & 4)) in.RD();  // oblique angle
  if (!(flags & 8)) t.rotation = in.RD();
  t.height = in.RD();
  if (!(flags & 0x10)) in.RD();  // width factor
  t.value = file.text(o);
  if (!(flags & 0x20)) in.BS();
  if (!(flags & 0x40)) in.BS();
  if (!(flags & 0x80)) in.BS();
  t.insertion = {at.x, at.y, elevation};
  return t;
}

// The R2000 layout interleaves both ends by axis, so that each end coordinate can default to the
// start coordinate read just before it. R14 stores two complete points instead.
model::Line line(Reader& in, bool r14) {
  model::Line l;
  if (r14) {
    l.start = point(in.BD3());
    l.end = point(in.BD3());
  } else {
    // A flat line has no z fields at all, and both z values keep what the model initialised them
    // to.
    const bool flat = in.B();
    l.start.x = in.RD();
    // Two zero bits repeat the default: after a start x of 2.5, the bits 00 give an end x of 2.5.
    l.end.x = in.DD(l.start.x);
    l.start.y = in.RD();
    l.end.y = in.DD(l.start.y);
    if (!flat) {
      l.start.z = in.RD();
      l.end.z = in.DD(l.start.z);
    }
  }
  // The value is dropped, but the normal can be reached only by reading past it.
  thickness(in, r14);
  l.normal = normal(in, r14);
  return l;
}

// The flag word says which optional fields and arrays are present. The counts of the arrays stand
// together ahead of the first vertex, so they can be checked before memory is taken for them.
model::LwPolyline lightweight_polyline(Reader& in, const File& file) {
  const bool r14 = file.r14();
  model::LwPolyline p;
  const std::uint16_t flags = in.BS();
  if (flags & 4) in.BD();  // constant width
  if (flags & 8) p.elevation = in.BD();
  if (flags & 2) in.BD();  // thickness
  if (flags & 1) p.normal = point(in.BD3());
  const std::uint32_t count = in.BL();
  const std::uint32_t bulges = flags & 16 ? in.BL() : 0;
  const std::uint32_t ids = file.from(Release::R2010) && (flags & 1024) ? in.BL() : 0;
  const std::uint32_t widths = flags & 32 ? in.BL() : 0;
  // Moves two stored flags to the bits that the model uses: 512 becomes 1 and 256 becomes 128, so
  // a stored 768 gives 129. The other bits only steer the reading here.
  p.flags = (flags & 512 ? 1 : 0) | (flags & 256 ? 128 : 0);
  // Every vertex takes at least 2 × 2 bits, every bulge and width pair at least 2 bits.
  if (!in.ok() || !in.fits(count, 4) || !in.fits(bulges, 2) || !in.fits(ids, 2) ||
      !in.fits(widths, 4) ||
      (bulges != 0 && bulges != count)) {
    // Marking the reader is enough to refuse the entity, since decode_entity tests it afterwards.
    // The bulge count must be zero or equal the vertex count, because the bulge loop below indexes
    // the vertices by it.
    in.fail();
    return p;
  }
  p.vertices.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // From R2000 on only the first vertex is raw; each later one is coded against its predecessor,
    // so the vertices must be decoded in order.
    if (r14 || i == 0) {
      const auto v = in.RD2();
      p.vertices[i].x = v.x;
      p.vertices[i].y = v.y;
    } else {
      p.vertices[i].x = in.DD(p.vertices[i - 1].x);
      p.vertices[i].y = in.DD(p.vertices[i - 1].y);
    }
  }
  for (std::uint32_t i = 0; i < bulges; ++i) p.vertices[i].bulge = in.BD();
  // Identifiers and width pairs are read without being kept. Nothing is indexed by their counts,
  // which therefore need not match the vertex count.
  for (std::uint32_t i = 0; i < ids; ++i) in.BL();
  for (std::uint32_t i = 0; i < widths; ++i) in.BD2();
  return p;
}

// Scenario 1 holds knots and control points, scenario 2 fit points; each result fills only its own
// lists. Any other scenario fails the reader.
model::Spline spline(Reader& in, const File& file) {
  model::Spline s;
  std::uint32_t scenario = in.BL();
  if (file.from(Release::R2013)) {
    // From 2013 on the flags decide: a spline made by fit points holds those, whatever the
    // stored scenario says.
    const std::uint32_t flags = in.BL();
    in.BL();  // knot parameterisation
    scenario = flags & 1 ? 2 : 1;
  }
  s.degree = in.BL();
  if (scenario == 2) {
    in.BD();   // fit tolerance
    in.BD3();  // start tangent
    in.BD3();  // end tangent
    const std::uint32_t fits = in.BL();
    // A point of three BD values takes at least 3 × 2 = 6 bits, which bounds the count before the
    // loop grows the list.
    if (!in.fits(fits, 6)) {
      in.fail();
      return s;
    }
    s.flags = 8 | 1024;  // planar, fit points only
    for (std::uint32_t i = 0; i < fits; ++i) s.fit_points.push_back(point(in.BD3()));
    return s;
  }
  if (scenario != 1) {
    in.fail();
    return s;
  }
  // Declarators are initialised from left to right, so the three bits are taken in this order.
  // Reordering the names would swap their meaning.
  const bool rational = in.B(), closed = in.B(), periodic = in.B();
  in.BD();  // knot tolerance
  in.BD();  // control point tolerance
  const std::uint32_t knots = in.BL(), controls = in.BL();
  const bool weighted = in.B();
  // Bit 8 is set in both scenarios. A closed rational spline gets 1 + 4 + 8 = 13.
  s.flags = (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0) | 8;
  if (!in.fits(knots, 2) || !in.fits(controls, 6)) {
    in.fail();
    return s;
  }
  s.knots.reserve(knots);
  for (std::uint32_t i = 0; i < knots; ++i) s.knots.push_back(in.BD());
  s.control_points.reserve(controls);
  for (std::uint32_t i = 0; i < controls; ++i) {
    s.control_points.push_back(point(in.BD3()));
    // Each weight directly follows its control point, so the two cannot be read in separate loops.
    // The weights end up either empty or as many as the control points.
    if (weighted) s.weights.push_back(in.BD());
  }
  return s;
}

// Two parts depend on the release: the rectangle height exists from R2007 on, and the line spacing
// fields are missing in R14. Reading either in the wrong release would shift what follows it.
model::MText mtext(Object& o, const File& file) {
  Reader& in = o.data;
  model::MText t;
  t.insertion = point(in.BD3());
  t.normal = point(in.BD3());
  t.direction = point(in.BD3());
  in.BD();  // rectangle width
  if (file.from(Release::R2007)) in.BD();  // rectangle height
  t.height = in.BD();
  in.BS();  // attachment
  in.BS();  // drawing direction
  in.BD();  // extents height
  in.BD();  // extents width
  t.text = file.text(o);
  if (!file.r14()) {
    in.BS();  // line spacing style
    in.BD();  // line spacing factor
    in.B();
  }
  return t;
}

// Reads only the data stream; the caller takes the block and the attributes from the handles.
// `owned` is written only when attributes are present in a file from R2004 on, so the caller must
// initialise it.
model::Insert insert(Reader& in, const File& file, bool multiple, bool& has_attributes,
                     std::uint32_t& owned) {
  const bool r14 = file.r14();
  model::Insert i;
  i.insertion = point(in.BD3());
  if (r14) {
    i.scale = point(in.BD3());
  } else {
    // Two bits choose how the scale is stored: 3 is 1 on all axes with nothing following, 1 fixes
    // x at 1 and codes y and z against 1, 2 is one raw value for all axes, and 0 is a raw x with y
    // and z coded against it.
    switch (in.BB()) {
      case 3: i.scale = {1, 1, 1}; break;
      case 1: {
        const double y = in.DD(1.0);
        i.scale = {1, y, in.DD(1.0)};
        break;
      }
      case 2: {
        const double x = in.RD();
        i.scale = {x, x, x};
        break;
      }
      default: {
        const double x = in.RD();
        const double y = in.DD(x);
        i.scale = {x, y, in.DD(x)};
      }
    }
  }
  i.rotation = in.BD();
  i.normal = point(in.BD3());
  has_attributes = in.B();
  if (has_attributes && file.from(Release::R2004)) owned = in.BL();
  // Only type 8 carries the grid. Reading it for type 7 would take bits that belong to something
  // else.
  if (multiple) {
    i.columns = in.BS();
    i.rows = in.BS();
    i.column_spacing = in.BD();
    i.row_spacing = in.BD();
  }
  return i;
}

// Takes one reference and makes it absolute; `own`, the handle of the referring object, is the
// base for relative ones. The reader moves on even when the result is refused.
Read<std::uint64_t> handle_of(Reader& refs, std::uint64_t own) {
  std::uint64_t out = 0;
  if (!bits::absolute(refs.H(), own, out)) return failure(FailureKind::BadHandle);
  return out;
}

// The followers and their SEQEND: up to 2000 the first and the last, from 2004 on `owned`
// handles.
Read<Followers> followers(Reader& refs, const File& file, std::uint32_t owned, std::uint64_t own) {
  Followers f;
  if (file.from(Release::R2004)) {
    KAVRIN_TRY_ASSIGN(listed, owned_handles(refs, owned, own));
    f.listed = std::move(listed);
  } else {
    KAVRIN_TRY_ASSIGN(first, handle_of(refs, own));
    KAVRIN_TRY_ASSIGN(last, handle_of(refs, own));
    f.first = first;
    f.last = last;
  }
  // Read to keep the handle stream in step; its value is not needed.
  refs.H();  // SEQEND
  return f;
}

}  // namespace

Read<std::vector<std::uint64_t>> owned_handles(Reader& refs, std::uint32_t count,
                                              std::uint64_t own) {
  // A handle takes at least 8 bits, so a count of 1000 needs 8000 bits left. Checking this first
  // keeps a false count from reaching reserve.
  if (!refs.fits(count, 8)) return failure(FailureKind::Truncated, "more owned objects than bits");
  std::vector<std::uint64_t> out;
  out.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    KAVRIN_TRY_ASSIGN(handle, handle_of(refs, own));
    out.push_back(handle);
  }
  return out;
}

Read<Decoded> decode_entity(Object& o, const File& file) {
  Reader& in = o.data;
  const bool r14 = file.r14();
  Decoded d;
  std::string_view name = o.dxf_name;
  std::uint32_t owned = 0;
  switch (o.type) {
    case 1: {
      TextFields t = text_fields(o, file);
      d.shape = model::Text{t.insertion, t.height, std::move(t.value), t.rotation, t.normal};
      break;
    }
    // Outside a block reference's followers, these two become plain text; what follows their text
    // part is left unread.
    case 2:
    case 3: {
      TextFields t = text_fields(o, file);
      d.shape = model::Text{t.insertion, t.height, std::move(t.value), t.rotation, t.normal};
      break;
    }
    case 7:
    case 8: {
      bool has_attributes = false;
      model::Insert i = insert(in, file, o.type == 8, has_attributes, owned);
      // The block reference comes first in the handle stream and the attributes after it, so these
      // two steps cannot change places.
      KAVRIN_TRY_ASSIGN(block, handle_of(o.handles, o.handle));
      d.block = block;
      if (has_attributes) {
        KAVRIN_TRY_ASSIGN(chain, followers(o.handles, file, owned, o.handle));
        d.followers = std::move(chain);
      }
      d.shape = std::move(i);
      break;
    }
    case 15: {
      model::Polyline p;
      p.flags = in.BS();
      in.BS();  // curve type
      in.BD();  // start width
      in.BD();  // end width
      thickness(in, r14);
      p.elevation = in.BD();
      p.normal = normal(in, r14);
      if (file.from(Release::R2004)) owned = in.BL();
      // Unlike a block reference, a polyline has no flag for its followers: they are always read.
      KAVRIN_TRY_ASSIGN(chain, followers(o.handles, file, owned, o.handle));
      d.followers = std::move(chain);
      d.shape = std::move(p);
      break;
    }
    case 16: {
      model::Polyline p;
      p.three_d = true;
      const std::uint8_t spline = in.RC(), closed = in.RC();
      // Both bytes count only by their lowest bit. Closed gives 1 and spline gives 4, so both
      // together give 5.
      p.flags = (closed & 1 ? 1 : 0) | (spline & 1 ? 4 : 0);
      if (file.from(Release::R2004)) owned = in.BL();
      KAVRIN_TRY_ASSIGN(chain, followers(o.handles, file, owned, o.handle));
      d.followers = std::move(chain);
      d.shape = std::move(p);
      break;
    }
    case 17: {
      model::Arc a;
      a.center = point(in.BD3());
      a.radius = in.BD();
      thickness(in, r14);
      a.normal = normal(in, r14);
      a.start_angle = in.BD();
      a.end_angle = in.BD();
      d.shape = a;
      break;
    }
    case 18: {
      model::Circle c;
      c.center = point(in.BD3());
      c.radius = in.BD();
      thickness(in, r14);
      c.normal = normal(in, r14);
      d.shape = c;
      break;
    }
    case 19: d.shape = line(in, r14); break;
    // These seven types begin alike, and only the text is kept. Reading stops there, so the fields
    // in which they differ play no part.
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: {
      if (file.from(Release::R2010)) in.RC();  // the dimension's version
      in.BD3();  // normal
      in.RD2();  // text middle point
      in.BD();   // elevation
      in.RC();   // flags
      d.shape = model::Dimension{file.text(o)};
      break;
    }
    case 27: {
      const double x = in.BD(), y = in.BD(), z = in.BD();
      d.shape = model::PointShape{{x, y, z}};
      break;
    }
    case 29: d.shape = model::Other{model::Other::Mesh::Polyface, {}}; break;
    case 30: d.shape = model::Other{model::Other::Mesh::PolygonMesh, {}}; break;
    case 35: {
      model::Ellipse e;
      e.center = point(in.BD3());
      e.major_axis = point(in.BD3());
      e.normal = point(in.BD3());
      e.ratio = in.BD();
      e.start_parameter = in.BD();
      e.end_parameter = in.BD();
      d.shape = e;
      break;
    }
    case 36: d.shape = spline(in, file); break;
    case 44: d.shape = mtext(o, file); break;
    case 77: d.shape = lightweight_polyline(in, file); break;
    case 78: d.shape = model::Hatch{}; break;
    case 498: d.shape = model::Unknown{"ACAD_PROXY_ENTITY"}; d.decoded = false; break;
    default:
      // Numbers below 500 are fixed types, kept as a generic shape without reading their data.
      // From 500 on the number means nothing by itself, and the DXF name decides.
      if (o.type < 500) {
        d.shape = model::Other{};
      } else if (name == "LWPOLYLINE") {
        d.shape = lightweight_polyline(in, file);
      } else if (name == "HATCH") {
        d.shape = model::Hatch{};
      } else if (name == "ACAD_TABLE" || name == "ARC_DIMENSION" ||
                 name == "LARGE_RADIAL_DIMENSION") {
        d.shape = model::Other{};
      } else {
        d.shape = model::Unknown{std::string(name)};
        d.decoded = false;
      }
  }
  // One test covers the reads above, including counts refused through fail(). A bad handle has
  // already returned its own failure by then.
  if (!in.ok() || !o.handles.ok() || !o.strings.ok())
    return failure(FailureKind::Truncated, "the data of the entity of type " +
                                               std::to_string(o.type) + ", handle " +
                                               std::to_string(o.handle));
  return d;
}

Read<model::Vertex> decode_vertex(Object& o) {
  Reader& in = o.data;
  model::Vertex v;
  v.handle = o.handle;
  v.flags = in.RC();
  v.location = point(in.BD3());
  // Only type 10 has widths, a bulge and a tangent; for other types the location is the last field
  // read.
  if (o.type == 10) {
    const double start_width = in.BD();
    // A negative start width means that no end width is stored. After -0.5 the next value is
    // already the bulge.
    if (start_width >= 0) in.BD();  // end width
    v.bulge = in.BD();
    in.BD();  // tangent direction
  }
  if (!in.ok()) return failure(FailureKind::Truncated, "a vertex");
  return v;
}

Read<model::Attribute> decode_attribute(Object& o, const File& file) {
  TextFields t = text_fields(o, file);
  if (!o.data.ok()) return failure(FailureKind::Truncated, "an attribute");
  model::Attribute a;
  a.handle = o.handle;
  // Only the lowest bit decides, so a value of 2 still counts as visible.
  a.invisible = (o.invisibility & 1) != 0;
  a.insertion = t.insertion;
  a.height = t.height;
  a.value = std::move(t.value);
  a.rotation = t.rotation;
  return a;
}

}  // namespace kavrin_dwg::r2000
