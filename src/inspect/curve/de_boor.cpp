/*
 * Evaluates one point of a B-spline, rational or not, by de Boor's repeated blending in
 * homogeneous coordinates. The longer overload works in the caller's buffer and can bisect for the
 * knot span; the shorter one supplies a fresh buffer and scans, so its knots need not be sorted.
 */
#include "de_boor.hpp"

#include <algorithm>

#include "kavrin_inspect/curve.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_inspect::curve {

Point de_boor(std::uint32_t degree, std::span<const double> knots, std::span<const Point> control,
              std::span<const double> weights, double t, std::vector<Homogeneous>& d,
              bool sorted_knots) {
  const std::size_t p = degree;
  const std::size_t n = control.size();
  if (p >= n || knots.size() < n + p + 1) kavrin_model::fatal("de_boor: too few control points or knots");
  // The span: i grows from p while i + 1 < n and t >= knots[i + 1].
  std::size_t i = p;
  if (sorted_knots) {
    const auto first = knots.begin() + static_cast<std::ptrdiff_t>(p + 1);
    const auto last = knots.begin() + static_cast<std::ptrdiff_t>(n);
    // The search stops at n, so i never passes n - 1: with degree 3, five control points and inner
    // knot 0.5, t = 1 gives i = 4.
    i = p + static_cast<std::size_t>(std::partition_point(first, last, [&](double k) { return t >= k; }) - first);
  } else {
    while (i + 1 < n && t >= knots[i + 1]) ++i;
  }
  d.resize(p + 1);
  for (std::size_t j = 0; j <= p; ++j) {
    const std::size_t k = i - p + j;
    const double w = k < weights.size() ? weights[k] : 1.0;
    d[j] = {w * control[k].x, w * control[k].y, w};
  }
  for (std::size_t r = 1; r <= p; ++r) {
    // Descending j keeps d[j - 1] at the previous round's value until it has been used.
    for (std::size_t j = p; j >= r; --j) {
      const std::size_t k = i - p + j;
      const double span = knots[k + p + 1 - r] - knots[k];
      // Repeated knots can give a zero span; alpha 0 then takes d[j - 1] whole instead of dividing
      // by zero.
      const double alpha = span == 0 ? 0.0 : (t - knots[k]) / span;
      for (std::size_t c = 0; c < 3; ++c) d[j][c] = alpha * d[j][c] + (1 - alpha) * d[j - 1][c];
    }
  }
  return {d[p][0] / d[p][2], d[p][1] / d[p][2]};
}

Point de_boor(std::uint32_t degree, std::span<const double> knots, std::span<const Point> control,
              std::span<const double> weights, double t) {
  std::vector<Homogeneous> scratch;
  return de_boor(degree, knots, control, weights, t, scratch, false);
}

}  // namespace kavrin_inspect::curve
