// The test that lets the healing leave out its pairwise wire passes: it must see every shape
// where those passes could act, and pass the perforated sheets they make quadratic.

#include "healing.hpp"

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <functional>
#include <string>
#include <vector>

namespace kavrin_occt::host::healing {
namespace {

TopoDS_Wire square(double x, double y, double side) {
  return BRepBuilderAPI_MakePolygon(gp_Pnt(x, y, 0), gp_Pnt(x + side, y, 0),
                                    gp_Pnt(x + side, y + side, 0), gp_Pnt(x, y + side, 0), true)
      .Wire();
}

TopoDS_Wire hole(double x, double y, double radius) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), radius);
  TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
  wire.Reverse();
  return wire;
}

// A 100 × 100 face with the given inner wires, unchecked (as a reader may deliver it).
TopoDS_Face face_with(const std::vector<TopoDS_Wire>& inner) {
  BRepBuilderAPI_MakeFace face(gp_Pln(), square(0, 0, 100), true);
  for (const TopoDS_Wire& wire : inner) face.Add(wire);
  return face.Face();
}

TEST(Healing, PairwiseWorkIsSeenWhereThePassesCouldAct) {
  struct Case {
    std::string name;
    std::function<TopoDS_Shape()> shape;
    bool possible;
  };
  const std::vector<Case> cases = {
      {"a perforated face",
       [] {
         std::vector<TopoDS_Wire> holes;
         for (int i = 0; i < 9; ++i) {
           for (int j = 0; j < 9; ++j) holes.push_back(hole(10 + 10 * i, 10 + 10 * j, 2.5));
         }
         return TopoDS_Shape(face_with(holes));
       },
       false},
      {"square holes (four-edge wires)",
       [] {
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
         for (std::size_t i : {0, 2, 1, 3}) builder.Add(listed, edges[i]);
         return TopoDS_Shape(BRepBuilderAPI_MakeFace(gp_Pln(), listed, true).Face());
       },
       true},
      {"a wire whose opposite edges cross",
       [] {
         BRepBuilderAPI_MakePolygon bow(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(10, 0, 0),
                                        gp_Pnt(0, 10, 0), true);
         return TopoDS_Shape(BRepBuilderAPI_MakeFace(gp_Pln(), bow.Wire(), true).Face());
       },
       true},
      {"a sphere (its poles get degenerate edges)",
       [] { return BRepPrimAPI_MakeSphere(10).Shape(); }, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pairwise_work_possible(c.shape(), 1e-7), c.possible) << c.name;
  }
}

}  // namespace
}  // namespace kavrin_occt::host::healing
