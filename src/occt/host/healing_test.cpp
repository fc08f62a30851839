// The tests that let the healing leave out its pairwise wire passes and its fix of wire
// orientations: each must see every shape where what it leaves out could act, and pass the
// perforated sheets those steps make quadratic.

#include "healing.hpp"

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kavrin_occt::host::healing {
namespace {

// Runs counter-clockwise seen from +Z, and the last argument closes the polygon back to its first
// point. That is the direction of an outline on the default plane, so a square used as a hole has
// to be reversed first.
TopoDS_Wire square(double x, double y, double side) {
  return BRepBuilderAPI_MakePolygon(gp_Pnt(x, y, 0), gp_Pnt(x + side, y, 0),
                                    gp_Pnt(x + side, y + side, 0), gp_Pnt(x, y + side, 0), true)
      .Wire();
}

// One full circle is one edge, so this wire has no non-adjacent edges of its own. The circle runs
// counter-clockwise about +Z and the reversal makes it clockwise, as an inner wire must be against
// the outline of `square`.
TopoDS_Wire hole(double x, double y, double radius) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), radius);
  TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
  wire.Reverse();
  return wire;
}

// A 100 × 100 face with the given inner wires, unchecked (as a reader may deliver it).
TopoDS_Face face_with(const std::vector<TopoDS_Wire>& inner) {
  // OCCT's inside check applies to the outline alone. `Add` puts in the inner wires with the
  // orientation they have, even where they cross or lie outside the outline.
  BRepBuilderAPI_MakeFace face(gp_Pln(), square(0, 0, 100), true);
  for (const TopoDS_Wire& wire : inner) face.Add(wire);
  return face.Face();
}

// Both answers matter: a wrong false would leave out a pass that had work to do, and a wrong true
// would keep the slow passes on a plain perforated sheet.
TEST(Healing, PairwiseWorkIsSeenWhereThePassesCouldAct) {
  struct Case {
    std::string name;
    std::function<TopoDS_Shape()> shape;
    bool possible;
  };
  const std::vector<Case> cases = {
      {"a perforated face",
       [] {
         // Centres run from 10 to 90 in steps of 10. With a radius of 2.5, neighbours are 5 apart
         // and the outermost bores stay 7.5 from the outline, far beyond the padding.
         std::vector<TopoDS_Wire> holes;
         for (int i = 0; i < 9; ++i) {
           for (int j = 0; j < 9; ++j) holes.push_back(hole(10 + 10 * i, 10 + 10 * j, 2.5));
         }
         return TopoDS_Shape(face_with(holes));
       },
       false},
      {"square holes (four-edge wires)",
       [] {
         // Each square has two pairs of opposite edges, so this case also covers pairs within one
         // wire. Those edges are 5 apart and must not count as meeting.
         TopoDS_Wire a = square(10, 10, 5), b = square(30, 10, 5);
         a.Reverse();
         b.Reverse();
         return TopoDS_Shape(face_with({a, b}));
       },
       false},
      {"two holes that overlap",
       [] { return TopoDS_Shape(face_with({hole(50, 50, 10), hole(60, 50, 10)})); }, true},
      {"a hole touching the outline",
       [] { return TopoDS_Shape(face_with({hole(5, 50, 5)})); }, true},
      {"holes closer than the padding",
       [] { return TopoDS_Shape(face_with({hole(40, 50, 5), hole(50.0000001, 50, 5)})); }, true},
      {"edges listed out of order (the test cannot tell the passes' pairs)",
       [] {
         BRepBuilderAPI_MakeWire wire;
         wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
         wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0)).Edge());
         wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)).Edge());
         wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 10, 0), gp_Pnt(0, 0, 0)).Edge());
         TopoDS_Wire listed;
         BRep_Builder builder;
         builder.MakeWire(listed);
         std::vector<TopoDS_Shape> edges;
         for (TopoDS_Iterator e(wire.Wire()); e.More(); e.Next()) edges.push_back(e.Value());
         // The bottom edge is now followed by the top one, with which it shares no vertex. The
         // geometry is still a plain square, so it is the order alone that must give true.
         for (std::size_t i : {0, 2, 1, 3}) builder.Add(listed, edges[i]);
         return TopoDS_Shape(BRepBuilderAPI_MakeFace(gp_Pln(), listed, true).Face());
       },
       true},
      {"a wire whose opposite edges cross",
       [] {
         // The first edge runs from (0,0) to (10,10) and the third from (10,0) to (0,10). They
         // cross at (5,5) without sharing a vertex.
         BRepBuilderAPI_MakePolygon bow(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(10, 0, 0),
                                        gp_Pnt(0, 10, 0), true);
         return TopoDS_Shape(BRepBuilderAPI_MakeFace(gp_Pln(), bow.Wire(), true).Face());
       },
       true},
      {"a sphere (its poles get degenerate edges)",
       [] { return BRepPrimAPI_MakeSphere(10).Shape(); }, true},
  };
  // With a precision of 1e-7 the padding is at least 1e-6. In the case of the close holes, one
  // ends at x = 45 and the other starts at 45.0000001, so the gap of 1e-7 is covered.
  for (const Case& c : cases) {
    EXPECT_EQ(pairwise_work_possible(c.shape(), 1e-7), c.possible) << c.name;
  }
}


// OCCT's own fix on each face of `shape`: whether it turns a wire or finds more than one outer.
bool orientation_fixed(const TopoDS_Shape& shape) {
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    ShapeFix_Face fix(TopoDS::Face(f.Current()));
    // The fix fills this map with each outer wire and the wires inside it. More than one key means
    // that the face would be split, even if no wire was turned.
    TopTools_DataMapOfShapeListOfShape outer;
    if (fix.FixOrientation(outer) || outer.Extent() > 1) return true;
  }
  return false;
}

// A face of the given wires and vertices as they stand, unchecked.
TopoDS_Face bare_face(const std::vector<TopoDS_Shape>& parts) {
  // The empty copy keeps the plane but has no wires. The builder then adds the parts without a
  // check, so a turned outline stays turned.
  TopoDS_Face face = TopoDS::Face(BRepBuilderAPI_MakeFace(gp_Pln()).Face().EmptyCopied());
  BRep_Builder builder;
  for (const TopoDS_Shape& part : parts) builder.Add(face, part);
  return face;
}

// The two flags are checked apart because the test may be cautious: `possible` without `fixed`
// costs only time, while `fixed` without `possible` would lose a repair.
TEST(Healing, OrientationWorkIsSeenWhereOcctsFixActs) {
  struct Case {
    std::string name;
    std::function<TopoDS_Shape()> shape;
    bool possible;
    bool fixed;  // by OCCT's fix (the test may see work where there is none)
  };
  std::vector<TopoDS_Wire> grid;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) grid.push_back(hole(10 + 10 * i, 10 + 10 * j, 2.5));
  }
  TopoDS_Wire turned = square(0, 0, 100);
  turned.Reverse();
  TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(50, 50, 0)).Vertex();
  vertex.Orientation(TopAbs_INTERNAL);
  const std::vector<Case> cases = {
      {"a perforated face", [&] { return TopoDS_Shape(face_with(grid)); }, false, false},
      {"a bore running the outline's way",
       [&] {
         // A copy, because the other case draws on the same grid and must see it unturned. Index
         // 40 is i = 4, j = 4, the bore at (50, 50).
         auto bores = grid;
         bores[40].Reverse();
         return TopoDS_Shape(face_with(bores));
       },
       true, true},
      {"the outline turned", [&] { return TopoDS_Shape(bare_face({turned, hole(50, 50, 5), hole(20, 20, 5)})); },
       true, true},
      {"a bore outside the outline", [] { return TopoDS_Shape(face_with({hole(50, 50, 5), hole(150, 50, 5)})); },
       true, true},
      {"a bore within a bore", [] { return TopoDS_Shape(face_with({hole(50, 50, 20), hole(50, 50, 5)})); },
       false, false},
      {"two outlines side by side", [] { return TopoDS_Shape(bare_face({square(0, 0, 10), square(20, 0, 10)})); },
       true, true},
      {"one wire", [] { return TopoDS_Shape(face_with({})); }, false, false},
      {"one wire turned", [&] { return TopoDS_Shape(bare_face({turned})); }, true, true},
      {"a vertex in the face", [&] { return TopoDS_Shape(bare_face({square(0, 0, 100), hole(20, 20, 5), vertex})); },
       true, false},
      {"a cylinder", [] { return BRepPrimAPI_MakeCylinder(5, 10).Shape(); }, false, false},
  };
  for (const Case& c : cases) {
    const TopoDS_Shape shape = c.shape();
    EXPECT_EQ(orientation_work_possible(shape), c.possible) << c.name;
    EXPECT_EQ(orientation_fixed(shape), c.fixed) << c.name;
  }
  // Faces of scattered bores and square holes, some crossing, some outside the outline, a few
  // running the wrong way: wherever OCCT's fix acts, the test sees it.
  std::uint64_t state = 12345;
  // A generator of its own with a fixed start gives the same faces on every run and platform. The
  // state wraps modulo 2^64, and its top 53 bits divided by 2^53 give a value from 0 up to but not
  // including 1.
  const auto uniform = [&] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) / 9007199254740992.;
  };
  for (int k = 0; k < 200; ++k) {
    std::vector<TopoDS_Wire> inner;
    // The count is 2 to 15 wires, since the random part is cut down to at most 13.
    for (int i = 2 + static_cast<int>(uniform() * 14); i > 0; --i) {
      // Corners and centres fall between -10 and 110 while the outline spans 0 to 100, so some
      // wires cross it or lie outside. The sizes of 1 to 10 let wires meet one another.
      const double x = -10 + uniform() * 120, y = -10 + uniform() * 120, size = 1 + uniform() * 9;
      TopoDS_Wire wire = uniform() < 0.5 ? hole(x, y, size) : TopoDS::Wire(square(x, y, size).Reversed());
      if (uniform() < 0.05) wire.Reverse();
      inner.push_back(TopoDS::Wire(wire));
    }
    const TopoDS_Face face = face_with(inner);
    // Checked one way only: a face that OCCT leaves alone may still be reported as possible work.
    // The face number in the message is enough to find the case again.
    if (orientation_fixed(face)) {
      EXPECT_TRUE(orientation_work_possible(face)) << "face " << k;
    }
  }
}

}  // namespace
}  // namespace kavrin_occt::host::healing
