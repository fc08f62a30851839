#include "nearby.hpp"

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavrin_occt::host::nearby {

namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();
// The classification tolerance that `contains` gives OCCT's classifier.
constexpr double CLASSIFY_TOLERANCE = 1e-7;

// Surfaces whose boxes OCCT bounds from their definition (poles or closed forms), so that a box
// holds the whole face; a face of any other surface keeps the whole solid on OCCT's path.
bool bounded_exactly(GeomAbs_SurfaceType type) {
  switch (type) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
    case GeomAbs_BezierSurface:
    case GeomAbs_BSplineSurface:
      return true;
    default:
      return false;
  }
}

double distance_to_box(const Bnd_Box& box, const gp_Pnt& p) {
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);  // with the box's gap
  const double dx = std::max({0.0, x0 - p.X(), p.X() - x1});
  const double dy = std::max({0.0, y0 - p.Y(), p.Y() - y1});
  const double dz = std::max({0.0, z0 - p.Z(), p.Z() - z1});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double largest_tolerance(const TopoDS_Face& face) {
  double tolerance = BRep_Tool::Tolerance(face);
  for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
    tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
  }
  for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next()) {
    tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(v.Current())));
  }
  return tolerance;
}

}  // namespace

Faces::Faces(const TopoDS_Shape& solid) {
  if (solid.IsNull() || solid.ShapeType() != TopAbs_SOLID) return;
  Bnd_Box whole;
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) {
    Face f;
    f.face = TopoDS::Face(e.Current());
    const TopAbs_Orientation orientation = f.face.Orientation();
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(f.face);
    bool usable = (orientation == TopAbs_FORWARD || orientation == TopAbs_REVERSED) &&
                  !surface.IsNull() && bounded_exactly(GeomAdaptor_Surface(surface).GetType());
    if (usable) {
      BRepBndLib::Add(f.face, f.box, false);
      usable = !f.box.IsVoid() && !f.box.IsOpen();
    }
    if (!usable) {
      faces_.clear();
      return;
    }
    whole.Add(f.box);
    f.tolerance = largest_tolerance(f.face);
    faces_.push_back(std::move(f));
  }
  if (!faces_.empty()) margin_ = 1e-6 * std::max(1.0, std::sqrt(whole.SquareExtent()));
}

std::optional<bool> Faces::inside(const gp_Pnt& point) {
  // The face with the nearest box, and the distance of the next nearest box.
  std::size_t nearest = faces_.size();
  double first = INFINITE, second = INFINITE;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    const double d = distance_to_box(faces_[i].box, point);
    if (d < first) {
      second = first;
      first = d;
      nearest = i;
    } else if (d < second) {
      second = d;
    }
  }
  if (nearest == faces_.size()) return std::nullopt;
  Face& f = faces_[nearest];

  // The point's nearest point on the face's plane or cylinder, in the surface's own frame.
  TopLoc_Location location;
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(f.face, location);
  const gp_Trsf& placed = location.Transformation();
  if (placed.IsNegative() || std::abs(placed.ScaleFactor() - 1) > 1e-12) return std::nullopt;
  const gp_Pnt p = point.Transformed(placed.Inverted());
  const GeomAdaptor_Surface geometry(surface);
  double u = 0, v = 0;
  if (geometry.GetType() == GeomAbs_Plane) {
    ElSLib::Parameters(geometry.Plane(), p, u, v);
  } else if (geometry.GetType() == GeomAbs_Cylinder) {
    const gp_Cylinder cylinder = geometry.Cylinder();
    const gp_Ax1 axis = cylinder.Axis();
    const gp_Vec from(axis.Location(), p);
    const gp_Vec radial = from - gp_Vec(axis.Direction()) * from.Dot(gp_Vec(axis.Direction()));
    // On the axis every point of the circle is nearest.
    if (!(radial.Magnitude() > 1e-6 * std::max(1.0, cylinder.Radius()))) return std::nullopt;
    ElSLib::Parameters(cylinder, p, u, v);
  } else {
    return std::nullopt;
  }
  gp_Pnt foot;
  gp_Vec du, dv;
  geometry.D1(u, v, foot, du, dv);
  const double away = p.Distance(foot);
  // Beyond the tolerances (OCCT's classifier answers "on" within them), and every other face
  // farther than the foot.
  if (!(away > 10 * (f.tolerance + CLASSIFY_TOLERANCE)) || first > away ||
      !(second > away + margin_)) {
    return std::nullopt;
  }
  if (!f.classifier) {
    f.classifier = std::make_unique<BRepTopAdaptor_FClass2d>(
        TopoDS::Face(f.face.Oriented(TopAbs_FORWARD)), CLASSIFY_TOLERANCE);
  }
  if (f.classifier->Perform(gp_Pnt2d(u, v)) != TopAbs_IN) return std::nullopt;
  gp_Vec normal = du.Crossed(dv);
  if (f.face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  const double side = gp_Vec(foot, p).Dot(normal);
  if (side == 0 || !std::isfinite(side)) return std::nullopt;
  return side < 0;  // the face's normal points out of the material
}

}  // namespace kavrin_occt::host::nearby
