// Body pairing. Likeness depends only on the two bodies, so it is scored once per pair of parts,
// however many occurrences place them.

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_solid/compare.hpp"
#include "placement.hpp"

namespace kavrin_solid::compare {

namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::total_order_less;

// Difference as a share of the larger magnitude: 6000 against 3000 gives 0.5. The floor of 1e-9
// makes two zeros give 0 instead of 0/0.
double relative(double x, double y) {
  return std::abs(x - y) / max_skip_nan(max_skip_nan(std::abs(x), std::abs(y)), 1e-9);
}

// Sorted box sides, so a body turned by a quarter about a main axis keeps the same extents: 10,
// 20, 30 in whatever order they came.
std::array<double, 3> extents(const read::Facts& f) {
  std::array<double, 3> e = {f.bounds[3] - f.bounds[0], f.bounds[4] - f.bounds[1],
                             f.bounds[5] - f.bounds[2]};
  std::stable_sort(e.begin(), e.end(), total_order_less);
  return e;
}

// Sum of five relative differences, 0 for equal facts. A volume on one side only adds 1, which
// alone exceeds the 0.5 limit in pairing; volumes absent on both sides add nothing.
double score(const read::Facts& fa, const read::Facts& fb) {
  double volume = 0;
  if (fa.volume && fb.volume) {
    volume = relative(*fa.volume, *fb.volume);
  } else if (fa.volume || fb.volume) {
    volume = 1;
  }
  const auto ea = extents(fa);
  const auto eb = extents(fb);
  return volume + relative(fa.area, fb.area) + relative(ea[0], eb[0]) + relative(ea[1], eb[1]) +
         relative(ea[2], eb[2]);
}

struct Candidate {
  double score;
  double distance;
  std::uint32_t a;
  std::uint32_t b;
};

// The indices settle the last ties. Each (a, b) occurs once among the candidates, so their order
// is fixed even though std::sort is not stable.
bool before(const Candidate& x, const Candidate& y) {
  if (total_order_less(x.score, y.score)) return true;
  if (total_order_less(y.score, x.score)) return false;
  if (total_order_less(x.distance, y.distance)) return true;
  if (total_order_less(y.distance, x.distance)) return false;
  return std::tie(x.a, x.b) < std::tie(y.a, y.b);
}

std::vector<std::uint32_t> still_left(const std::vector<bool>& paired) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < paired.size(); ++i) {
    if (!paired[i]) out.push_back(static_cast<std::uint32_t>(i));
  }
  return out;
}

}  // namespace

kavrin_model::Result<Pairing, TooManyCandidates> pairing(const read::Model& a, const read::Model& b) {
  Pairing out;
  const std::size_t na = a.occurrences.size();
  const std::size_t nb = b.occurrences.size();
  if (na == 1 && nb == 1) {
    out.pairs.emplace_back(0, 0);
    return out;
  }
  std::vector<bool> paired_a(na, false);
  std::vector<bool> paired_b(nb, false);

  std::map<std::vector<std::string>, std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> groups;
  for (std::size_t i = 0; i < na; ++i) groups[a.occurrences[i].path].first.push_back(static_cast<std::uint32_t>(i));
  for (std::size_t j = 0; j < nb; ++j) groups[b.occurrences[j].path].second.push_back(static_cast<std::uint32_t>(j));
  for (const auto& [path, sides] : groups) {
    // A path repeated on either side is ambiguous, so all its occurrences wait for the likeness
    // stage.
    if (sides.first.size() != 1 || sides.second.size() != 1) continue;
    out.pairs.emplace_back(sides.first[0], sides.second[0]);
    paired_a[sides.first[0]] = true;
    paired_b[sides.second[0]] = true;
  }
  out.left_a = still_left(paired_a);
  out.left_b = still_left(paired_b);

  if (!out.left_a.empty() && !out.left_b.empty()) {
    std::unordered_map<std::uint64_t, double> scores;  // by (part of A, part of B)
    std::vector<Candidate> candidates;
    for (std::uint32_t i : out.left_a) {
      const auto& oa = a.occurrences[i];
      const auto& fa = a.parts[oa.part].facts;
      const Vec3 ca = place::applied(oa.placement, fa.centre);
      for (std::uint32_t j : out.left_b) {
        const auto& ob = b.occurrences[j];
        const auto& fb = b.parts[ob.part].facts;
        // Part of A in the high 32 bits, part of B in the low ones, so no two part pairs share a
        // key: parts 1 and 2 give 4294967298.
        const std::uint64_t key = std::uint64_t{oa.part} << 32 | ob.part;
        auto known = scores.find(key);
        if (known == scores.end()) known = scores.emplace(key, score(fa, fb)).first;
        // Strictly below 0.5, so a halved volume is already out; a NaN score fails too.
        if (!(0.5 > known->second)) continue;
        // Checked before adding, so exactly MAX_CANDIDATES still pass. One more fails the whole
        // call, and the pairs found by path are not returned.
        if (candidates.size() == MAX_CANDIDATES) return kavrin_model::fail(TooManyCandidates{});
        const Vec3 cb = place::applied(ob.placement, fb.centre);
        candidates.push_back({known->second, place::distance(ca, cb), i, j});
      }
    }
    std::sort(candidates.begin(), candidates.end(), before);
    // Greedy, best first: with equal bolts at 0, 10, 20, 30 against 31, 0, 12, 20, the distances
    // 0, 0, 1, 2 give (0, 1), (2, 3), (3, 0), (1, 2).
    for (const Candidate& c : candidates) {
      if (paired_a[c.a] || paired_b[c.b]) continue;
      paired_a[c.a] = paired_b[c.b] = true;
      out.pairs.emplace_back(c.a, c.b);
    }
    out.left_a = still_left(paired_a);
    out.left_b = still_left(paired_b);
  }
  // Path pairs came in path order and likeness pairs in score order; the sort restores the
  // promised ascending order.
  std::sort(out.pairs.begin(), out.pairs.end());
  return out;
}

}  // namespace kavrin_solid::compare
