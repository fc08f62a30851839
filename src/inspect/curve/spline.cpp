#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "../geometry.hpp"
#include "de_boor.hpp"
#include "kavrin_inspect/curve.hpp"
#include "kavrin_inspect/tolerances.hpp"

namespace kavrin_inspect::curve {
namespace {

namespace shape = kavrin_geom::shape;

constexpr std::size_t least_intervals = 16;  // every knot span is halved four times

// A key whose unsigned order is the total order of doubles.
std::uint64_t total_order_key(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Distance of q from the chord a–b, or from a when the chord has no length.
double deviation(Point q, Point a, Point b) {
  const double chord = distance(a, b);
  if (chord == 0) return distance(a, q);
  return std::fabs(cross(q - a, b - a)) / chord;
}

// Evaluates one spline and keeps count of the work spent.
class Evaluator {
 public:
  Evaluator(const shape::SplineCurve& s, std::uint64_t cost) : s_(s), cost_(cost) {}
  Point at(double t) {
    spent_ += cost_;
    return de_boor(s_.degree, s_.knots, s_.control, s_.weights, t, scratch_, true);
  }
  std::uint64_t spent() const { return spent_; }
  std::uint64_t cost() const { return cost_; }

 private:
  const shape::SplineCurve& s_;
  std::uint64_t cost_;
  std::uint64_t spent_ = 0;
  std::vector<Homogeneous> scratch_;
};

// Adaptive halving of each knot span; gives up once the work or the samples exceed the limits.
class Adaptive {
 public:
  Adaptive(Evaluator& at, std::uint64_t work_limit) : at_(at), limit_(work_limit) {}

  bool exhausted() const {
    return at_.spent() > limit_ || accepted_.size() > tolerances::max_intervals;
  }

  void refine(double a, Point pa, double b, Point pb, unsigned depth) {
    if (exhausted()) return;
    bool halve = depth < tolerances::spline_min_depth;
    if (!halve && depth <= tolerances::spline_max_depth) {
      const double f = tolerances::spline_flatness;
      halve = deviation(at_.at(a + 0.25 * (b - a)), pa, pb) > f ||
              deviation(at_.at(a + 0.5 * (b - a)), pa, pb) > f ||
              deviation(at_.at(a + 0.75 * (b - a)), pa, pb) > f;
    }
    if (!halve) {
      accepted_.emplace_back(b, pb);
      return;
    }
    const double m = midpoint(a, b);
    const Point pm = at_.at(m);
    refine(a, pa, m, pm, depth + 1);
    refine(m, pm, b, pb, depth + 1);
  }

  // The accepted interval ends in ascending order of their parameter.
  std::vector<Point> samples() {
    std::stable_sort(accepted_.begin(), accepted_.end(), [](const auto& l, const auto& r) {
      return total_order_key(l.first) < total_order_key(r.first);
    });
    std::vector<Point> out;
    out.reserve(accepted_.size());
    for (const auto& [t, p] : accepted_) out.push_back(p);
    return out;
  }

 private:
  Evaluator& at_;
  std::uint64_t limit_;
  std::vector<std::pair<double, Point>> accepted_;
};

std::vector<Point> adaptive_samples(const shape::SplineCurve& s, Evaluator& at, std::uint64_t limit,
                                    double lo, double hi) {
  std::vector<double> breaks;
  for (double k : s.knots)
    if (k > lo && k < hi && (breaks.empty() || k != breaks.back())) breaks.push_back(k);
  breaks.push_back(hi);
  Adaptive adaptive(at, limit);
  const Point first = at.at(lo);
  double a = lo;
  Point pa = first;
  for (double b : breaks) {
    const Point pb = at.at(b);
    adaptive.refine(a, pa, b, pb, 0);
    a = b;
    pa = pb;
  }
  if (adaptive.exhausted()) return {};
  std::vector<Point> points{first};
  const std::vector<Point> rest = adaptive.samples();
  points.insert(points.end(), rest.begin(), rest.end());
  return points;
}

std::vector<Point> uniform_samples(Evaluator& at, std::size_t n, double lo, double hi) {
  std::vector<Point> points;
  points.reserve(n + 1);
  for (std::size_t k = 0; k < n; ++k)
    points.push_back(at.at(lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(n)));
  points.push_back(at.at(hi));
  return points;
}

}  // namespace

std::optional<Curve> spline(const shape::SplineCurve& s, SplineWork& work) {
  const std::size_t n = s.control.size();
  const std::size_t p = s.degree;
  if (n == 0 || p >= n || s.knots.size() != n + p + 1) return std::nullopt;
  const auto finite = [](double k) { return std::isfinite(k); };
  if (!std::all_of(s.knots.begin(), s.knots.end(), finite) || !std::is_sorted(s.knots.begin(), s.knots.end()))
    return std::nullopt;
  // One unit per blend of de Boor's triangle and one per evaluation; a degree this high could
  // not pay for a single evaluation anyway.
  if (p >= (std::size_t{1} << 16)) return std::nullopt;
  Evaluator at(s, static_cast<std::uint64_t>(p) * (p + 1) / 2 + 1);
  const std::uint64_t limit = std::min(tolerances::spline_entity_work, work.left);
  const double lo = s.knots[p];
  const double hi = s.knots[n];

  // Half the limit for the adaptive sampling; what it leaves pays for uniform samples instead.
  std::vector<Point> points = adaptive_samples(s, at, limit / 2, lo, hi);
  if (points.empty()) {
    const std::uint64_t affordable = at.spent() < limit ? (limit - at.spent()) / at.cost() : 0;
    if (affordable < least_intervals + 1) {
      work.left -= std::min(work.left, at.spent());
      return std::nullopt;
    }
    points = uniform_samples(
        at, static_cast<std::size_t>(std::min<std::uint64_t>(affordable - 1, tolerances::max_intervals)),
        lo, hi);
  }
  work.left -= std::min(work.left, at.spent());

  Curve curve;
  const Point origin = points.front();
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    curve.length += distance(points[k], points[k + 1]);
    curve.area += cross(points[k] - origin, points[k + 1] - origin) * 0.5;
  }
  curve.points = std::move(points);
  return curve;
}

}  // namespace kavrin_inspect::curve
