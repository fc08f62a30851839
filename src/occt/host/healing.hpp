#pragma once
// The STEP reader's shape healing without its pairwise wire passes where they cannot act.
//
// OCCT's healing runs two passes that cost the size of a whole face for every wire of it: the
// fix of intersecting non-adjacent edges of one wire (it rebuilds the face from the reshape
// context once per wire) and the fix of intersecting wires (all pairs of wires). On a perforated
// sheet, one face with thousands of bores, they make the import quadratic, and they change
// nothing there. Before the healing of a transferred shape (OCCT's default processing, which the
// reader runs when no resource file is set up, as in the host), `pairwise_work_possible` sweeps
// every face's padded 2D edge boxes; where no pair that those passes would test meets, the
// healing runs with both passes off. Every other shape is healed as before.
//
// Then OCCT's fix of wire orientations compares every wire of a face with every other (all
// pairs, though it skips those whose boxes are apart): quadratic again on such a sheet, and
// with nothing to fix there. Where the pairwise passes are off, `orientation_work_possible`
// runs that fix's own tests on every face, finding the pairs through sorted boxes; where it
// would neither turn, give up on, nor split off a wire of any face, the fix is off too.

#include <TopoDS_Shape.hxx>

namespace kavrin_occt::host::healing {

// Puts the reader's healing in front of OCCT's own (once per process, before the first read).
void install();

// Whether either pairwise pass could find something to intersect in `shape`: a pair of
// non-adjacent edges of one wire, or two edges of different wires of one face, whose 2D boxes
// padded by ten times the largest of `precision` and the tolerances involved overlap; also
// true for anything the test cannot bound (a missing or unbounded curve on the face, a wire
// whose edges do not follow each other, an internal or external edge).
bool pairwise_work_possible(const TopoDS_Shape& shape, double precision);

// Whether OCCT's fix of wire orientations could change a face of `shape` or send it to the
// split fix: a wire it would turn or cannot place, more than one outer wire, or a face its
// test does not cover here (several wires on anything but a plane, a single wire on a surface
// closed both ways, a vertex, an internal or external wire, a very small wire).
bool orientation_work_possible(const TopoDS_Shape& shape);

}  // namespace kavrin_occt::host::healing
