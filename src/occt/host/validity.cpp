#include "validity.hpp"

#include <BRepCheck.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_IndexedDataMapOfShapeResult.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <Geom_Curve.hxx>
#include <Precision.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Mutex.hxx>
#include <Standard_NullObject.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kavrin_occt::host::validity {

namespace {

// Planar faces with at least this many wires take the indexed nesting.
constexpr std::size_t MANY_WIRES = 8;

// The checks run on at most this many threads, each for at least this many shapes.
constexpr std::size_t THREADS = 8;
constexpr std::size_t SHAPES_PER_THREAD = 256;

using Results = BRepCheck_IndexedDataMapOfShapeResult;

// OCCT's checks run on several threads, each result guarded by its own lock (OCCT takes it in
// its own steps); `Guarded` lends that lock to the steps here that read or move what a result
// holds.
template <class Check, class Shape>
class Guarded : public Check {
 public:
  explicit Guarded(const Shape& shape) : Check(shape) {}
  Standard_HMutex* lock() const { return this->myMutex.get(); }
};

// OCCT's check of a wire or a vertex in its face, which can file what it found in a stand-in
// face under the face itself (below).
template <class Check, class Shape>
class Filed final : public Guarded<Check, Shape> {
 public:
  explicit Filed(const Shape& shape) : Guarded<Check, Shape>(shape) {}

  // The check in `stand_in`, filed under `face` also when OCCT throws.
  void in_stand_in(const TopoDS_Face& stand_in, const TopoDS_Shape& face) {
    try {
      this->InContext(stand_in);
    } catch (...) {
      file_under(stand_in, face);
      throw;
    }
    file_under(stand_in, face);
  }

 private:
  void file_under(const TopoDS_Shape& stand_in, const TopoDS_Shape& face) {
    Standard_Mutex::Sentry held(this->lock());
    if (!this->myMap.IsBound(stand_in)) return;
    const Handle(BRepCheck_HListOfStatus) found = this->myMap(stand_in);
    this->myMap.UnBind(stand_in);
    this->myMap.Bind(face, found);
  }
};
using Wire = Filed<BRepCheck_Wire, TopoDS_Wire>;
using Vertex = Filed<BRepCheck_Vertex, TopoDS_Vertex>;
using Edge = Filed<BRepCheck_Edge, TopoDS_Edge>;

// OCCT's check of a shell in its solid, whose orientation step looks every edge up among all
// edges of its faces (quadratic in the bores of a perforated face). Where that step would find
// nothing wrong, the same comparisons are made here through one index of the edges of each
// face; anything else (a face met twice, an edge of more than two faces, an edge turned the same
// way in both faces) is left to OCCT's step, which then finds what it finds.
class Shell final : public BRepCheck_Shell {
 public:
  explicit Shell(const TopoDS_Shell& shell) : BRepCheck_Shell(shell) {}

  void InContext(const TopoDS_Shape& context) override {
    if (context.ShapeType() != TopAbs_SOLID) return BRepCheck_Shell::InContext(context);
    Handle(BRepCheck_HListOfStatus) list;
    {
      Standard_Mutex::Sentry held(myMutex.get());
      if (myMap.IsBound(context)) return;
      list = *myMap.Bound(context, new BRepCheck_HListOfStatus());
    }
    TopExp_Explorer e(context, TopAbs_SHELL);
    while (e.More() && !e.Current().IsSame(myShape)) e.Next();
    if (!e.More()) return BRepCheck::Add(*list, BRepCheck_SubshapeNotInShape);
    BRepCheck_Status status = Closed();
    if (status == BRepCheck_NoError && !IsUnorientable()) {
      status = orientation_sound() ? BRepCheck_NoError : Orientation();
      BRepCheck::Add(*list, status);
    } else if (status != BRepCheck_NoError) {
      BRepCheck::Add(*list, status);
    }
    if (list->IsEmpty()) list->Append(BRepCheck_NoError);
  }

 private:
  // Whether OCCT's orientation step, after a closure check without fault, answers no error: each
  // edge (not degenerated) met once in each of two faces is met the other way in the second.
  bool orientation_sound() const {
    struct Met {
      int face;
      TopAbs_Orientation orientation;
    };
    // The edges the closure check maps (every edge of an oriented face but those it meets not
    // oriented), each with the faces it bounds and every way it is met in them, in order.
    TopTools_MapOfShape avoided;
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer f(myShape, TopAbs_FACE); f.More(); f.Next()) {
      const TopAbs_Orientation o = f.Current().Orientation();
      if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) continue;
      faces.push_back(f.Current());
      for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) {
        const TopAbs_Orientation eo = e.Current().Orientation();
        if (eo != TopAbs_FORWARD && eo != TopAbs_REVERSED) avoided.Add(e.Current());
      }
    }
    TopTools_MapOfShape seen;
    for (TopExp_Explorer f(myShape, TopAbs_FACE); f.More(); f.Next()) {
      if (!seen.Add(f.Current())) return false;  // the same face twice
    }
    NCollection_IndexedDataMap<TopoDS_Shape, std::vector<Met>, TopTools_ShapeMapHasher> edges;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      for (TopExp_Explorer e(faces[i], TopAbs_EDGE); e.More(); e.Next()) {
        if (avoided.Contains(e.Current())) continue;
        std::vector<Met>* met = edges.ChangeSeek(e.Current());
        if (!met) met = &edges.ChangeFromIndex(edges.Add(e.Current(), {}));
        met->push_back({static_cast<int>(i), e.Current().Orientation()});
      }
    }
    for (Standard_Integer k = 1; k <= edges.Extent(); ++k) {
      if (BRep_Tool::Degenerated(TopoDS::Edge(edges.FindKey(k)))) continue;
      // One entry per meeting, in the closure check's order; OCCT's step reads more than two
      // its own way.
      const std::vector<Met>& met = edges(k);
      if (met.size() > 2) return false;
      if (met.size() == 2 && met[0].face != met[1].face && met[0].orientation == met[1].orientation) {
        return false;
      }
    }
    return true;
  }
};

void put(const TopoDS_Shape& shape, Results& results) {
  if (results.Contains(shape)) return;
  Handle(BRepCheck_Result) result;
  switch (shape.ShapeType()) {
    case TopAbs_VERTEX: result = new Vertex(TopoDS::Vertex(shape)); break;
    case TopAbs_EDGE: {
      Handle(BRepCheck_Edge) edge = new Edge(TopoDS::Edge(shape));
      edge->GeometricControls(true);
      result = edge;
      break;
    }
    case TopAbs_WIRE: {
      Handle(BRepCheck_Wire) wire = new Wire(TopoDS::Wire(shape));
      wire->GeometricControls(true);
      result = wire;
      break;
    }
    case TopAbs_FACE: {
      Handle(BRepCheck_Face) face = new BRepCheck_Face(TopoDS::Face(shape));
      face->GeometricControls(true);
      result = face;
      break;
    }
    case TopAbs_SHELL: result = new Shell(TopoDS::Shell(shape)); break;
    case TopAbs_SOLID: result = new BRepCheck_Solid(TopoDS::Solid(shape)); break;
    default: break;
  }
  if (!result.IsNull()) result->SetParallel(true);
  results.Add(shape, result);
  for (TopoDS_Iterator it(shape); it.More(); it.Next()) put(it.Value(), results);
}

// The analyzer's answer for a failure within a check of `shape` in `context`.
void failed(const Handle(BRepCheck_Result)& result, const TopoDS_Shape& shape,
            const Handle(BRepCheck_Result)& context_result, const TopoDS_Shape& context) {
  if (!context_result.IsNull()) context_result->SetFailStatus(context);
  if (!result.IsNull()) {
    result->SetFailStatus(shape);
    result->SetFailStatus(context);
  }
}

// Checks every sub-shape of `types` of `context` in that context, once each.
void in_context(const TopoDS_Shape& context, TopAbs_ShapeEnum type, const Results& results,
                const Handle(BRepCheck_Result)& context_result) {
  TopTools_MapOfShape done;
  for (TopExp_Explorer e(context, type); e.More(); e.Next()) {
    const Handle(BRepCheck_Result)& result = results.FindFromKey(e.Current());
    try {
      OCC_CATCH_SIGNALS
      if (done.Add(e.Current())) result->InContext(context);
    } catch (const Standard_Failure&) {
      failed(result, e.Current(), context_result, context);
    }
  }
}

// Whether a status `bad` says is filed under `context` (`Checked` is the result's own class).
template <class Checked>
bool any_of(const Handle(BRepCheck_Result)& result, const TopoDS_Shape& context,
            bool (*bad)(BRepCheck_Status)) {
  Standard_Mutex::Sentry held(static_cast<const Checked&>(*result).lock());
  if (!result->IsStatusOnShape(context)) return false;
  for (BRepCheck_ListIteratorOfListOfStatus s(result->StatusOnShape(context)); s.More(); s.Next()) {
    if (bad(s.Value())) return true;
  }
  return false;
}

// A wire of the face for the nesting: the classifier of the face bounded by it alone, whether
// that face holds the infinite point, its padded 2D box and the point OCCT tests it by.
struct Loop {
  TopoDS_Wire wire;
  std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;
  bool hole = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::optional<gp_Pnt2d> sample;
  std::size_t inside = 0;
};

// The point of a wire that OCCT's nesting classifies: the middle of the first edge that is not
// too short. None when no edge qualifies (the wire is then inside nothing); false when a curve
// is missing (the face is left to the analyzer).
bool sample_of(const TopoDS_Wire& wire, const TopoDS_Face& face, std::optional<gp_Pnt2d>& out) {
  for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    double first = 0, last = 0, parameter = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (curve.IsNull()) return false;
    if (!Precision::IsNegativeInfinite(first) && !Precision::IsPositiveInfinite(last)) {
      parameter = (first + last) * 0.5;
      if (std::abs(parameter - first) < Precision::PConfusion()) continue;
      double first3 = 0, last3 = 0;
      const Handle(Geom_Curve) spatial = BRep_Tool::Curve(edge, first3, last3);
      if (spatial.IsNull()) continue;
      gp_Pnt start, middle;
      spatial->D0(first, start);
      spatial->D0((first3 + last3) / 2., middle);
      if (start.Distance(middle) < Precision::Confusion()) continue;
    } else if (Precision::IsNegativeInfinite(first) && Precision::IsPositiveInfinite(last)) {
      parameter = 0.;
    } else if (Precision::IsNegativeInfinite(first)) {
      parameter = last - 1.;
    } else {
      parameter = first + 1.;
    }
    out = curve->Value(parameter);
    return true;
  }
  out.reset();
  return true;
}

// The padded box of a wire's curves on the face; false when it cannot be bounded.
bool box_of(Loop& loop, const TopoDS_Face& face) {
  Bnd_Box2d box;
  double tolerance = 0;
  for (TopExp_Explorer e(loop.wire, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (curve.IsNull() || Precision::IsInfinite(first) || Precision::IsInfinite(last)) return false;
    const Geom2dAdaptor_Curve adaptor(curve);
    BndLib_Add2dCurve::Add(adaptor, std::max(first, adaptor.FirstParameter()),
                           std::min(last, adaptor.LastParameter()), 0., box);
    tolerance = std::max(tolerance, BRep_Tool::Tolerance(edge));
  }
  if (box.IsVoid() || box.IsOpenXmin() || box.IsOpenXmax() || box.IsOpenYmin() ||
      box.IsOpenYmax()) {
    return false;
  }
  box.Get(loop.x0, loop.y0, loop.x1, loop.y1);
  const double pad = std::max(loop.x1 - loop.x0, loop.y1 - loop.y0) + 10 * tolerance + 1e-6;
  loop.x0 -= pad;
  loop.y0 -= pad;
  loop.x1 += pad;
  loop.y1 += pad;
  return std::isfinite(loop.x0) && std::isfinite(loop.y0) && std::isfinite(loop.x1) &&
         std::isfinite(loop.y1);
}

// OCCT's test for an outer wire of two edges running back on each other.
bool thin(const TopoDS_Wire& wire, const TopoDS_Face& face) {
  std::vector<TopoDS_Edge> edges;
  for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
    edges.push_back(TopoDS::Edge(e.Current()));
  }
  if (edges.size() != 2) return false;
  TopoDS_Vertex v1, v2, v3, v4;
  TopExp::Vertices(edges[0], v1, v2);
  TopExp::Vertices(edges[1], v3, v4);
  if (v1.IsNull() || v2.IsNull() || v3.IsNull() || v4.IsNull()) return false;
  if (v1.IsSame(v2) || v3.IsSame(v4)) return false;
  const bool first = v1.IsSame(v3) || v1.IsSame(v4), last = v2.IsSame(v3) || v2.IsSame(v4);
  if (!first || !last) return false;
  double f1 = 0, l1 = 0, f2 = 0, l2 = 0;
  const Handle(Geom2d_Curve) c1 = BRep_Tool::CurveOnSurface(edges[0], face, f1, l1);
  const Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(edges[1], face, f2, l2);
  if (c1.IsNull() || c2.IsNull()) return false;
  const double d1 = std::abs(l1 - f1) / 100., d2 = std::abs(l2 - f2) / 100.;
  const double m1 = (l1 + f1) * 0.5, m2 = (l2 + f2) * 0.5;
  const gp_Vec2d a(c1->Value(m1 - d1), c1->Value(m1 + d1)), b(c2->Value(m2 - d2), c2->Value(m2 + d2));
  return !(a * b >= 0. && edges[0].Orientation() == edges[1].Orientation());
}

// The status OCCT's nesting and orientation of the wires gives a face whose wires do not
// intersect, or none when this face must go the analyzer's way.
std::optional<BRepCheck_Status> nesting(const TopoDS_Face& shape) {
  const TopoDS_Face face = TopoDS::Face(shape.Oriented(TopAbs_FORWARD));
  std::vector<Loop> loops;
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
    Loop loop;
    loop.wire = TopoDS::Wire(w.Current());
    TopoDS_Face alone = TopoDS::Face(shape.EmptyCopied());
    alone.Orientation(TopAbs_FORWARD);
    BRep_Builder().Add(alone, loop.wire);
    loop.classifier = std::make_unique<BRepTopAdaptor_FClass2d>(alone, Precision::PConfusion());
    loop.hole = loop.classifier->PerformInfinitePoint() != TopAbs_OUT;
    if (!box_of(loop, face) || !sample_of(loop.wire, face, loop.sample)) return std::nullopt;
    // A point outside the padded box must be answered by the box: outside the wire.
    const gp_Pnt2d beyond(loop.x1 + 1., loop.y1 + 1.);
    if (loop.classifier->Perform(beyond, false) != (loop.hole ? TopAbs_IN : TopAbs_OUT)) {
      return std::nullopt;
    }
    loops.push_back(std::move(loop));
  }
  // The sample points by u; each wire asks its classifier only about those in its box.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (loops[i].sample) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return loops[a].sample->X() < loops[b].sample->X(); });
  for (Loop& outer : loops) {
    auto k = std::lower_bound(order.begin(), order.end(), outer.x0, [&](std::size_t i, double x) {
      return loops[i].sample->X() < x;
    });
    for (; k != order.end() && loops[*k].sample->X() <= outer.x1; ++k) {
      const Loop& other = loops[*k];
      const gp_Pnt2d& p = *other.sample;
      if (p.Y() < outer.y0 || p.Y() > outer.y1 || other.wire.IsSame(outer.wire)) continue;
      const TopAbs_State state = outer.classifier->Perform(p, false);
      if (outer.hole ? state == TopAbs_OUT : state == TopAbs_IN) ++outer.inside;
    }
  }
  // One wire holds all the others, or none holds any; the holder is the outer wire.
  std::optional<std::size_t> outer;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (loops[i].inside == 0) continue;
    if (outer) return BRepCheck_InvalidImbricationOfWires;
    outer = i;
  }
  if (outer && loops[*outer].inside != loops.size() - 1) return BRepCheck_InvalidImbricationOfWires;
  const bool infinite = shape.Infinite();
  if (loops.size() == 1 && !infinite) outer = 0;
  if (!outer && !infinite) {
    return loops.empty() ? BRepCheck_NoError : BRepCheck_InvalidImbricationOfWires;
  }
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (outer && i == *outer) {
      if (loops[i].hole) {
        return thin(loops[i].wire, face) ? BRepCheck_NoError : BRepCheck_BadOrientationOfSubshape;
      }
    } else if (!loops[i].hole) {
      return BRepCheck_BadOrientationOfSubshape;
    }
  }
  return BRepCheck_NoError;
}

bool many_planar_wires(const TopoDS_Face& face) {
  std::size_t wires = 0;
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More() && wires < MANY_WIRES; w.Next()) ++wires;
  if (wires < MANY_WIRES) return false;
  return GeomAdaptor_Surface(BRep_Tool::Surface(face)).GetType() == GeomAbs_Plane;
}

// OCCT's check of a wire in its face searches every edge of the face for seams (the closure
// test of periodic faces): quadratic in the wires of a perforated face. On a face without a
// closed edge that search finds nothing, and the rest of the check reads only the wire and the
// face's surface, location, orientation, tolerance and parameter bounds. A stand-in face has
// all of these: an empty copy of the face with the wire and the wires that reach the face's
// parameter bounds (checked to be the same bounds).
class StandIn {
 public:
  static std::optional<StandIn> of(const TopoDS_Face& face) {
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      if (BRep_Tool::IsClosed(TopoDS::Edge(e.Current()), face)) return std::nullopt;
    }
    StandIn out;
    out.face_ = face;
    BRepTools::UVBounds(face, out.bounds_[0], out.bounds_[1], out.bounds_[2], out.bounds_[3]);
    std::array<std::optional<TopoDS_Wire>, 4> reaching;
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
      std::array<double, 4> b;
      BRepTools::UVBounds(face, TopoDS::Wire(w.Current()), b[0], b[1], b[2], b[3]);
      for (std::size_t i = 0; i < 4; ++i) {
        if (!reaching[i] && b[i] == out.bounds_[i]) reaching[i] = TopoDS::Wire(w.Current());
      }
    }
    for (const auto& wire : reaching) {
      if (!wire) return std::nullopt;
      if (std::none_of(out.reaching_.begin(), out.reaching_.end(),
                       [&](const TopoDS_Wire& kept) { return kept.IsEqual(*wire); })) {
        out.reaching_.push_back(*wire);
      }
    }
    return out;
  }

  // The stand-in face for `wire`; a null face when its bounds are not the face's.
  TopoDS_Face with(const TopoDS_Wire& wire) const {
    TopoDS_Face alone = TopoDS::Face(face_.EmptyCopied());
    BRep_Builder builder;
    for (const TopoDS_Wire& kept : reaching_) {
      if (!kept.IsEqual(wire)) builder.Add(alone, kept);
    }
    builder.Add(alone, wire);
    std::array<double, 4> b;
    BRepTools::UVBounds(alone, b[0], b[1], b[2], b[3]);
    return b == bounds_ ? alone : TopoDS_Face();
  }

 private:
  TopoDS_Face face_;
  std::array<double, 4> bounds_{};
  std::vector<TopoDS_Wire> reaching_;
};

// A wire's check in its face, in a stand-in face when there is one.
void wire_in_face(const Handle(BRepCheck_Result)& result, const TopoDS_Wire& wire,
                  const TopoDS_Shape& face, const std::optional<StandIn>& stand_in) {
  bool filed = false;
  {
    Standard_Mutex::Sentry held(static_cast<const Wire&>(*result).lock());
    filed = result->IsStatusOnShape(face);
  }
  const TopoDS_Face alone = stand_in && !filed ? stand_in->with(wire) : TopoDS_Face();
  if (alone.IsNull()) return result->InContext(face);
  static_cast<Wire&>(*result).in_stand_in(alone, face);
}

// OCCT's checks of a vertex and of an edge in their face first look the shape up among all
// vertices or edges of the face (quadratic in the bores); then a vertex's check reads only the
// face's surface, location and tolerance, an edge's only its surface and location. On a face of
// many wires each is checked in an empty copy of the face that holds one wire with it, in the
// face's order.
std::vector<TopoDS_Face> one_wire_faces(const TopoDS_Face& face) {
  std::vector<TopoDS_Face> out;
  BRep_Builder builder;
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
    TopoDS_Face alone = TopoDS::Face(face.EmptyCopied());
    builder.Add(alone, w.Current());
    out.push_back(alone);
  }
  return out;
}

void vertices_in_face(const TopoDS_Face& face, const std::vector<TopoDS_Face>& singles,
                      const Results& results, const Handle(BRepCheck_Result)& face_result) {
  TopTools_MapOfShape done;
  for (const TopoDS_Face& alone : singles) {
    for (TopExp_Explorer v(alone, TopAbs_VERTEX); v.More(); v.Next()) {
      if (!done.Add(v.Current())) continue;
      const Handle(BRepCheck_Result)& result = results.FindFromKey(v.Current());
      try {
        OCC_CATCH_SIGNALS
        static_cast<Vertex&>(*result).in_stand_in(alone, face);
      } catch (const Standard_Failure&) {
        failed(result, v.Current(), face_result, face);
      }
    }
  }
}

// OCCT's test whether the wires of a face intersect walks the face's wires afresh for every
// wire and tries every later wire whose box is not apart from it. Here the same boxes are
// swept by u, and each pair OCCT would try is tried, in OCCT's order, by OCCT's own test on an
// empty copy of the face holding just those two wires (the test reads only the two wires, their
// boxes and the face's surface and location). A face whose wires this cannot follow exactly (a
// wire met twice, a wire without a curve or with an empty or unbounded box, wires sharing a
// vertex, a closed edge) is tested OCCT's way.
BRepCheck_Status intersect_wires(const TopoDS_Face& face, BRepCheck_Face& result) {
  struct Boxed {
    TopoDS_Wire wire;
    Bnd_Box2d box;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::vector<Boxed> wires;
  TopTools_MapOfShape distinct, vertices;
  for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
    if (!distinct.Add(w.Current())) return result.IntersectWires();
    TopTools_MapOfShape own;
    for (TopExp_Explorer v(w.Current(), TopAbs_VERTEX); v.More(); v.Next()) {
      if (own.Add(v.Current()) && !vertices.Add(v.Current())) return result.IntersectWires();
    }
    Boxed boxed;
    boxed.wire = TopoDS::Wire(w.Current());
    for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      double first = 0, last = 0;
      const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
      if (curve.IsNull() || BRep_Tool::IsClosed(edge, face)) return result.IntersectWires();
      const Geom2dAdaptor_Curve adaptor(curve);
      Bnd_Box2d box;
      BndLib_Add2dCurve::Add(adaptor, std::max(first, adaptor.FirstParameter()),
                             std::min(last, adaptor.LastParameter()), 0., box);
      boxed.box.Add(box);
    }
    const Bnd_Box2d& box = boxed.box;
    if (box.IsVoid() || box.IsWhole() || box.IsOpenXmin() || box.IsOpenXmax() ||
        box.IsOpenYmin() || box.IsOpenYmax()) {
      return result.IntersectWires();
    }
    box.Get(boxed.x0, boxed.y0, boxed.x1, boxed.y1);  // the gap included
    wires.push_back(std::move(boxed));
  }
  // The pairs whose boxes (with their gaps) meet along u and v; OCCT's own box test decides.
  std::vector<std::size_t> by_u(wires.size());
  for (std::size_t i = 0; i < by_u.size(); ++i) by_u[i] = i;
  std::sort(by_u.begin(), by_u.end(), [&](std::size_t a, std::size_t b) { return wires[a].x0 < wires[b].x0; });
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t k = 0; k < by_u.size(); ++k) {
    const Boxed& a = wires[by_u[k]];
    for (std::size_t m = k + 1; m < by_u.size() && wires[by_u[m]].x0 <= a.x1; ++m) {
      const Boxed& b = wires[by_u[m]];
      const std::size_t i = std::min(by_u[k], by_u[m]), j = std::max(by_u[k], by_u[m]);
      if (b.y0 > a.y1 || b.y1 < a.y0 || wires[i].box.IsOut(wires[j].box)) continue;
      pairs.emplace_back(i, j);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  BRep_Builder builder;
  for (const auto& [i, j] : pairs) {
    TopoDS_Face two = TopoDS::Face(face.EmptyCopied());
    builder.Add(two, wires[i].wire);
    builder.Add(two, wires[j].wire);
    BRepCheck_Face check(two);
    if (const BRepCheck_Status status = check.IntersectWires(); status != BRepCheck_NoError) {
      return status;
    }
  }
  return BRepCheck_NoError;
}

// The analyzer's face step: vertices, edges and wires in the face, then the wires' relations.
void check_face(const TopoDS_Shape& shape, const Handle(BRepCheck_Result)& result,
                const Results& results) {
  const bool many_wires = many_planar_wires(TopoDS::Face(shape));
  const std::vector<TopoDS_Face> singles =
      many_wires ? one_wire_faces(TopoDS::Face(shape)) : std::vector<TopoDS_Face>();
  if (many_wires) {
    vertices_in_face(TopoDS::Face(shape), singles, results, result);
  } else {
    in_context(shape, TopAbs_VERTEX, results, result);
  }
  bool perform_wires = true;
  TopTools_MapOfShape done;
  auto edge_in_face = [&](const TopoDS_Shape& shape_of_edge, const TopoDS_Face* alone) {
    const Handle(BRepCheck_Result)& edge = results.FindFromKey(shape_of_edge);
    try {
      OCC_CATCH_SIGNALS
      if (done.Add(shape_of_edge)) {
        if (alone) {
          static_cast<Edge&>(*edge).in_stand_in(*alone, shape);
        } else {
          edge->InContext(shape);
        }
        perform_wires = perform_wires && !any_of<Edge>(edge, shape, [](BRepCheck_Status s) {
          return s == BRepCheck_NoCurveOnSurface || s == BRepCheck_InvalidCurveOnSurface ||
                 s == BRepCheck_InvalidRange || s == BRepCheck_InvalidCurveOnClosedSurface;
        });
      }
    } catch (const Standard_Failure&) {
      failed(edge, shape_of_edge, result, shape);
    }
  };
  if (many_wires) {
    for (const TopoDS_Face& alone : singles) {
      for (TopExp_Explorer e(alone, TopAbs_EDGE); e.More(); e.Next()) edge_in_face(e.Current(), &alone);
    }
  } else {
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) edge_in_face(e.Current(), nullptr);
  }
  bool orient_wires = perform_wires;
  const std::optional<StandIn> stand_in =
      many_wires ? StandIn::of(TopoDS::Face(shape)) : std::nullopt;
  for (TopExp_Explorer w(shape, TopAbs_WIRE); w.More(); w.Next()) {
    const Handle(BRepCheck_Result)& wire = results.FindFromKey(w.Current());
    try {
      OCC_CATCH_SIGNALS
      wire_in_face(wire, TopoDS::Wire(w.Current()), shape, stand_in);
      orient_wires = orient_wires && !any_of<Wire>(wire, shape, [](BRepCheck_Status s) {
        return s != BRepCheck_NoError;
      });
    } catch (const Standard_Failure&) {
      failed(wire, w.Current(), result, shape);
    }
  }
  const Handle(BRepCheck_Face) face = Handle(BRepCheck_Face)::DownCast(result);
  try {
    OCC_CATCH_SIGNALS
    if (!perform_wires || !orient_wires) {
      face->SetUnorientable();
    } else if (!many_wires) {
      face->OrientationOfWires(true);
    } else if (const BRepCheck_Status crossing = intersect_wires(TopoDS::Face(shape), *face);
               crossing != BRepCheck_NoError) {
      face->SetStatus(crossing);
    } else if (const auto status = nesting(TopoDS::Face(shape))) {
      if (*status != BRepCheck_NoError) face->SetStatus(*status);
    } else {
      face->OrientationOfWires(true);
    }
  } catch (const Standard_Failure&) {
    result->SetFailStatus(shape);
    for (TopExp_Explorer w(shape, TopAbs_WIRE); w.More(); w.Next()) {
      const Handle(BRepCheck_Result)& wire = results.FindFromKey(w.Current());
      if (wire.IsNull()) continue;
      wire->SetFailStatus(w.Current());
      wire->SetFailStatus(shape);
      result->SetFailStatus(w.Current());
    }
  }
}

// The analyzer's step for one shape of the map: edges, faces and solids check what they hold.
void check(const TopoDS_Shape& shape, const Handle(BRepCheck_Result)& result,
           const Results& results) {
  switch (shape.ShapeType()) {
    case TopAbs_EDGE: {
      try {
        const Handle(BRepCheck_Edge) edge = Handle(BRepCheck_Edge)::DownCast(result);
        const BRepCheck_Status status = edge->CheckPolygonOnTriangulation(TopoDS::Edge(shape));
        if (status != BRepCheck_NoError) {
          Standard_Mutex::Sentry held(static_cast<const Edge&>(*edge).lock());  // OCCT's step takes none
          edge->SetStatus(status);
        }
      } catch (const Standard_Failure&) {
        if (!result.IsNull()) result->SetFailStatus(shape);
      }
      in_context(shape, TopAbs_VERTEX, results, result);
      break;
    }
    case TopAbs_FACE: check_face(shape, result, results); break;
    case TopAbs_SOLID: in_context(shape, TopAbs_SHELL, results, result); break;
    default: break;
  }
}

// Every shape's step, on up to THREADS threads taking the shapes in map order (as OCCT's
// analyzer in its parallel mode; the verdict does not depend on the order, since a status list
// keeps each status once whatever came first). The first exception is thrown again at the end.
void perform(const Results& results) {
  const auto count = static_cast<std::size_t>(results.Extent());
  const std::size_t threads =
      std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), THREADS),
                              1, std::max<std::size_t>(count / SHAPES_PER_THREAD, 1));
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr failure;
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        const auto index = static_cast<Standard_Integer>(i + 1);
        check(results.FindKey(index), results.FindFromIndex(index), results);
      } catch (...) {
        const std::lock_guard<std::mutex> held(failing);
        if (!failure) failure = std::current_exception();
        next = count;
      }
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (...) {
    // No thread could be started (or recorded): those running and this one do the work.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

bool valid_sub(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, const Results& results) {
  for (TopExp_Explorer e(shape, type); e.More(); e.Next()) {
    const Handle(BRepCheck_Result)& result = results.FindFromKey(e.Current());
    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext()) {
      if (result->ContextualShape().IsSame(shape)) break;
    }
    if (!result->MoreShapeInContext()) break;
    for (BRepCheck_ListIteratorOfListOfStatus s(result->StatusOnShape()); s.More(); s.Next()) {
      if (s.Value() != BRepCheck_NoError) return false;
    }
  }
  return true;
}

bool is_valid(const TopoDS_Shape& shape, const Results& results) {
  const Handle(BRepCheck_Result)& result = results.FindFromKey(shape);
  if (!result.IsNull() && result->Status().First() != BRepCheck_NoError) return false;
  for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
    if (!is_valid(it.Value(), results)) return false;
  }
  switch (shape.ShapeType()) {
    case TopAbs_EDGE: return valid_sub(shape, TopAbs_VERTEX, results);
    case TopAbs_FACE:
      return valid_sub(shape, TopAbs_WIRE, results) && valid_sub(shape, TopAbs_EDGE, results) &&
             valid_sub(shape, TopAbs_VERTEX, results);
    case TopAbs_SOLID: return valid_sub(shape, TopAbs_SHELL, results);
    default: return true;
  }
}

}  // namespace

bool valid(const TopoDS_Shape& shape) {
  if (shape.IsNull()) throw Standard_NullObject("BRepCheck_Analyzer::Init() - NULL shape");
  Results results;
  put(shape, results);
  perform(results);
  return is_valid(shape, results);
}

}  // namespace kavrin_occt::host::validity
