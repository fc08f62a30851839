/*
 * Matches the bores of two bodies by axis line and lists what differs between partners. Both sides
 * are first moved into one frame, B's world, where the tolerance applies. A bore of A takes the
 * first free bore of B that fits, and those of B left over come last as added.
 */
#include <cmath>

#include "kavrin_solid/compare.hpp"
#include "placement.hpp"

namespace kavrin_solid::compare {

namespace {

using place::dot;
using place::rotated;

// Cosine limit between unit axes: a tilt of about 4.5e-5 radians is still parallel.
constexpr double PARALLEL = 0.999999999;

std::vector<const read::Round*> bores(const std::vector<read::Round>& rounds) {
  std::vector<const read::Round*> out;
  for (const auto& r : rounds) {
    // An unset flag compares unequal to true, so undecided rounds drop out too.
    if (r.hole == true) out.push_back(&r);
  }
  return out;
}

}  // namespace

PlacedAxis placed_round(const read::Round& round, const Placement& placement) {
  Vec3 axis = rotated(placement, round.axis);
  const double squared = dot(axis, axis);
  // A zero axis stays zero; its dot products are 0, so such a bore finds no partner.
  if (squared > 0) {
    const double length = std::sqrt(squared);
    for (double& c : axis) c /= length;
  }
  return {place::applied(placement, round.point), axis};
}

std::vector<HoleChange> hole_changes(const std::vector<read::Round>& a,
                                     const std::vector<read::Round>& b, const Placement& a_into_b,
                                     const Placement& b_placed, double hole_tol) {
  const auto ha = bores(a);
  const auto hb = bores(b);
  std::vector<bool> taken(hb.size(), false);
  std::vector<HoleChange> out;
  for (const read::Round* h : ha) {
    const PlacedAxis pa = placed_round(*h, a_into_b);
    std::optional<std::size_t> partner;
    PlacedAxis pb{};
    // Stopping at the first fit leaves pb on the partner, whose point is reported below.
    for (std::size_t j = 0; j < hb.size() && !partner; ++j) {
      if (taken[j]) continue;
      pb = placed_round(*hb[j], b_placed);
      // The absolute value lets opposite axes match; the negated test also rejects NaN.
      if (!(std::abs(dot(pa.axis, pb.axis)) > PARALLEL)) continue;
      const Vec3 d = {pa.point[0] - pb.point[0], pa.point[1] - pb.point[1], pa.point[2] - pb.point[2]};
      // Offsets along the axis drop out: points (50, 25, 0) and (50, 25, 3) on a z axis give t =
      // -3 and distance 0.
      const double t = dot(d, pb.axis);
      const Vec3 across = {d[0] - t * pb.axis[0], d[1] - t * pb.axis[1], d[2] - t * pb.axis[2]};
      if (std::sqrt(dot(across, across)) <= hole_tol) partner = j;
    }
    if (!partner) {
      out.push_back({HoleChangeKind::Removed, 2 * h->radius, std::nullopt, h->faces, {}, pa.point});
      continue;
    }
    taken[*partner] = true;
    const read::Round* g = hb[*partner];
    if (std::abs(2 * h->radius - 2 * g->radius) > hole_tol) {
      out.push_back({HoleChangeKind::Diameter, 2 * h->radius, 2 * g->radius, h->faces, g->faces, pb.point});
    }
    if (std::abs(h->length - g->length) > hole_tol) {
      out.push_back({HoleChangeKind::Depth, h->length, g->length, h->faces, g->faces, pb.point});
    }
  }
  for (std::size_t j = 0; j < hb.size(); ++j) {
    if (taken[j]) continue;
    out.push_back({HoleChangeKind::Added, std::nullopt, 2 * hb[j]->radius, {}, hb[j]->faces,
                   place::applied(b_placed, hb[j]->point)});
  }
  return out;
}

}  // namespace kavrin_solid::compare
