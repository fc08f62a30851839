/*
 * Answers even-odd queries by counting the edges crossed to the right of a point. The constructor
 * sorts the edges of a large polygon into horizontal bands, stored as one flat array with offsets,
 * and holds then tests just the band of the query's height. buckets_ at 0 means there are no
 * bands, and holds goes through every edge instead. Both ways use toggles, so they give the same
 * answer.
 */
#include "polygon.hpp"

#include <algorithm>
#include <cmath>

namespace kavrin_inspect::contours {
namespace {

using kavrin_geom::Point;

constexpr std::size_t small_polygon = 64;  // edges tested one by one
constexpr std::size_t entries_per_edge = 8;  // the most bucket entries per edge on average

}  // namespace

Polygon::Polygon(std::vector<Point> points) : points_(std::move(points)) {
  const std::size_t n = points_.size();
  if (n <= small_polygon) return;
  double low = points_[0].y;
  double high = points_[0].y;
  for (Point p : points_) {
    low = std::fmin(low, p.y);
    high = std::fmax(high, p.y);
  }
  // Fewer buckets until the edges fill them within the bound on entries.
  for (std::size_t count = n; count > 1; count /= 2) {
    // bucket reads these three members, so they must be set for this count before any edge is
    // measured.
    low_ = low;
    height_ = (high - low) / static_cast<double>(count);
    buckets_ = count;
    // A flat polygon, or heights that are not finite, cannot be divided into bands; the loop ends
    // and buckets_ goes back to 0.
    if (!(height_ > 0) || !std::isfinite(height_)) break;
    std::size_t entries = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double a = points_[k].y;
      const double b = points_[(k + 1) % n].y;
      entries += bucket(std::fmax(a, b)) - bucket(std::fmin(a, b)) + 1;
    }
    if (entries > entries_per_edge * n) continue;
    offsets_.assign(count + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
      const double a = points_[k].y;
      const double b = points_[(k + 1) % n].y;
      for (std::size_t i = bucket(std::fmin(a, b)); i <= bucket(std::fmax(a, b)); ++i) ++offsets_[i + 1];
    }
    // Running sums turn counts into starts: counts 2, 0, 3, stored one place up as 0, 2, 0, 3,
    // become 0, 2, 2, 5. Band i is then the range from offsets_[i] to offsets_[i + 1].
    for (std::size_t i = 0; i < count; ++i) offsets_[i + 1] += offsets_[i];
    edges_.resize(offsets_.back());
    // A copy of the starts to advance while filling, so that offsets_ stays intact for holds.
    std::vector<std::size_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t k = 0; k < n; ++k) {
      const double a = points_[k].y;
      const double b = points_[(k + 1) % n].y;
      for (std::size_t i = bucket(std::fmin(a, b)); i <= bucket(std::fmax(a, b)); ++i) edges_[fill[i]++] = k;
    }
    return;
  }
  buckets_ = 0;
}

// Monotone in y, so an edge whose heights span y sits in y's bucket.
std::size_t Polygon::bucket(double y) const {
  const double q = std::floor((y - low_) / height_);
  // Written as a negation so that not-a-number also lands in bucket 0, ahead of the cast.
  if (!(q > 0)) return 0;
  // The topmost height gives q equal to buckets_, one past the end, and belongs in the last
  // bucket.
  if (q >= static_cast<double>(buckets_ - 1)) return buckets_ - 1;
  return static_cast<std::size_t>(q);
}

bool Polygon::toggles(std::size_t edge, Point p) const {
  const Point q0 = points_[edge];
  const Point q1 = points_[(edge + 1) % points_.size()];
  // An end at exactly p.y counts as not above, so a ray through a vertex where the outline passes
  // upward toggles once, not twice. Level edges leave here too, which keeps the divisor below from
  // being zero.
  if ((q0.y > p.y) == (q1.y > p.y)) return false;
  const double x = q0.x + (q1.x - q0.x) * (p.y - q0.y) / (q1.y - q0.y);
  return x > p.x;
}

bool Polygon::holds(Point p) const {
  bool inside = false;
  if (buckets_ == 0) {
    for (std::size_t k = 0; k < points_.size(); ++k) inside ^= toggles(k, p);
    return inside;
  }
  const std::size_t b = bucket(p.y);
  for (std::size_t i = offsets_[b]; i < offsets_[b + 1]; ++i) inside ^= toggles(edges_[i], p);
  return inside;
}

}  // namespace kavrin_inspect::contours
