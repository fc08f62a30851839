#include "kavrin_compare/coincidence.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>
#include <vector>

#include "box_grid.hpp"
#include "kavrin_compare/measures.hpp"
#include "prim_points.hpp"

namespace kavrin_compare {
namespace {

using kavrin_inspect::Box;

struct Side {
  PrimLists contours;
  std::vector<Box> boxes;  // each contour's box, widened by the tolerance
};

Side side(PrimLists contours, double tolerance) {
  Side s{contours, {}};
  s.boxes.reserve(s.contours.size());
  for (const auto& prims : s.contours) {
    Box box = extent(prims);
    s.boxes.push_back({{box.min.x - tolerance, box.min.y - tolerance}, {box.max.x + tolerance, box.max.y + tolerance}});
  }
  return s;
}

bool holds(const Box& box, Point p) {
  return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

struct Sums {
  double covered = 0;
  double total = 0;
};

// A bound on the rounding of sampling a primitive and measuring a sample's distance, for points
// of these magnitudes: far below any tolerance, far above the few ulps the arithmetic loses.
double rounding(std::initializer_list<double> magnitudes) {
  double sum = 0;
  for (const double m : magnitudes) sum += std::fabs(m);
  return 1e-12 * sum + 1e-300;
}

// Every sample of q lies within the tolerance of w, whatever the samples: two circles whose
// centres and radii differ by less than the tolerance together, or two lines where both ends of
// q lie within it of w (the distance to a segment is convex along q). Other kinds say nothing.
bool covers_all(const Prim& w, const Prim& q, double tolerance) {
  if (const auto* x = std::get_if<Prim::Circle>(&q.variant)) {
    const auto* y = std::get_if<Prim::Circle>(&w.variant);
    if (!y) return false;
    const double margin = rounding({x->c.x, x->c.y, y->c.x, y->c.y, x->r, y->r});
    return distance(x->c, y->c) + std::fabs(x->r - y->r) + margin <= tolerance;
  }
  if (const auto* x = std::get_if<Prim::Line>(&q.variant)) {
    const auto* y = std::get_if<Prim::Line>(&w.variant);
    if (!y) return false;
    const double margin = rounding({x->a.x, x->a.y, x->b.x, x->b.y, y->a.x, y->a.y, y->b.x, y->b.y});
    return point_to_prim(w, x->a) + margin <= tolerance && point_to_prim(w, x->b) + margin <= tolerance;
  }
  return false;
}

// The gap between two boxes along the axis where they lie furthest apart (negative when they meet).
double gap(const Box& a, const Box& b) {
  return std::max(std::max(a.min.x - b.max.x, b.min.x - a.max.x), std::max(a.min.y - b.max.y, b.min.y - a.max.y));
}

// No sample of q (whose samples lie in the box `drawn`) comes within the tolerance of w: the
// boxes lie further apart than the tolerance, or q is a circle whose every point lies further
// than it from the circle that carries w (a circle or an arc, whose distance is never smaller
// than that of its circle), both with room for the rounding of samples and distances.
bool misses_all(const Prim& w, const Prim& q, const Box& drawn, double tolerance) {
  const Box other = extent(std::span(&w, 1));
  const double margin = rounding({drawn.min.x, drawn.min.y, drawn.max.x, drawn.max.y, other.min.x,
                                  other.min.y, other.max.x, other.max.y});
  if (gap(drawn, other) - margin > tolerance) return true;
  const auto* x = std::get_if<Prim::Circle>(&q.variant);
  if (!x) return false;
  Point c;
  double r;
  if (const auto* circle = std::get_if<Prim::Circle>(&w.variant)) {
    c = circle->c, r = circle->r;
  } else if (const auto* arc = std::get_if<Prim::Arc>(&w.variant)) {
    c = arc->c, r = arc->r;
  } else {
    return false;
  }
  // A point of q lies between |x.r - d| and x.r + d from c, d the distance of the centres.
  const double d = distance(x->c, c);
  const double nearest = std::max(std::fabs(x->r - d) - r, r - (x->r + d));
  return nearest - rounding({x->c.x, x->c.y, c.x, c.y, x->r, r}) - margin > tolerance;
}

// The box holds the primitive's extent with room for the rounding of its samples.
bool holds_all(const Box& box, const Box& prim) {
  const double margin = rounding({prim.min.x, prim.min.y, prim.max.x, prim.max.y});
  return prim.min.x - margin >= box.min.x && prim.max.x + margin <= box.max.x &&
         prim.min.y - margin >= box.min.y && prim.max.y + margin <= box.max.y;
}

// What the samples of one primitive of x add to the sums, with room of its own for measuring them:
// the length of the primitive that lies within the tolerance of y.
class Cover {
 public:
  Cover(const Side& y, const BoxGrid& index, double tolerance) : y_(y), index_(index), tolerance_(tolerance) {}
  // The share of `length` that q's samples on y make; 0 when nothing is measured (which the sum
  // of shares, never -0, takes as it is).
  double operator()(const Prim& q, double length);

 private:
  const Side& y_;
  const BoxGrid& index_;
  double tolerance_;
  Sampler sample_;
  std::vector<std::uint32_t> meeting_;
  std::vector<char> hit_;
  std::vector<Prim> unpacked_;  // the primitives that to_contour_ measures to
  std::vector<PrimDistance> to_contour_;
};

double Cover::operator()(const Prim& q, double length) {
  const Side& y = y_;
  const BoxGrid& index = index_;
  const double tolerance = tolerance_;
  const std::vector<Point>& points = sample_(q);
  if (y.contours.empty() || points.empty()) return 0;
  // A contour holding the whole primitive with one primitive near all of it makes every
  // sample a hit: the samples need not be measured one by one.
  const Box whole = prim_extent(q);
  const auto all_near = [&](std::uint32_t k) {
    return holds_all(y.boxes[k], whole) &&
           std::any_of(y.contours[k].begin(), y.contours[k].end(),
                       [&](const Prim& prim) { return covers_all(prim, q, tolerance); });
  };
  std::size_t hits = 0;
  if (index.any_holding(points.front(), all_near)) return length * double(points.size()) / double(points.size());
  // Every contour whose box may hold a sample lies, primitive by primitive, too far from
  // all of them: no sample is a hit.
  Box drawn = empty_box();
  bool numbers = true;  // no sample has a coordinate that is not a number (which the box would pass over)
  for (const Point& p : points) {
    drawn = {{std::min(drawn.min.x, p.x), std::min(drawn.min.y, p.y)}, {std::max(drawn.max.x, p.x), std::max(drawn.max.y, p.y)}};
    numbers = numbers && !std::isnan(p.x) && !std::isnan(p.y);
  }
  // The contours met with a primitive that may come near some sample: the others make no hit.
  std::vector<std::uint32_t>& meeting = meeting_;
  meeting.clear();
  const bool gathered = index.each_meeting(drawn, [&](std::uint32_t k) {
    const Box& box = y.boxes[k];
    if (!(box.min.x <= drawn.max.x && drawn.min.x <= box.max.x && box.min.y <= drawn.max.y &&
          drawn.min.y <= box.max.y))
      return;
    if (!std::all_of(y.contours[k].begin(), y.contours[k].end(),
                     [&](const Prim& prim) { return misses_all(prim, q, drawn, tolerance); }))
      meeting.push_back(k);
  });
  if (gathered && meeting.empty()) return length * double(hits) / double(points.size());
  if (gathered) {
    // Contour by contour, each primitive's distance made ready once for all samples. A sample
    // is a hit once some contour whose box holds it has a primitive near it: the contour's
    // primitives mark, one after the other, the samples left (0), those outside its box set
    // aside (2) meanwhile. A box that holds the samples' own box holds every sample.
    std::sort(meeting.begin(), meeting.end());
    meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
    std::vector<char>& hit = hit_;
    hit.assign(points.size(), 0);
    for (const std::uint32_t k : meeting) {
      to_contour_.clear();
      for (const Prim& prim : y.contours[k].unpacked(unpacked_)) to_contour_.emplace_back(prim);
      const bool all_held = numbers && holds(y.boxes[k], drawn.min) && holds(y.boxes[k], drawn.max);
      if (!all_held)
        for (std::size_t n = 0; n < points.size(); ++n)
          if (!hit[n] && !holds(y.boxes[k], points[n])) hit[n] = 2;
      for (const PrimDistance& to : to_contour_) to.mark_within(points, tolerance, hit);
      if (!all_held) std::replace(hit.begin(), hit.end(), char{2}, char{0});
    }
    hits = static_cast<std::size_t>(std::count(hit.begin(), hit.end(), char{1}));
  } else {
    for (const Point& p : points) {
      const auto near = [&](std::uint32_t k) {
        if (!holds(y.boxes[k], p)) return false;
        return std::any_of(y.contours[k].begin(), y.contours[k].end(),
                           [&](const Prim& prim) { return point_to_prim(prim, p) <= tolerance; });
      };
      if (index.any_holding(p, near)) ++hits;
    }
  }
  return length * double(hits) / double(points.size());
}

// About this many primitives of x are measured in one part.
constexpr std::size_t kPartPrims = std::size_t{1} << 15;

// The first contour of each part of x, and x's end: contours of about kPartPrims primitives a part.
std::vector<std::size_t> part_starts(PrimLists contours) {
  std::vector<std::size_t> starts{0};
  std::size_t prims = 0;
  for (std::size_t k = 0; k < contours.size(); ++k) {
    if (prims >= kPartPrims) starts.push_back(k), prims = 0;
    prims += contours[k].size();
  }
  starts.push_back(contours.size());
  return starts;
}

// The sums over x's primitives, one after the other. Parts of several contours are measured apart
// (on `parts` when given), each primitive's length and share kept, and summed in x's order after:
// the same sums, bit for bit, in whatever order the parts ran.
Sums covering(const Side& x, const Side& y, double tolerance, const Parts& parts) {
  const BoxGrid index(y.boxes, kBoxGridSide);
  Sums sums;
  const auto add = [&sums](double length, double covered) {
    sums.total += length;
    sums.covered += covered;
  };
  const auto measure = [&](std::size_t first, std::size_t last, const auto& take) {
    Cover cover(y, index, tolerance);
    for (std::size_t k = first; k < last; ++k)
      for (const Prim& q : x.contours[k]) {
        const double length = prim_length(q);
        take(length, cover(q, length));
      }
  };
  const std::vector<std::size_t> starts = part_starts(x.contours);
  const std::size_t count = starts.size() - 1;
  if (count == 1 || !parts) {
    measure(0, x.contours.size(), add);
    return sums;
  }
  struct Share {
    double length, covered;
  };
  std::vector<std::vector<Share>> shares(count);
  parts(count, [&](std::size_t part) {
    measure(starts[part], starts[part + 1],
            [&into = shares[part]](double length, double covered) { into.push_back({length, covered}); });
  });
  for (const std::vector<Share>& part : shares)
    for (const Share& share : part) add(share.length, share.covered);
  return sums;
}

}  // namespace

double coincidence(const kavrin_inspect::Analysis& a, const kavrin_inspect::Analysis& b,
                   const Rigid& placement, double tolerance, const Parts& parts) {
  // B's own lists when taking them back by the placement changes no bit.
  PrimLists theirs(std::span(b.contours));
  std::vector<PrimList> moved;
  if (!std::all_of(b.contours.begin(), b.contours.end(), [&](const auto& c) { return unchanged_by(placement, c.prims); })) {
    moved.reserve(b.contours.size());
    std::vector<Prim> list;
    for (const auto& c : b.contours) {
      list.clear();
      for (const Prim& prim : c.prims) list.push_back(apply_inverse(placement, prim));
      moved.emplace_back(list);
    }
    theirs = PrimLists(moved);
  }
  // A covering reads the boxes of the side covered only: one side's boxes are held at a time.
  const PrimLists ours(std::span(a.contours));
  const Sums from_a = covering(Side{ours, {}}, side(theirs, tolerance), tolerance, parts);
  const Sums from_b = covering(Side{theirs, {}}, side(ours, tolerance), tolerance, parts);
  const double total = from_a.total + from_b.total;
  if (!(total > 0)) return 0;
  const double share = (from_a.covered + from_b.covered) / total;
  return share > 1 ? 1 : (share > 0 ? share : 0);
}

}  // namespace kavrin_compare
