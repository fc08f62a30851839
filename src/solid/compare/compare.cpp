// Model comparison: each pair of placed bodies laid onto each other in place, then along their
// principal frames, then mirrored; the material left over on either side decides.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/compare.hpp"
#include "placement.hpp"

namespace kavrin_solid::compare {

namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::min_skip_nan;
using kavrin_geom::total_order_less;
using kernel::Handle;
using kernel::Kernel;
using kernel::KernelError;
using kernel::Result;

// Bounds a leftover's thickness as rest() measures it, a length, so it does not grow with the size
// of the body.
constexpr double SAME_THICKNESS = 1e-6;
constexpr double NEARLY = 1e-6;
constexpr double IDENTITY = 1e-9;
constexpr double KEY_GRID = 1e7;

// The trace of a rotation is 1 + 2 cos(angle): a quarter turn has trace 1, so c = 0 and the angle
// is pi/2. Rounding can push c just past 1 or -1, where acos gives NaN, hence the clamping.
double angle_of(const Placement& p) {
  double c = (p.m[0] + p.m[5] + p.m[10] - 1) / 2;
  if (c < -1) c = -1;
  if (c > 1) c = 1;
  return std::acos(c);
}

bool is_identity(const Placement& p) {
  const Placement identity;
  for (std::size_t k = 0; k < 12; ++k) {
    // Written as a negated "less than" so that a NaN entry counts as not the identity.
    if (!(std::abs(p.m[k] - identity.m[k]) < IDENTITY)) return false;
  }
  return true;
}

// Relative to the larger value: 1000 and 1000.0005 agree, as 0.0005 is below 0.001. The floor of
// 1e-9 keeps the allowance above zero when both are near zero, and a NaN on either side gives
// false.
bool nearly_equal(double x, double y) {
  const double d = std::abs(x - y);
  return d <= NEARLY * max_skip_nan(max_skip_nan(std::abs(x), std::abs(y)), 1e-9);
}

std::int64_t key_entry(double v) {
  const double scaled = std::round(v * KEY_GRID);
  if (std::isnan(scaled)) return 0;
  // As a double this constant is 2^63, the first value that no longer fits. Converting it or
  // anything beyond to an integer is undefined, so both ends are clamped first.
  if (scaled >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

// A's placement in B's frame, R_Bᵀ·[R_A | t_A − t_B], on a grid of 1e-7.
struct MemoKey {
  std::uint32_t part_a, part_b;
  std::array<std::int64_t, 12> relative;
  bool operator<(const MemoKey& o) const {
    if (part_a != o.part_a) return part_a < o.part_a;
    if (part_b != o.part_b) return part_b < o.part_b;
    return std::lexicographical_compare(relative.begin(), relative.end(), o.relative.begin(), o.relative.end());
  }
};

// Taking the placement relative to B gives pairs that differ only by a common motion one key:
// shifting both bodies by 100 along x leaves the difference of their translations as it was.
MemoKey memo_key(std::uint32_t part_a, const Placement& pa, std::uint32_t part_b, const Placement& pb) {
  MemoKey key{part_a, part_b, {}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) {
        const double a = c < 3 ? pa.m[k * 4 + c] : pa.m[k * 4 + 3] - pb.m[k * 4 + 3];
        // Indexing pb by k, then r reads its rotation transposed, which for a rotation is the
        // inverse.
        sum += pb.m[k * 4 + r] * a;
      }
      key.relative[r * 4 + c] = key_entry(sum);
    }
  }
  return key;
}

// The four turns of A's placed principal frame onto B's, ordered by their angle.
std::vector<Placement> alignments(const read::Facts& fa, const Placement& pa, const Vec3& ca,
                                  const read::Facts& fb, const Placement& pb, const Vec3& cb) {
  using place::cross;
  using place::rotated;
  // The third axis comes from a cross product and not from the facts, so both frames are
  // right-handed and the turn between them is never a reflection.
  const Vec3 u1 = rotated(pa, fa.axes[0]), u2 = rotated(pa, fa.axes[1]), u3 = cross(u1, u2);
  const Vec3 w1 = rotated(pb, fb.axes[0]), w2 = rotated(pb, fb.axes[1]), w3 = cross(w1, w2);
  // A principal axis has no preferred direction, so each may be flipped; the signs of each row
  // multiply to 1, which keeps every choice a rotation.
  constexpr double signs[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  std::vector<Placement> out;
  for (const auto& s : signs) {
    Placement q;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Sum of s·w·uᵀ over the three axes: it takes each axis u of A to s times the matching
        // axis w of B.
        q.m[r * 4 + c] = s[0] * w1[r] * u1[c] + s[1] * w2[r] * u2[c] + s[2] * w3[r] * u3[c];
      }
    }
    const Vec3 turned = rotated(q, ca);
    // With this translation A's centre lands on B's: q·ca + (cb - q·ca) = cb.
    for (int r = 0; r < 3; ++r) q.m[r * 4 + 3] = cb[r] - turned[r];
    out.push_back(q);
  }
  // A total order keeps the sort well defined even if an angle is NaN. Callers take the first
  // match, so the smallest turn is the one reported.
  std::stable_sort(out.begin(), out.end(), [](const Placement& x, const Placement& y) {
    return total_order_less(angle_of(x), angle_of(y));
  });
  return out;
}

// Compares one pair of bodies. It keeps references to the parts and placements, which must outlive
// it, and run() fills the volumes, placed shapes and candidates that aligned() depends on.
class PairEvaluation {
 public:
  PairEvaluation(Kernel& kernel, const read::Part& a, const Placement& pa, const read::Part& b,
                 const Placement& pb, double tol, double hole_tol)
      : k_(kernel), a_(a), b_(b), pa_(pa), pb_(pb), tol_(tol), hole_tol_(hole_tol) {}

  Result<Pair> run(Pair pair) {
    const read::Facts& fa = a_.facts;
    const read::Facts& fb = b_.facts;
    // Without a volume and a valid shape on both sides nothing can be measured, so the pair goes
    // back with the verdict it came with.
    if (!fa.volume || !fa.valid || !fb.valid || !fb.volume) return pair;
    va_ = *fa.volume;
    vb_ = *fb.volume;
    KAVRIN_TRY_ASSIGN(placed_a, k_.moved(a_.shape, pa_));
    KAVRIN_TRY_ASSIGN(placed_b, k_.moved(b_.shape, pb_));
    placed_a_ = placed_a;
    placed_b_ = placed_b;
    const Vec3 ca = place::applied(pa_, fa.centre);
    const Vec3 cb = place::applied(pb_, fb.centre);
    // An empty result means the booleans failed or did not add up, not that the bodies differ; the
    // alignments below are then still tried.
    const auto in_place = difference(k_, placed_a_, placed_b_, va_, vb_);
    if (in_place && in_place->thickness <= SAME_THICKNESS) {
      pair.verdict = Verdict::Same;
      return pair;
    }
    candidates_ = alignments(fa, pa_, ca, fb, pb_, cb);
    tried_.assign(candidates_.size(), std::nullopt);
    const Motion motion_of{place::distance(ca, cb), 0};

    // Bodies of one shape agree in volume, area and principal moments, so a mismatch here saves
    // the search for an exact fit, mirrored or not.
    if (nearly_equal(va_, vb_) && nearly_equal(fa.area, fb.area) &&
        nearly_equal(fa.moments[0], fb.moments[0]) && nearly_equal(fa.moments[1], fb.moments[1]) &&
        nearly_equal(fa.moments[2], fb.moments[2])) {
      for (std::size_t c = 0; c < candidates_.size(); ++c) {
        // The identity would only repeat the in-place comparison above.
        if (is_identity(candidates_[c])) continue;
        KAVRIN_TRY_ASSIGN(d, aligned(c));
        if (d->difference && d->difference->thickness <= SAME_THICKNESS) {
          pair.verdict = Verdict::Same;
          pair.alignment = candidates_[c];
          pair.motion = Motion{motion_of.distance, angle_of(candidates_[c])};
          return pair;
        }
      }
      KAVRIN_TRY_ASSIGN(mirror,
                        k_.mirrored(placed_a_, ca, place::rotated(pa_, fa.axes[0])));
      // No candidate is skipped here, since even the identity is new for the mirrored body. A
      // match only sets the flag; the leftover is still worked out below.
      for (const Placement& candidate : candidates_) {
        KAVRIN_TRY_ASSIGN(image, k_.moved(mirror, candidate));
        const auto d = difference(k_, image, placed_b_, va_, vb_);
        if (d && d->thickness <= SAME_THICKNESS) {
          pair.mirror = true;
          break;
        }
      }
      // Two equal moments, as for a cylinder or a square bar, leave the axes between them free to
      // point anywhere. The four alignments may then all miss a fit that exists, so the failure to
      // find one proves no change.
      if (!pair.mirror && (nearly_equal(fa.moments[0], fa.moments[1]) ||
                           nearly_equal(fa.moments[1], fa.moments[2]))) {
        pair.verdict = Verdict::PoseUnclear;
        return pair;
      }
    }

    // The alignment that leaves the least material over: in place, unless the bodies overlap
    // there by less than half the smaller one.
    std::optional<MaterialDifference> best = in_place;
    std::optional<std::size_t> chosen;  // none: in place
    const double smaller = min_skip_nan(va_, vb_);
    // The overlap is A's volume less what was removed. With volumes 100 and 80 and 70 removed it
    // is 30, below 40, so the alignments are tried; with 55 removed it is 45 and the bodies stay
    // in place.
    if (!in_place || 0.5 * smaller > va_ - in_place->removed_volume) {
      for (std::size_t c = 0; c < candidates_.size(); ++c) {
        if (is_identity(candidates_[c])) continue;
        KAVRIN_TRY_ASSIGN(d, aligned(c));
        if (!d->difference) continue;
        const double left = d->difference->removed_volume + d->difference->added_volume;
        // Strictly less, so a tie keeps the bodies in place or else the smaller turn.
        if (!best || left < best->removed_volume + best->added_volume) {
          best = d->difference;
          chosen = c;
        }
      }
    }
    if (!best) {
      pair.verdict = Verdict::DifferenceUnclear;
      return pair;
    }
    Handle aligned_a = placed_a_;
    if (chosen && !is_identity(candidates_[*chosen])) {
      pair.alignment = candidates_[*chosen];
      pair.motion = Motion{motion_of.distance, angle_of(pair.alignment)};
      // A chosen candidate has been through aligned(), so its entry in tried_ is filled.
      aligned_a = tried_[*chosen]->shape;
    }
    // A mirrored body is never within tolerance, however thin the leftover. The alignment and
    // motion set above stay in the pair for either verdict.
    if (tol_ >= best->thickness && !pair.mirror) {
      pair.verdict = Verdict::WithinTolerance;
      return pair;
    }
    pair.verdict = Verdict::Changed;
    pair.removed_shape = best->removed_shape;
    pair.added_shape = best->added_shape;
    pair.removed_volume = best->removed_volume;
    pair.added_volume = best->added_volume;
    KAVRIN_TRY_ASSIGN(box_a, k_.bounds(aligned_a));
    KAVRIN_TRY_ASSIGN(box_b, k_.bounds(placed_b_));
    // Extents along x, y and z, A's before B's each time, with A measured after its alignment.
    pair.sizes = std::array<double, 6>{box_a[3] - box_a[0], box_b[3] - box_b[0], box_a[4] - box_a[1],
                                       box_b[4] - box_b[1], box_a[5] - box_a[2], box_b[5] - box_b[2]};
    // The alignment acts on the body already placed, so it is composed on the left of A's
    // placement.
    pair.holes = hole_changes(fa.rounds, fb.rounds, place::composed(pair.alignment, pa_), pb_, hole_tol_);
    return pair;
  }

 private:
  struct Tried {
    Handle shape;
    std::optional<MaterialDifference> difference;
  };

  // A's placed body turned by candidate c, and its difference from B's; computed once.
  Result<const Tried*> aligned(std::size_t c) {
    // The exact-fit search and the least-leftover search may both ask for the same candidate. A
    // failed difference is stored as empty, so its booleans are not run again.
    if (!tried_[c]) {
      KAVRIN_TRY_ASSIGN(shape, k_.moved(placed_a_, candidates_[c]));
      tried_[c] = Tried{shape, difference(k_, shape, placed_b_, va_, vb_)};
    }
    // Points into tried_, so it holds only until run() next assigns that vector.
    return &*tried_[c];
  }

  Kernel& k_;
  const read::Part& a_;
  const read::Part& b_;
  const Placement& pa_;
  const Placement& pb_;
  double tol_, hole_tol_;
  double va_ = 0, vb_ = 0;
  Handle placed_a_ = 0, placed_b_ = 0;
  std::vector<Placement> candidates_;
  std::vector<std::optional<Tried>> tried_;
};

// Also used for bodies without a partner: the side passed as empty keeps the defaults.
Pair started(const read::Model& a, std::optional<std::uint32_t> ia, const read::Model& b,
             std::optional<std::uint32_t> ib) {
  Pair pair;
  pair.occurrence_a = ia;
  pair.occurrence_b = ib;
  if (ia) {
    const read::Facts& f = a.parts[a.occurrences[*ia].part].facts;
    pair.volume_a = f.volume;
    pair.area_a = f.area;
    pair.solids_a = f.solids;
  }
  if (ib) {
    const read::Facts& f = b.parts[b.occurrences[*ib].part].facts;
    pair.volume_b = f.volume;
    pair.area_b = f.area;
    pair.solids_b = f.solids;
  }
  return pair;
}

}  // namespace

Result<Rest> rest(Kernel& kernel, Handle shape) {
  KAVRIN_TRY_ASSIGN(solids, kernel.subs(shape, kernel::ShapeKind::Solid));
  Rest out;
  if (solids.empty()) return out;
  KAVRIN_TRY_ASSIGN(volume, kernel.volume(shape));
  KAVRIN_TRY_ASSIGN(area, kernel.area(shape));
  KAVRIN_TRY_ASSIGN(valid, kernel.valid(shape));
  out.valid = valid;
  // A volume that comes out negative or NaN counts as none.
  out.volume = volume > 0 ? volume : 0;
  // Twice the volume over the area is close to the thickness of a thin sheet: 100 by 100 by 0.01
  // has volume 100 and area 20004, which gives 0.009998.
  out.thickness = area > 0 ? 2 * out.volume / area : 0;
  return out;
}

std::optional<MaterialDifference> difference(Kernel& kernel, Handle a, Handle b, double volume_a,
                                             double volume_b) {
  const auto removed = kernel.cut(a, b);
  if (!removed.ok()) return std::nullopt;
  const auto added = kernel.cut(b, a);
  if (!added.ok()) return std::nullopt;
  const auto common = kernel.common(a, b);
  if (!common.ok()) return std::nullopt;
  const auto r = rest(kernel, *removed);
  if (!r.ok()) return std::nullopt;
  const auto d = rest(kernel, *added);
  if (!d.ok()) return std::nullopt;
  const auto c = rest(kernel, *common);
  if (!c.ok()) return std::nullopt;
  if (!r->valid || !d->valid) return std::nullopt;
  // A must equal removed plus common, and B common plus added. For volumes 1000 and 800 the
  // allowance is about 0.001, so 300 removed and 699 in common, 1 short of A, makes the whole
  // result unusable.
  const double e = max_skip_nan(volume_a, volume_b) * 1e-6 + 1e-9;
  if (std::abs(r->volume + c->volume - volume_a) > e || std::abs(c->volume + d->volume - volume_b) > e) {
    return std::nullopt;
  }
  MaterialDifference out;
  // A handle is set only when there is material, and compare() relies on that to tell which
  // results can be reused.
  if (r->volume > 0) out.removed_shape = *removed;
  if (d->volume > 0) out.added_shape = *added;
  out.removed_volume = r->volume;
  out.added_volume = d->volume;
  out.thickness = max_skip_nan(r->thickness, d->thickness);
  return out;
}

// Reports the paired bodies first, then those only in A as removed, then those only in B as added.
// Results are remembered by relative placement, so repeated assemblies need fewer booleans.
Result<Comparison> compare(Kernel& kernel, const read::Model& a, const read::Model& b,
                           double tolerance, bool same_bytes) {
  auto paired = pairing(a, b);
  if (!paired.ok()) return kavrin_model::fail(KernelError{"too many candidate body pairs"});
  // Keeps the tolerance for holes above zero when the caller asks for 0.
  const double hole_tol = max_skip_nan(tolerance, 1e-6);
  Comparison out;
  std::map<MemoKey, Pair> memo;
  for (const auto& [ia, ib] : paired->pairs) {
    const read::Occurrence& oa = a.occurrences[ia];
    const read::Occurrence& ob = b.occurrences[ib];
    const MemoKey key = memo_key(oa.part, oa.placement, ob.part, ob.placement);
    const auto known = memo.find(key);
    // Pairs with one key may stand at different spots. A motion or a leftover shape belongs to the
    // spot where it was computed, so only results without them are reused.
    if (known != memo.end() && !known->second.motion && !known->second.removed_shape &&
        !known->second.added_shape) {
      Pair copy = known->second;
      copy.occurrence_a = ia;
      copy.occurrence_b = ib;
      out.pairs.push_back(std::move(copy));
      continue;
    }
    Pair pair = started(a, ia, b, ib);
    const read::Part& part_a = a.parts[oa.part];
    const read::Part& part_b = b.parts[ob.part];
    const bool comparable = part_a.facts.volume && part_a.facts.valid && part_b.facts.volume &&
                            part_b.facts.valid;
    // Identical input, the same occurrence and an equal placement make this a body against itself.
    if (same_bytes && comparable && ia == ib && oa.part == ob.part && oa.placement == ob.placement) {
      pair.verdict = Verdict::Same;  // what the booleans answer for one body against itself
    } else {
      PairEvaluation evaluation(kernel, part_a, oa.placement, part_b, ob.placement, tolerance, hole_tol);
      KAVRIN_TRY_ASSIGN(evaluated, evaluation.run(std::move(pair)));
      pair = std::move(evaluated);
    }
    // Stored before the pair is moved into the output. An entry that could not be reused may
    // already be there, and it is replaced.
    memo.insert_or_assign(key, pair);
    out.pairs.push_back(std::move(pair));
  }
  for (std::uint32_t ia : paired->left_a) {
    Pair alone = started(a, ia, b, std::nullopt);
    alone.verdict = Verdict::Removed;
    out.pairs.push_back(std::move(alone));
  }
  for (std::uint32_t ib : paired->left_b) {
    Pair alone = started(a, std::nullopt, b, ib);
    alone.verdict = Verdict::Added;
    out.pairs.push_back(std::move(alone));
  }
  return out;
}

}  // namespace kavrin_solid::compare
