#pragma once
// The validity check of a shape: OCCT's analyzer, with one step answered faster on planar faces
// of many wires.
//
// BRepCheck_Analyzer decides how the wires of a face nest by classifying a point of every wire
// against every other wire: quadratic in the wires, 19 s for one face of 900 bores. `valid`
// walks the shape as the analyzer does, with OCCT's own checks of every vertex, edge, wire,
// face, shell and solid, and on a planar face of many wires finds the nesting through a sorted
// index of the wires' sample points: a wire is asked only about the points inside its padded
// 2D box, since OCCT's polygon classifier answers every point outside that box by the box alone
// (a check on one such point per wire confirms it, else the face goes the analyzer's way). The
// verdict is the analyzer's.

#include <TopoDS_Shape.hxx>

namespace kavrin_occt::host::validity {

bool valid(const TopoDS_Shape& shape);

}  // namespace kavrin_occt::host::validity
