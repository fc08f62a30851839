#pragma once
// Every numerical tolerance and work bound of the measurement, named once. Lengths in
// millimetres, angles in radians.

#include <cstddef>
#include <cstdint>

namespace kavrin_inspect::tolerances {

// Chord error of Seg::flatten (circles and arcs).
inline constexpr double flatten_chord = 0.001;
// Chord error of the samples of an elliptic curve.
inline constexpr double ellipse_chord = 1e-5;
// Flatness at which a spline interval is accepted.
inline constexpr double spline_flatness = 1e-5;
// Depths of the halving of a spline's knot span: always halved below the first, always
// accepted above the second.
inline constexpr unsigned spline_min_depth = 4;
inline constexpr unsigned spline_max_depth = 23;

// The most intervals of one sampled or flattened segment (ellipse samples, spline samples,
// flattened circles and arcs).
inline constexpr std::size_t max_intervals = 200'000;
// Spline evaluation work (one unit per blend of de Boor's triangle): per entity and per drawing.
inline constexpr std::uint64_t spline_entity_work = std::uint64_t{1} << 24;
inline constexpr std::uint64_t spline_drawing_work = std::uint64_t{1} << 28;
// The most outline points of the closed contours of one drawing; beyond it every circle and arc
// of a closed contour is flattened with the same smaller number of intervals.
inline constexpr std::size_t outline_points = std::size_t{1} << 23;

// Segments with a coordinate, radius or length beyond this magnitude are not measured, as their
// areas would overflow.
inline constexpr double max_magnitude = 1e150;

// Ellipse axes of equal length and perpendicular, relative to their lengths.
inline constexpr double circular_axes = 1e-12;
// A parameter span this close to a full turn is one.
inline constexpr double full_span = 1e-12;
// Primitives merge, and an arc is a full turn, within this distance.
inline constexpr double merge = 1e-7;
// A joined sweep this close to a full turn is a circle.
inline constexpr double full_sweep = 1e-9;
// Edges cross only strictly inside this margin of both their ends (edge parameters).
inline constexpr double crossing = 1e-9;
// Boxes in the spatial indexes are widened by this much relative to the coordinates' size, so
// that rounding never hides a candidate.
inline constexpr double index_margin = 1e-9;

}  // namespace kavrin_inspect::tolerances
