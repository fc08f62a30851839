// The validity check against OCCT's analyzer on planar faces of many wires, where it answers the
// nesting of the wires its own way: the verdicts must agree, valid or not.

#include "validity.hpp"

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS_Vertex.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <string>
#include <vector>

#include "testing_models.hpp"

namespace kavrin_occt::host::validity {
namespace {

// The circle runs anticlockwise seen from +Z, as the outline does, so it is reversed by default to
// bound a hole. Passing false keeps it anticlockwise, which gives the bore that runs the wrong
// way.
TopoDS_Wire circle(double x, double y, double radius, bool reversed = true) {
  const gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), radius);
  TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
  if (reversed) wire.Reverse();
  return wire;
}

// Most of a circle, left open.
TopoDS_Wire arc(double x, double y, double radius) {
  const gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), radius);
  // The edge covers parameters 0 to 6 of the circle's full turn of about 6.283 radians. At radius
  // 2 the ends are left about 0.57 apart, far beyond any tolerance used here.
  TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c, 0, 6).Edge()).Wire();
  wire.Reverse();
  return wire;
}

// A square bore of side 2 with its lower left corner at (x, y), running against the outline.
TopoDS_Wire square(double x, double y) {
  TopoDS_Wire wire = BRepBuilderAPI_MakePolygon(gp_Pnt(x, y, 0), gp_Pnt(x + 2, y, 0),
                                                gp_Pnt(x + 2, y + 2, 0), gp_Pnt(x, y + 2, 0), true)
                         .Wire();
  wire.Reverse();
  return wire;
}

// The corners run anticlockwise about +Z, the normal of the default plane, so this wire bounds the
// material inside it.
TopoDS_Wire outline() {
  return BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 100, 0),
                                    gp_Pnt(0, 100, 0), true)
      .Wire();
}

// Nine by nine bores of radius 2 at a pitch of 10, the first of them replaced by `first`.
std::vector<TopoDS_Wire> bores(const TopoDS_Wire& first) {
  std::vector<TopoDS_Wire> wires{first};
  // Slot 0, centred at (10, 10), belongs to `first`, hence the start at 1. Column is k % 9 and row
  // is k / 9: k = 10 lands at (20, 20) and k = 80 at (90, 90).
  for (int k = 1; k < 81; ++k) wires.push_back(circle(10 + 10 * (k % 9), 10 + 10 * (k / 9), 2));
  return wires;
}

// The vector is taken by value, so the caller's list is untouched, and the extra wire comes after
// the 81 others.
std::vector<TopoDS_Wire> with(std::vector<TopoDS_Wire> wires, const TopoDS_Wire& wire) {
  wires.push_back(wire);
  return wires;
}

// The wires are added exactly as given, in order and orientation, with no test of how they nest.
// That is what lets the cases build invalid faces.
TopoDS_Face face_of(const std::vector<TopoDS_Wire>& wires, const TopoDS_Wire* outer) {
  BRepBuilderAPI_MakeFace face = outer ? BRepBuilderAPI_MakeFace(gp_Pln(), *outer, true)
                                       : BRepBuilderAPI_MakeFace(gp_Pln());
  TopoDS_Face f = face.Face();
  BRep_Builder builder;
  // Without an outline, f becomes a fresh face holding just the plane and a tolerance, so `wires`
  // alone bounds it.
  if (!outer) builder.MakeFace(f, new Geom_Plane(gp_Pln()), 1e-7);
  for (const TopoDS_Wire& w : wires) builder.Add(f, w);
  return f;
}

// The perforated sheet's solid rebuilt with the faces `turn` picks reversed.
TopoDS_Shape sheet_turned(bool (*turn)(int face)) {
  const TopoDS_Wire out = outline();
  const TopoDS_Shape sheet =
      BRepPrimAPI_MakePrism(face_of(bores(circle(10, 10, 2)), &out), gp_Vec(0, 0, 2)).Shape();
  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  int k = 0;
  // k is the position in the explorer's walk, so the numbers given to `turn` depend on the order
  // in which the prism holds its faces.
  for (TopExp_Explorer f(sheet, TopAbs_FACE); f.More(); f.Next(), ++k) {
    // Reversed() gives a copy with the orientation flipped over the same underlying face. The
    // edges stay shared with the neighbours, and only the orientations disagree.
    builder.Add(shell, turn(k) ? f.Current().Reversed() : f.Current());
  }
  // The builder does not work out closure by itself, so the flag is set by hand.
  shell.Closed(true);
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  return solid;
}

TEST(Validity, AgreesWithTheAnalyzerOnFacesOfManyWires) {
  const TopoDS_Wire out = outline();
  TopoDS_Wire reversed_out = out;
  // Only this handle's orientation flips; `out` shares the geometry but keeps its own direction.
  reversed_out.Reverse();
  struct Case {
    std::string name;
    TopoDS_Shape shape;
    bool valid;
  };
  // A square bore whose first corner is the last corner of the one at (12.5, 12.5).
  TopoDS_Wire corner;
  {
    const TopoDS_Wire first = square(12.5, 12.5);
    TopoDS_Vertex shared;
    for (TopExp_Explorer v(first, TopAbs_VERTEX); v.More(); v.Next()) {
      if (BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).IsEqual(gp_Pnt(14.5, 14.5, 0), 1e-9)) {
        shared = TopoDS::Vertex(v.Current());
      }
    }
    BRepBuilderAPI_MakePolygon polygon;
    polygon.Add(shared);
    polygon.Add(gp_Pnt(16.5, 14.5, 0));
    polygon.Add(gp_Pnt(16.5, 16.5, 0));
    polygon.Add(gp_Pnt(14.5, 16.5, 0));
    polygon.Close();
    corner = polygon.Wire();
    corner.Reverse();
  }
  // Most cases alter slot 0. The bore at (17, 10) reaches x = 19, past its neighbour's edge at 18.
  // The one at (17.2, 17.2) reaches 18.7, inside the box of the bore at (20, 20), yet the centres
  // are 3.96 apart against radii totalling 3.5, so they do not touch. The extra bore at (87, 90)
  // crosses the last one, k = 80. The shared corner case takes its expected verdict from the
  // analyzer, so it tests agreement alone.
  const std::vector<Case> cases = {
      {"a perforated face", face_of(bores(circle(10, 10, 2)), &out), true},
      {"a perforated sheet", BRepPrimAPI_MakePrism(face_of(bores(circle(10, 10, 2)), &out),
                                                   gp_Vec(0, 0, 2)).Shape(), true},
      {"a bore running the wrong way", face_of(bores(circle(10, 10, 2, false)), &out), false},
      {"a bore outside the outline", face_of(bores(circle(150, 50, 2)), &out), false},
      {"a bore within a bore", face_of(bores(circle(20, 10, 1)), &out), false},
      {"two bores crossing", face_of(bores(circle(17, 10, 2)), &out), false},
      {"two bores crossing, the later first", face_of(with(bores(circle(10, 10, 2)), circle(87, 90, 2)), &out),
       false},
      {"a bore crossing the outline", face_of(bores(circle(10, 1, 2)), &out), false},
      {"a bore in its neighbour's box", face_of(bores(circle(17.2, 17.2, 1.5)), &out), true},
      {"two square bores, one corner shared", face_of(with(bores(square(12.5, 12.5)), corner), &out),
       BRepCheck_Analyzer(face_of(with(bores(square(12.5, 12.5)), corner), &out)).IsValid()},
      {"the outline running the wrong way", face_of(with(bores(circle(10, 10, 2)), reversed_out), nullptr),
       false},
      {"bores without an outline", face_of(bores(circle(10, 10, 2)), nullptr), false},
      {"a bore left open", face_of(bores(arc(10, 10, 2)), &out), false},
      {"a perforated sheet with its top turned", sheet_turned([](int k) { return k == 1; }), false},
      {"a perforated sheet with a bore's side turned", sheet_turned([](int k) { return k == 40; }),
       false},
      {"a perforated sheet with every face turned", sheet_turned([](int) { return true; }), true},
  };
  for (const Case& c : cases) {
    // Checking the analyzer against the written verdict too shows whether a failure comes from a
    // wrong expectation or from `valid` departing from it.
    EXPECT_EQ(BRepCheck_Analyzer(c.shape).IsValid(), c.valid) << c.name << " (the analyzer)";
    EXPECT_EQ(valid(c.shape), c.valid) << c.name;
  }
}

// Every solid and face of the fixtures, among them a perforated plate of 100 bores.
TEST(Validity, AgreesWithTheAnalyzerOnTheFixtures) {
  int faces = 0;
  for (const auto& [path, shape] : testing::models()) {
    // Faces are also checked on their own, apart from the solids that hold them.
    for (TopAbs_ShapeEnum type : {TopAbs_SOLID, TopAbs_FACE}) {
      for (TopExp_Explorer e(shape, type); e.More(); e.Next()) {
        faces += type == TopAbs_FACE;
        EXPECT_EQ(valid(e.Current()), BRepCheck_Analyzer(e.Current()).IsValid()) << path;
      }
    }
  }
  // Guards against a pass with few or no fixtures loaded, when the loop would compare next to
  // nothing.
  EXPECT_GT(faces, 500);
}

}  // namespace
}  // namespace kavrin_occt::host::validity
