// The quick side test against OCCT's classifier: wherever it answers, the answer must be
// OCCT's, over every solid of the STEP fixtures and of OCCT's sample files, also turned and
// moved by a placement and turned inside out.

#include "nearby.hpp"

#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Quaternion.hxx>

#include <string>
#include <vector>

#include "testing_models.hpp"
#include "validity.hpp"

namespace kavrin_occt::host::nearby {
namespace {

struct Tally {
  int answered = 0;
  int asked = 0;
};

// Probes on both sides of every face at the distances the model reading and the outlines use
// (and farther), at the middle of the face's parameter box and around it.
void compare(const TopoDS_Shape& solid, const std::string& what, Tally& tally) {
  Faces quick(solid);
  BRepClass3d_SolidClassifier occt(solid);
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face face = TopoDS::Face(e.Current());
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const BRepAdaptor_Surface surface(face);
    for (const auto& [fu, fv] : {std::pair{0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75},
                                 {0.75, 0.75}}) {
      gp_Pnt at;
      gp_Vec du, dv;
      surface.D1(u0 + fu * (u1 - u0), v0 + fv * (v1 - v0), at, du, dv);
      const gp_Vec normal = du.Crossed(dv);
      if (normal.Magnitude() < 1e-12) continue;
      for (double offset : {1e-4, -1e-4, 0.05, -0.05, 0.5, -0.5}) {
        const gp_Pnt p = at.Translated(normal.Normalized() * offset);
        ++tally.asked;
        const auto answer = quick.inside(p);
        if (!answer) continue;
        ++tally.answered;
        occt.Perform(p, 1e-7);
        const bool expected = occt.State() == TopAbs_IN || occt.State() == TopAbs_ON;
        EXPECT_EQ(*answer, expected) << what << " at (" << p.X() << ", " << p.Y() << ", "
                                     << p.Z() << ")";
      }
    }
  }
}

TEST(Nearby, AgreesWithTheClassifierOnEveryValidSolid) {
  gp_Trsf turned;
  turned.SetRotation(gp_Quaternion(gp_Vec(1, 2, 3).Normalized(), 0.7));
  turned.SetTranslationPart(gp_Vec(12.5, -40, 7));
  Tally tally;
  int solids = 0;
  for (const auto& [path, shape] : testing::models()) {
    for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) {
      if (!validity::valid(e.Current())) continue;
      ++solids;
      compare(e.Current(), path, tally);
      compare(e.Current().Moved(TopLoc_Location(turned)), path + " moved", tally);
      compare(e.Current().Reversed(), path + " inside out", tally);
    }
  }
  EXPECT_GT(solids, 40);
  // Most probes of these bodies lie close to one face: the quick answer serves them.
  EXPECT_GT(tally.answered, tally.asked / 2) << tally.answered << " of " << tally.asked;
}

// No answer where a point is as close to two faces, or within the tolerances of one.
TEST(Nearby, LeavesUncertainPointsToTheClassifier) {
  STEPControl_Reader reader;
  ASSERT_EQ(reader.ReadFile((std::string(KAVRIN_STEP_FIXTURES) + "/cube.step").c_str()),
            IFSelect_RetDone);
  ASSERT_GT(reader.TransferRoots(), 0);
  TopExp_Explorer solid(reader.OneShape(), TopAbs_SOLID);
  ASSERT_TRUE(solid.More());
  Faces quick(solid.Current());
  Bnd_Box box;
  BRepBndLib::Add(solid.Current(), box);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const gp_Pnt centre((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  EXPECT_FALSE(quick.inside(centre));                             // as far from all six faces
  EXPECT_FALSE(quick.inside(gp_Pnt(x0 + 1e-8, centre.Y(), centre.Z())));  // within tolerance
  EXPECT_FALSE(quick.inside(gp_Pnt(x0 + 0.01, y0 + 0.01, centre.Z())));   // near an edge
  EXPECT_EQ(quick.inside(gp_Pnt(x0 + 0.01, centre.Y(), centre.Z())), true);
  EXPECT_EQ(quick.inside(gp_Pnt(x0 - 0.01, centre.Y(), centre.Z())), false);
  TopExp_Explorer shell(solid.Current(), TopAbs_SHELL);  // a shell has no inside
  EXPECT_FALSE(Faces(shell.Current()).inside(gp_Pnt(x0 + 0.01, centre.Y(), centre.Z())));
}

}  // namespace
}  // namespace kavrin_occt::host::nearby
