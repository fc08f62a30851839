#include "healing.hpp"

#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <ShapeAlgo.hxx>
#include <ShapeAlgo_AlgoContainer.hxx>
#include <ShapeAlgo_ToolContainer.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include <algorithm>
#include <cmath>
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
    return fix;
  }
  bool quick = false;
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
      ~Quick() { tools.quick = false; }
    } quick{*tools_};
    tools_->quick = !shape.IsNull() && !pairwise_work_possible(shape, precision);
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

void install() {
  XSAlgo::Init();
  Handle(Tools) tools = new Tools;
  ShapeAlgo::AlgoContainer()->SetToolContainer(tools);
  XSAlgo::SetAlgoContainer(new Container(tools));
}

}  // namespace kavrin_occt::host::healing
