#include "healing.hpp"

#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <ShapeAlgo.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeAlgo_AlgoContainer.hxx>
#include <ShapeAlgo_ToolContainer.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace kavrin_occt::host::healing {

namespace {

// One edge of a face with its padded box in the face's parameter plane.
struct Piece {
  double x0, x1, y0, y1;
  std::size_t wire;      // the wire's position in the face
  std::size_t position;  // the edge's position in its wire
  TopoDS_Edge edge;
};

// The largest tolerance of the face's edges and vertices.
double largest_tolerance(const TopoDS_Face& face) {
  double largest = 0;
  for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
    largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
  }
  for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next()) {
    largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Vertex(v.Current())));
  }
  return largest;
}

// Whether each edge ends where the next begins, all the way round in one direction (a wire
// reversed in its face lists its edges backwards).
bool chained(const std::vector<TopoDS_Edge>& edges) {
  bool forward = true, backward = true;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    TopoDS_Vertex first, last, next_first, next_last;
    TopExp::Vertices(edges[i], first, last, true);
    TopExp::Vertices(edges[(i + 1) % edges.size()], next_first, next_last, true);
    if (first.IsNull() || last.IsNull() || next_first.IsNull() || next_last.IsNull()) return false;
    forward = forward && last.IsSame(next_first);
    backward = backward && first.IsSame(next_last);
  }
  return forward || backward;
}

// The face's edges with their boxes, and the size of each wire; false where a box cannot be
// bounded or a wire of four or more edges does not run edge after edge.
bool pieces_of(const TopoDS_Face& face, double pad, std::vector<Piece>& pieces,
               std::vector<std::size_t>& sizes) {
  std::size_t wire = 0;
  for (TopoDS_Iterator w(face); w.More(); w.Next(), ++wire) {
    if (w.Value().ShapeType() != TopAbs_WIRE) return false;
    std::vector<TopoDS_Edge> edges;
    for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
      const TopAbs_Orientation o = e.Value().Orientation();
      if (e.Value().ShapeType() != TopAbs_EDGE || (o != TopAbs_FORWARD && o != TopAbs_REVERSED)) {
        return false;
      }
      edges.push_back(TopoDS::Edge(e.Value()));
    }
    if (edges.size() >= 4 && !chained(edges)) return false;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      double first = 0, last = 0;
      const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edges[i], face, first, last);
      if (curve.IsNull() || Precision::IsInfinite(first) || Precision::IsInfinite(last)) {
        return false;
      }
      const Geom2dAdaptor_Curve adaptor(curve);
      first = std::max(first, adaptor.FirstParameter());
      last = std::min(last, adaptor.LastParameter());
      Bnd_Box2d box;
      BndLib_Add2dCurve::Add(adaptor, first, last, 0., box);
      if (box.IsVoid() || box.IsOpenXmin() || box.IsOpenXmax() || box.IsOpenYmin() ||
          box.IsOpenYmax()) {
        return false;
      }
      box.Enlarge(pad);
      Piece piece{0, 0, 0, 0, wire, i, edges[i]};
      box.Get(piece.x0, piece.y0, piece.x1, piece.y1);
      if (!std::isfinite(piece.x0) || !std::isfinite(piece.x1) || !std::isfinite(piece.y0) ||
          !std::isfinite(piece.y1)) {
        return false;
      }
      pieces.push_back(piece);
    }
    sizes.push_back(edges.size());
  }
  return true;
}

// Whether the passes would test this pair: edges of different wires always; edges of one wire
// of four or more when they do not follow each other and are neither the same edge nor
// degenerate (as the non-adjacent pass skips those).
bool tested(const Piece& a, const Piece& b, const std::vector<std::size_t>& sizes) {
  if (a.wire != b.wire) return true;
  const std::size_t n = sizes[a.wire];
  if (n < 4) return false;
  const std::size_t lo = std::min(a.position, b.position), hi = std::max(a.position, b.position);
  if (hi - lo == 1 || (lo == 0 && hi == n - 1)) return false;
  if (a.edge.IsSame(b.edge)) return false;
  return !BRep_Tool::Degenerated(a.edge) && !BRep_Tool::Degenerated(b.edge);
}

bool face_work_possible(const TopoDS_Face& face, double precision) {
  GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
  // Planes and cylinders have no singular points, where the healing adds degenerate edges.
  if (surface.GetType() != GeomAbs_Plane && surface.GetType() != GeomAbs_Cylinder) return true;
  const double margin = 10 * std::max(precision, largest_tolerance(face));
  const double pad = std::max(surface.UResolution(margin), surface.VResolution(margin));
  std::vector<Piece> pieces;
  std::vector<std::size_t> sizes;
  if (!std::isfinite(pad) || !pieces_of(face, pad, pieces, sizes)) return true;
  if (sizes.size() < 2 && (sizes.empty() || sizes[0] < 4)) return false;
  // Sweep along u: only boxes whose u-ranges overlap are compared.
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.x0 < b.x0; });
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < pieces.size() && pieces[j].x0 <= pieces[i].x1; ++j) {
      const bool meet = pieces[j].y0 <= pieces[i].y1 && pieces[i].y0 <= pieces[j].y1;
      if (meet && tested(pieces[i], pieces[j], sizes)) return true;
    }
  }
  return false;
}

// The wires OCCT's fix of wire orientations weighs: every wire of the face as stored. False
// when the face holds anything else (a vertex, an internal or external wire) or a wire of one
// edge shorter than the confusion distance along its ten control points, or none (that fix
// drops such wires).
bool oriented_wires(const TopoDS_Face& face, std::vector<TopoDS_Wire>& wires) {
  TopTools_MapOfShape seen;
  for (TopoDS_Iterator w(face, false); w.More(); w.Next()) {
    const TopAbs_Orientation o = w.Value().Orientation();
    if (w.Value().ShapeType() != TopAbs_WIRE || (o != TopAbs_FORWARD && o != TopAbs_REVERSED)) {
      return false;
    }
    if (!seen.Add(w.Value())) return false;
    TopoDS_Iterator e(w.Value(), false);
    if (!e.More() || e.Value().ShapeType() != TopAbs_EDGE) return false;
    const TopoDS_Edge edge = TopoDS::Edge(e.Value());
    e.Next();
    if (!e.More()) {
      Handle(Geom_Curve) curve;
      double first = 0, last = 0, length = 0;
      if (!ShapeAnalysis_Edge().Curve3d(edge, curve, first, last)) return false;
      gp_XYZ previous = curve->Value(first).XYZ();
      for (int j = 1; j < 10; ++j) {
        const gp_XYZ current = curve->Value(((9 - j) * first + j * last) / 9).XYZ();
        length += (current - previous).Modulus();
        previous = current;
      }
      if (!(length > Precision::Confusion())) return false;
    }
    wires.push_back(TopoDS::Wire(w.Value()));
  }
  return true;
}

// A wire's 2D box as that fix makes it; false when a curve is missing or the box is void or open.
bool fix_box(const TopoDS_Wire& wire, const TopoDS_Face& face, Bnd_Box2d& box) {
  for (TopoDS_Iterator e(wire); e.More(); e.Next()) {
    if (e.Value().ShapeType() != TopAbs_EDGE) return false;
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Value()), face, first, last);
    if (curve.IsNull()) return false;
    Geom2dAdaptor_Curve adaptor;
    if (curve->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve)) &&
        (first < curve->FirstParameter() || last > curve->LastParameter())) {
      adaptor.Load(curve);
    } else {
      adaptor.Load(curve, first, last);
    }
    BndLib_Add2dCurve::Add(adaptor, Precision::Confusion(), box);
  }
  return !box.IsVoid() && !box.IsWhole() && !box.IsOpenXmin() && !box.IsOpenXmax() &&
         !box.IsOpenYmin() && !box.IsOpenYmax();
}

// The side of the wire `clas` was made of on which the middles of `other`'s edges lie: unknown
// when none is on either side; none when they lie on both sides.
std::optional<TopAbs_State> side_of(BRepTopAdaptor_FClass2d& clas, const TopoDS_Wire& other,
                                    const TopoDS_Face& face) {
  TopAbs_State side = TopAbs_UNKNOWN;
  for (TopoDS_Iterator e(other); e.More(); e.Next()) {
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Value()), face, first, last);
    if (curve.IsNull()) continue;
    const TopAbs_State state = clas.Perform(curve->Value((first + last) / 2.), false);
    if (state != TopAbs_OUT && state != TopAbs_IN) continue;
    if (side != TopAbs_UNKNOWN && side != state) return std::nullopt;
    side = state;
  }
  return side;
}

// OCCT's fix of wire orientations on a plane of several wires, with the pairs of wires it
// compares found through their boxes sorted by u (it skips every pair whose boxes are apart):
// whether it would reverse a wire, give up on one, or list more than one outer wire (which sends
// the face to the split fix).
bool plane_orientation_work_possible(const TopoDS_Face& face, const std::vector<TopoDS_Wire>& wires) {
  const std::size_t n = wires.size();
  std::vector<Bnd_Box2d> boxes(n);
  std::vector<std::array<double, 4>> bounds(n);  // x0, y0, x1, y1 with the gap
  double size = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!fix_box(wires[i], face, boxes[i])) return true;
    auto& b = bounds[i];
    boxes[i].Get(b[0], b[1], b[2], b[3]);
    for (double v : b) size = std::max(size, std::abs(v));
  }
  if (!std::isfinite(size)) return true;
  const double slack = 1e-9 * (size + 1);  // the boxes' own test below decides
  std::vector<std::size_t> by_u(n);
  for (std::size_t i = 0; i < n; ++i) by_u[i] = i;
  std::sort(by_u.begin(), by_u.end(), [&](std::size_t a, std::size_t b) { return bounds[a][0] < bounds[b][0]; });
  // 1: nothing it meets lies on its far side (an outer wire); else 2 when it bounds a finite
  // region, 3 when a hole. `inner`: it lies within a wire it meets.
  std::vector<int> kind(n, 0);
  std::vector<bool> inner(n, false);
  std::size_t outer = 0;
  BRep_Builder builder;
  for (std::size_t i = 0; i < n; ++i) {
    TopoDS_Face alone = TopoDS::Face(face.EmptyCopied());
    alone.Orientation(TopAbs_FORWARD);
    builder.Add(alone, wires[i]);
    BRepTopAdaptor_FClass2d clas(alone, Precision::PConfusion());
    const TopAbs_State infinite = clas.PerformInfinitePoint();
    bool outside = true;
    for (std::size_t j : by_u) {
      if (bounds[j][0] > bounds[i][2] + slack) break;
      if (j == i || bounds[j][2] < bounds[i][0] - slack || bounds[j][1] > bounds[i][3] + slack ||
          bounds[j][3] < bounds[i][1] - slack || boxes[j].IsOut(boxes[i])) {
        continue;
      }
      const auto side = side_of(clas, wires[j], face);
      if (!side) return true;  // OCCT gives up on this wire
      if (*side == infinite) {
        outside = false;
      } else {
        inner[j] = true;
      }
    }
    if (outside) {
      if (infinite == TopAbs_IN) return true;  // an outer wire running the wrong way
      kind[i] = 1;
      ++outer;
    } else {
      kind[i] = infinite == TopAbs_OUT ? 2 : 3;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (kind[i] < 2) continue;
    if (!inner[i]) {
      if (kind[i] == 3) return true;
      ++outer;
    } else if (kind[i] == 2) {
      return true;
    }
  }
  return outer > 1;
}

// Whether OCCT's fix of wire orientations could change `face` (or send it to the split fix),
// as the face stands: a face of one wire on a surface that is not closed both ways is left as
// it is when OCCT finds the wire outer; a plane of several wires goes through the test above;
// every other face may be changed.
bool face_orientation_work_possible(const TopoDS_Face& face) {
  std::vector<TopoDS_Wire> wires;
  if (!oriented_wires(face, wires)) return true;
  if (wires.empty()) return false;
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  if (surface.IsNull()) return true;
  if (wires.size() == 1) {
    if (surface->IsUPeriodic() && surface->IsVPeriodic()) return true;
    TopoDS_Face alone = TopoDS::Face(face.EmptyCopied());
    alone.Orientation(TopAbs_FORWARD);
    BRep_Builder().Add(alone, wires[0]);
    return !ShapeAnalysis::IsOuterBound(alone);
  }
  if (GeomAdaptor_Surface(surface).GetType() != GeomAbs_Plane) return true;
  Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(surface);
  if (analysis->IsUClosed() || analysis->IsVClosed()) return true;
  return plane_orientation_work_possible(face, wires);
}

// The healing tool of OCCT's default processing (the one the reader runs when no resource file
// names a sequence, as here), with the two pairwise passes off while `quick` is set.
class Tools : public ShapeAlgo_ToolContainer {
 public:
  Handle(ShapeFix_Shape) FixShape() const override {
    Handle(ShapeFix_Shape) fix = ShapeAlgo_ToolContainer::FixShape();
    if (quick) {
      fix->FixWireTool()->FixNonAdjacentIntersectingEdgesMode() = 0;
      fix->FixFaceTool()->FixIntersectingWiresMode() = 0;
    }
    if (quick && oriented) fix->FixFaceTool()->FixOrientationMode() = 0;
    return fix;
  }
  bool quick = false;
  bool oriented = false;
};

// OCCT's processing of a transferred shape, after the test of that shape.
class Container : public XSAlgo_AlgoContainer {
 public:
  explicit Container(Handle(Tools) tools) : tools_(std::move(tools)) {}
  TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real precision,
                            const Standard_Real largest, const Standard_CString resource,
                            const Standard_CString sequence, Handle(Standard_Transient)& info,
                            const Message_ProgressRange& progress,
                            const Standard_Boolean non_manifold) const override {
    // Back to the full healing however the processing ends (OCCT may throw through here).
    struct Quick {
      Tools& tools;
      ~Quick() { tools.quick = tools.oriented = false; }
    } quick{*tools_};
    tools_->quick = !shape.IsNull() && !pairwise_work_possible(shape, precision);
    tools_->oriented = tools_->quick && !orientation_work_possible(shape);
    return XSAlgo_AlgoContainer::ProcessShape(shape, precision, largest, resource, sequence, info,
                                              progress, non_manifold);
  }

 private:
  Handle(Tools) tools_;
};

}  // namespace

bool pairwise_work_possible(const TopoDS_Shape& shape, double precision) {
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    if (face_work_possible(TopoDS::Face(f.Current()), precision)) return true;
  }
  return false;
}

bool orientation_work_possible(const TopoDS_Shape& shape) {
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    if (face_orientation_work_possible(TopoDS::Face(f.Current()))) return true;
  }
  return false;
}

void install() {
  XSAlgo::Init();
  Handle(Tools) tools = new Tools;
  ShapeAlgo::AlgoContainer()->SetToolContainer(tools);
  XSAlgo::SetAlgoContainer(new Container(tools));
}

}  // namespace kavrin_occt::host::healing
