#pragma once
// A quick answer to "is this point in the material" for points that lie close to one face of a
// valid solid and far from every other face, the common case of the probes just beside a face.
// OCCT's classifier maps every edge of the solid to its faces on each classification (OCCT 7.6),
// which makes a few hundred probes of a body with thousands of faces cost seconds.
//
// The answer is exact where it is given: the point's nearest point on the face's plane or
// cylinder lies inside the face, the point is farther than the face's tolerances from it, and
// the boxes of all other faces lie farther than that nearest point (with a margin). Then the
// segment to that nearest point crosses the boundary once, inside the face, and the side of the
// face's normal there tells the answer, as a ray to any other face would in a valid solid.
// Everything else is left to OCCT's classifier.

#include <Bnd_Box.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace kavrin_occt::host::nearby {

class Faces {
 public:
  // The faces of a solid (with their orientation in it); none answer for any other shape or
  // a solid with internal or external faces.
  explicit Faces(const TopoDS_Shape& solid);

  // True in the material, false outside; nothing when the quick answer cannot be sure. Only
  // for a solid that the validity check accepted.
  std::optional<bool> inside(const gp_Pnt& point);

 private:
  struct Face {
    TopoDS_Face face;
    Bnd_Box box;
    double tolerance = 0;  // the largest of the face's, its edges' and its vertices'
    std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;  // made at the first use
  };
  std::vector<Face> faces_;
  double margin_ = 0;
};

}  // namespace kavrin_occt::host::nearby
