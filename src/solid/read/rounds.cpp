// Full cylinders: cylinder faces grouped by radius, axis line and direction, kept when their
// angular ranges add up to a full turn. Groups are indexed by radius, so a plate of thousands of
// bores is not quadratic; the first matching group in creation order is still the one taken.

#include <cmath>
#include <limits>
#include <unordered_map>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/read.hpp"

namespace kavrin_solid::read {

namespace {

constexpr double FULL_TURN = 6.283184307179586;
constexpr double PARALLEL = 0.999999999;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 unit(Vec3 v) {
  const double squared = dot(v, v);
  if (squared > 0) {
    const double length = std::sqrt(squared);
    for (double& c : v) c /= length;
  }
  return v;
}

struct Group {
  std::vector<std::uint32_t> faces;
  Vec3 point;
  Vec3 axis;
  double radius;
  double sweep = 0;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  Vec3 sample;
};

// The distance from p to the line through the group's point along its axis.
double off_axis(const Group& g, const Vec3& p) {
  const Vec3 d = minus(p, g.point);
  const double along = dot(d, g.axis);
  const Vec3 across = {d[0] - along * g.axis[0], d[1] - along * g.axis[1], d[2] - along * g.axis[2]};
  return std::sqrt(dot(across, across));
}

// Groups by radius bucket; a radius within tol of another lies in its bucket or a neighbour.
class Index {
 public:
  explicit Index(double tol) : tol_(tol) {}

  // The first group in creation order that takes the face, if any.
  std::optional<std::size_t> find(const std::vector<Group>& groups, const Vec3& p, const Vec3& d,
                                  double r) const {
    std::optional<std::size_t> best;
    const auto key = bucket(r);
    for (std::int64_t k = -1; k <= 1; ++k) {
      if (!key) break;
      auto it = buckets_.find(*key + k);
      if (it == buckets_.end()) continue;
      for (std::size_t g : it->second) {
        if (best && g >= *best) break;  // each bucket is in creation order
        if (takes(groups[g], p, d, r)) best = g;
      }
    }
    if (!key) {  // a radius without bucket: every group, in order
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (takes(groups[g], p, d, r)) return g;
      }
    }
    return best;
  }

  void add(std::size_t group, double r) {
    if (auto key = bucket(r)) buckets_[*key].push_back(group);
  }

 private:
  bool takes(const Group& g, const Vec3& p, const Vec3& d, double r) const {
    return std::abs(g.radius - r) <= tol_ && std::abs(dot(g.axis, d)) >= PARALLEL &&
           off_axis(g, p) <= tol_;
  }
  std::optional<std::int64_t> bucket(double r) const {
    const double k = std::floor(r / tol_);
    if (!std::isfinite(k) || std::abs(k) > 1e18) return std::nullopt;
    return static_cast<std::int64_t>(k);
  }

  double tol_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> buckets_;
};

}  // namespace

kernel::Result<std::vector<Round>> rounds(Kernel& kernel, Handle body,
                                          const std::vector<Handle>& faces,
                                          const std::vector<kernel::Surface>& surfaces,
                                          double diagonal, bool closed_and_valid) {
  const double tol = std::isnan(diagonal) ? 1e-7 : 1e-7 * kavrin_geom::max_skip_nan(diagonal, 1);
  std::vector<Group> groups;
  Index index(tol);
  for (std::size_t i = 0; i < faces.size() && i < surfaces.size(); ++i) {
    const auto* cylinder = std::get_if<kernel::Surface::Cylinder>(&surfaces[i].kind);
    if (!cylinder) continue;
    const Vec3 d = unit(cylinder->axis);
    const Vec3& p = cylinder->location;
    const double r = cylinder->radius;
    KAVRIN_TRY_ASSIGN(uv, kernel.uv(faces[i]));
    KAVRIN_TRY_ASSIGN(a, kernel.point_on(faces[i], uv[0], uv[2]));
    KAVRIN_TRY_ASSIGN(b, kernel.point_on(faces[i], uv[0], uv[3]));
    KAVRIN_TRY_ASSIGN(m, kernel.point_on(faces[i], kavrin_geom::midpoint(uv[0], uv[1]),
                                         kavrin_geom::midpoint(uv[2], uv[3])));
    auto found = index.find(groups, p, d, r);
    if (!found) {
      found = groups.size();
      groups.push_back(Group{{}, p, d, r, 0, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), m});
      index.add(*found, r);
    }
    Group& g = groups[*found];
    const double ta = dot(minus(a, g.point), g.axis);
    const double tb = dot(minus(b, g.point), g.axis);
    g.high = kavrin_geom::max_skip_nan(g.high, kavrin_geom::max_skip_nan(ta, tb));
    g.low = kavrin_geom::min_skip_nan(g.low, kavrin_geom::min_skip_nan(ta, tb));
    g.sweep += std::abs(uv[1] - uv[0]);
    g.faces.push_back(i > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(i));
  }

  std::vector<Round> out;
  for (const Group& g : groups) {
    if (!(g.sweep >= FULL_TURN)) continue;
    Round round{g.faces, g.point, g.axis, g.radius, g.high - g.low, g.low, std::nullopt};
    if (closed_and_valid) {
      const double along = dot(minus(g.sample, g.point), g.axis);
      const Vec3 foot = {g.point[0] + along * g.axis[0], g.point[1] + along * g.axis[1],
                         g.point[2] + along * g.axis[2]};
      const Vec3 n = unit(minus(foot, g.sample));
      const double h = kavrin_geom::min_skip_nan(0.05 * g.radius, 0.05);
      const Vec3 q = {g.sample[0] + h * n[0], g.sample[1] + h * n[1], g.sample[2] + h * n[2]};
      KAVRIN_TRY_ASSIGN(inside, kernel.contains(body, q));
      round.hole = !inside;
    }
    out.push_back(std::move(round));
  }
  return out;
}

}  // namespace kavrin_solid::read
