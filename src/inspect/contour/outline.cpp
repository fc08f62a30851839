/*
 * Turns loops into point lists and settles how finely to do it. outline_intervals adds up what the
 * steps of all the loops ask for and returns one cap on the intervals of a circle or arc, aiming
 * at tolerances::outline_points in total. outline then flattens a single loop under whatever cap
 * its caller hands in, so loops meant to share that budget need the same cap.
 */
#include <algorithm>
#include <cmath>

#include "../segment/flatten.hpp"
#include "build.hpp"

namespace kavrin_inspect::contours {
namespace {

bool bounded(const Seg& s) {
  return std::holds_alternative<Geo::Arc>(s.geo.variant) ||
         std::holds_alternative<Geo::Circle>(s.geo.variant);
}

}  // namespace

// Lines and curves take what they take; the circles and arcs share the rest evenly, the smaller
// ones keeping all they want.
std::size_t outline_intervals(const SegList& segs, std::span<const Loop> loops) {
  double fixed = 0;
  std::vector<double> wanted;
  wanted.reserve(loops.size());
  for (const Loop& loop : loops) {
    for (const Step& step : loop.steps) {
      if (const auto* circle = segs.get_if<Geo::Circle>(step.seg))
        wanted.push_back(static_cast<double>(flatten_intervals(*circle, tolerances::max_intervals)));
      else if (segs.holds<Geo::Line>(step.seg))
        fixed += 1;  // a line's one interval
      else if (const Seg s = segs[step.seg]; bounded(s))
        wanted.push_back(static_cast<double>(flatten_intervals(s, tolerances::max_intervals)));
      else
        fixed += s.wanted_intervals();
    }
  }
  double left = static_cast<double>(tolerances::outline_points) - fixed;
  // Circles of one size, the common case, come sorted already.
  if (!std::is_sorted(wanted.begin(), wanted.end())) std::sort(wanted.begin(), wanted.end());
  // In ascending order, the first want that does not fit an even share means that no later one
  // fits either. With 100 left and wants of 10, 40 and 80: 10 × 3 fits and leaves 90, 40 × 2 fits
  // and leaves 50, 80 does not fit, so the share is 50.
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    const double sharing = static_cast<double>(wanted.size() - k);
    if (wanted[k] * sharing > left) {
      const double share = std::floor(left / sharing);
      // Compared as doubles before the cast: left may be negative once the fixed part exceeds the
      // budget, and a negative double has no std::size_t value. The least count then applies, even
      // if the total goes over.
      return share > static_cast<double>(least_flatten_intervals) ? static_cast<std::size_t>(share)
                                                                 : least_flatten_intervals;
    }
    left -= wanted[k];
  }
  return tolerances::max_intervals;
}

std::vector<Point> outline(const SegList& segs, const Loop& loop, std::size_t max_intervals) {
  const Seg first = segs[loop.steps.front().seg];
  // A loop whose first step is a circle is taken as that circle alone; further steps are not
  // looked at.
  if (std::holds_alternative<Geo::Circle>(first.geo.variant)) return first.flatten(max_intervals);
  std::vector<Point> points;
  for (const Step& step : loop.steps) {
    std::vector<Point> flat = segs[step.seg].flatten(max_intervals);
    if (flat.empty()) continue;
    if (!step.forward) std::reverse(flat.begin(), flat.end());
    // Each step leaves out its last point, because the next step starts there; the last step's end
    // is likewise the first step's start.
    points.insert(points.end(), flat.begin(), flat.end() - 1);
  }
  return points;
}

}  // namespace kavrin_inspect::contours
