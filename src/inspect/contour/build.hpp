#pragma once
// Contour building: the steps between the segments of a drawing and its contours.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/contour.hpp"
#include "kavrin_inspect/inline_vector.hpp"
#include "kavrin_inspect/issue.hpp"
#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect::contours {

// Point 2k is the start and point 2k + 1 the end of segment k.
inline Point point_of(const SegList& segs, std::size_t point) {
  return point % 2 == 0 ? segs.start(point / 2) : segs.end(point / 2);
}

// Point and segment numbers while contours are built: 32 bits hold them for every drawing that
// fits in memory (2^32 points are 2^31 segments, 200 GB of them).
using Index32 = std::uint32_t;

// The node of every point: the smallest point index among the points joined with it, points
// within `tolerance` of each other being joined, transitively. More points than 32 bits number
// are a fatal error.
std::vector<Index32> join_ends(const SegList& segs, double tolerance);

// The segments kept in order, and the segments set aside as duplicates of them.
struct Distinct {
  std::vector<Index32> kept;
  // (k, position): the segment at the position duplicates kept[k]; ascending.
  std::vector<std::pair<std::size_t, std::size_t>> duplicates;
};
Distinct set_aside_duplicates(const SegList& segs, std::span<const Index32> nodes,
                              double tolerance);

// One segment of a closed contour, in the direction of travel.
struct Step {
  Step() = default;
  Step(std::size_t at, bool is_forward) : seg(static_cast<Index32>(at)), forward(is_forward) {}
  Index32 seg = 0;
  bool forward = true;
};

// The steps of a walk; a circle's one step is held in place.
using Steps = InlineVector<Step, 1>;

// A closed contour while it is built: where it stands in the contour list and how it is
// travelled (a circle is one forward step).
struct Loop {
  std::size_t contour;
  Steps steps;
};

// The layer of each entity: read from the drawing, or from the runs of entities on one layer taken
// before its entities went (entities come in runs of one layer, so that these are few).
struct EntityLayers {
  struct Run {
    std::uint32_t first;  // the run's entities go on up to the next run's first
    kavrin_geom::NameId layer;
  };
  const kavrin_geom::Drawing& drawing;
  std::span<const Run> taken;  // when not empty, the runs of every entity, in order
  kavrin_geom::NameId of(std::size_t entity) const {
    if (taken.empty()) return drawing.layer_id(drawing.entities[entity]);
    const auto after = std::upper_bound(taken.begin(), taken.end(), entity,
                                        [](std::size_t e, const Run& run) { return e < run.first; });
    return std::prev(after)->layer;
  }
};

// The contours of one process from its kept segments (in order): its circles, then its
// components (chains and branching ones), appended to `contours`, with the branching and
// open_contour findings; the closed ones are also appended to `loops`.
void build_process(Process process, const SegList& segs, std::span<const Index32> nodes,
                   std::vector<Index32> kept, const EntityLayers& layers,
                   std::vector<Contour>& contours, std::vector<Loop>& loops,
                   std::vector<Issue>& issues);

// The smallest distance between two of the points; 0 for fewer than two or when not finite.
// The points are sorted in place.
double smallest_distance(std::span<Point> points);
inline double smallest_distance(std::vector<Point> points) { return smallest_distance(std::span(points)); }

// The most intervals of any circle or arc in the outlines of these loops, so that all outlines
// together stay within tolerances::outline_points.
std::size_t outline_intervals(const SegList& segs, std::span<const Loop> loops);

// The outline polygon of a loop: each step's flattening, without its last point for a chain.
std::vector<Point> outline(const SegList& segs, const Loop& loop, std::size_t max_intervals);

// Raises a self_intersection finding for each pair of entities whose edges first cross in a loop.
void raise_crossings(const SegList& segs, std::span<const Index32> nodes,
                     std::span<const Loop> loops, std::size_t max_intervals,
                     std::vector<Issue>& issues);

// For each of the closed cut loops, the number of the others whose outline holds its probe (the
// first point of its outline), by the even-odd rule.
std::vector<std::uint32_t> nesting_depths(const SegList& segs, std::span<const Loop> loops,
                                          std::span<const Contour> contours,
                                          std::size_t max_intervals);

// The contours of the segments that passed the zero-length check, in contour order; the
// segments are let go before the contours are ordered.
std::vector<Contour> build(SegList segs, double tolerance, const EntityLayers& layers,
                           std::vector<Issue>& issues);

}  // namespace kavrin_inspect::contours
