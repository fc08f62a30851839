#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "../geometry.hpp"
#include "../segment/flatten.hpp"
#include "box_index.hpp"
#include "build.hpp"
#include "kavrin_inspect/box_grid.hpp"
#include "polygon.hpp"

namespace kavrin_inspect::contours {
namespace {

// The larger of two magnitudes, as std::fmax gives it but inline: neither is not-a-number, and
// neither is -0.
double larger(double a, double b) { return a < b ? b : a; }

double magnitude(const Box& b) {
  const double x0 = std::fabs(b.min.x), y0 = std::fabs(b.min.y);
  const double x1 = std::fabs(b.max.x), y1 = std::fabs(b.max.y);
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
    return std::fmax(std::fmax(x0, y0), std::fmax(x1, y1));
  return larger(larger(x0, y0), larger(x1, y1));
}

// The first point of a loop's outline, found without flattening it.
Point probe_of(const SegList& segs, const Loop& loop) {
  const Step& step = loop.steps.front();
  if (const auto* c = segs.get_if<Geo::Circle>(step.seg))
    return {c->centre.x + c->radius * std::cos(0.0), c->centre.y + c->radius * std::sin(0.0)};
  if (const auto* curve = segs.get_if<Geo::Curve>(step.seg))
    if (!(*curve)->points.empty()) return step.forward ? (*curve)->points.front() : (*curve)->points.back();
  return step.forward ? segs.start(step.seg) : segs.end(step.seg);
}

// The closed cut loops as containers of probes; outlines are made when first needed.
class Containers {
 public:
  Containers(const SegList& segs, std::span<const Loop> loops, std::size_t max_intervals)
      : segs_(segs), loops_(loops), max_intervals_(max_intervals), polygons_(loops.size()) {}

  bool holds(std::size_t k, Point p) {
    const std::size_t first = loops_[k].steps.front().seg;
    if (const auto* c = segs_.get_if<Geo::Circle>(first)) {
      // Well inside the inscribed circle of the flattening, or well outside the circle, the
      // even-odd count cannot be other than it is for the circle itself.
      const auto n = static_cast<double>(flatten_intervals(*c, max_intervals_));
      const double d = distance(c->centre, p);
      const double margin = tolerances::index_margin *
                            (c->radius + std::fabs(c->centre.x) + std::fabs(c->centre.y) +
                             std::fabs(p.x) + std::fabs(p.y));
      if (d < c->radius * std::cos(std::numbers::pi / n) - margin) return true;
      if (d > c->radius + margin) return false;
    }
    return polygon(k).holds(p);
  }

 private:
  const Polygon& polygon(std::size_t k) {
    if (!polygons_[k])
      polygons_[k] = std::make_unique<Polygon>(outline(segs_, loops_[k], max_intervals_));
    return *polygons_[k];
  }

  const SegList& segs_;
  std::span<const Loop> loops_;
  std::size_t max_intervals_;
  std::vector<std::unique_ptr<Polygon>> polygons_;
};

}  // namespace

std::vector<std::uint32_t> nesting_depths(const SegList& segs, std::span<const Loop> loops,
                                          std::span<const Contour> contours,
                                          std::size_t max_intervals) {
  std::vector<std::uint32_t> depths(loops.size(), 0);
  if (loops.size() < 2) return depths;
  // An outline lies within its contour's box up to rounding, which the margin covers. Only the
  // margins are kept: the boxes are widened where they are read.
  std::vector<double> margins;
  margins.reserve(loops.size());
  for (const Loop& loop : loops)
    margins.push_back(tolerances::index_margin * (1 + magnitude(contours[loop.contour].bbox)));
  const auto box_of = [&](std::size_t k) { return widened(contours[loops[k].contour].bbox, margins[k]); };
  const BoxGrid index(loops.size(), box_of, 1 << 12);
  Containers containers(segs, loops, max_intervals);
  for (std::size_t k = 0; k < loops.size(); ++k) {
    const Point probe = probe_of(segs, loops[k]);
    std::uint32_t depth = 0;
    index.any_holding(probe, [&](std::uint32_t other) {
      if (other != k && overlap(box_of(other), {probe, probe}) && depth < std::numeric_limits<std::uint32_t>::max() &&
          containers.holds(other, probe))
        ++depth;
      return false;
    });
    depths[k] = depth;
  }
  return depths;
}

}  // namespace kavrin_inspect::contours
