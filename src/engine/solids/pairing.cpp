// Pairing the model files of the two sides. Each name criterion is a key of a file; the keys are
// indexed, so a criterion costs one pass over the names, not one per pair of files.

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <unordered_map>

#include "kavrin_engine/solids/solids.hpp"
#include "kavrin_geom/numeric.hpp"

namespace kavrin_engine::solids {
namespace {

// Null covers two cases alike: no package on this side, and a name the package does not hold.
const std::string* bytes_of(const package::Package* package, std::string_view name) {
  if (!package) return nullptr;
  const auto found = package->files().find(name);
  return found == package->files().end() ? nullptr : &found->second;
}

// The difference as a share of the larger magnitude: 100 against 50 gives 50 / 100 = 0.5. The
// floor of 1e-9 keeps two zeros from dividing by zero, so they give 0.
double relative(double x, double y) {
  using kavrin_geom::max_skip_nan;
  return std::abs(x - y) / max_skip_nan(max_skip_nan(std::abs(x), std::abs(y)), 1e-9);
}

struct Totals {
  double count = 0, area = 0, volume = 0;
};

// Sums run over occurrences, not parts, so a part placed three times adds its area three times. A
// part without a volume adds 0.
Totals totals(const kavrin_solid::read::Model& m) {
  Totals t;
  t.count = static_cast<double>(m.occurrences.size());
  for (const auto& o : m.occurrences) {
    const auto& f = m.parts[o.part].facts;
    t.area += f.area;
    t.volume += f.volume.value_or(0);
  }
  return t;
}

}  // namespace

// Manual matches are taken first, then three criteria in turn: equal name, equal bytes, equal
// stem. A file taken by one step is out of reach for the later ones. Both lone lists come out
// ascending by index.
NamePairing pair_by_names(const Context& c) {
  const std::size_t na = c.models_a.size(), nb = c.models_b.size();
  std::vector<bool> lone_a(na, true), lone_b(nb, true);
  std::size_t left_b = nb;
  NamePairing out;
  const auto take = [&](std::size_t i, std::size_t j, MatchBasis basis) {
    lone_a[i] = lone_b[j] = false;
    --left_b;
    out.found.push_back({i, j, basis});
  };

  if (c.spec) {
    std::unordered_map<std::string_view, std::size_t> index_a, index_b;
    // Filling from the back lets the lowest index overwrite the others when a name is listed
    // twice.
    for (std::size_t i = na; i-- > 0;) index_a[c.models_a[i]] = i;
    for (std::size_t j = nb; j-- > 0;) index_b[c.models_b[j]] = j;
    for (const auto& manual : c.spec->manual_matches) {
      if (!manual.a || !manual.b) continue;
      const auto i = index_a.find(*manual.a);
      const auto j = index_b.find(*manual.b);
      if (i == index_a.end() || j == index_b.end()) continue;
      if (lone_a[i->second] && lone_b[j->second]) take(i->second, j->second, MatchBasis::Manual);
    }
  }

  for (int criterion = 1; criterion <= 3; ++criterion) {
    std::vector<std::string> stems_a, stems_b;  // criterion 3's keys, made once
    const auto keys = [&](bool side_a) {
      const auto& names = side_a ? c.models_a : c.models_b;
      auto& stems = side_a ? stems_a : stems_b;
      std::vector<std::optional<std::string_view>> of(names.size());
      // The keys are views into these strings. Without the reserve, a growing vector could move
      // the strings and leave earlier views dangling.
      if (criterion == 3) stems.reserve(names.size());
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (criterion == 1) {
          of[k] = names[k];
        } else if (criterion == 2) {
          // A file with no bytes in the package gets no key, so two missing files are not matched
          // as equal.
          if (const std::string* bytes = bytes_of(side_a ? c.package_a : c.package_b, names[k])) of[k] = *bytes;
        } else {
          of[k] = stems.emplace_back(name_stem(names[k]));
        }
      }
      return of;
    };
    const auto ka = keys(true);
    const auto kb = keys(false);
    // Key -> the lone files of B with it (ascending), and how many lone files of A have it.
    std::unordered_map<std::string_view, std::set<std::size_t>> with_b;
    std::unordered_map<std::string_view, std::size_t> count_a;
    for (std::size_t j = 0; j < nb; ++j)
      if (lone_b[j] && kb[j]) with_b[*kb[j]].insert(j);
    for (std::size_t i = 0; i < na; ++i)
      if (lone_a[i] && ka[i]) ++count_a[*ka[i]];
    const std::vector<bool> snapshot = lone_a;
    for (std::size_t i = 0; i < na && left_b > 0; ++i) {
      if (!snapshot[i] || !ka[i]) continue;
      const auto candidates = with_b.find(*ka[i]);
      // A key pairs files when one lone file on each side has it. With part.step against part.stp
      // and sub/part.step, two files of B share the stem, so all three stay alone.
      if (candidates == with_b.end() || candidates->second.size() != 1) continue;
      if (count_a[*ka[i]] != 1) continue;
      const std::size_t j = *candidates->second.begin();
      const std::string* x = bytes_of(c.package_a, c.models_a[i]);
      const std::string* y = bytes_of(c.package_b, c.models_b[j]);
      // The basis tells whether the contents agree, not which criterion matched, so equal names
      // with equal bytes give Bytes.
      const bool identical = x && y && *x == *y;
      candidates->second.clear();
      --count_a[*ka[i]];
      take(i, j, identical ? MatchBasis::Bytes : MatchBasis::Name);
    }
  }
  for (std::size_t i = 0; i < na; ++i)
    if (lone_a[i]) out.lone_a.push_back(i);
  for (std::size_t j = 0; j < nb; ++j)
    if (lone_b[j]) out.lone_b.push_back(j);
  return out;
}

// The vectors a and b run parallel to the files of each side, with null where there is no model.
// Lone files without a model skip the scoring and end up unpaired.
std::vector<Found> by_likeness(NamePairing named, const std::vector<const kavrin_solid::read::Model*>& a,
                               const std::vector<const kavrin_solid::read::Model*>& b) {
  struct Candidate {
    double score;
    std::size_t i, j;
  };
  std::vector<Candidate> candidates;
  std::vector<Totals> totals_b(b.size());
  for (std::size_t j : named.lone_b)
    if (b[j]) totals_b[j] = totals(*b[j]);
  for (std::size_t i : named.lone_a) {
    if (!a[i]) continue;
    const Totals ta = totals(*a[i]);
    for (std::size_t j : named.lone_b) {
      if (!b[j]) continue;
      const Totals& tb = totals_b[j];
      const double score =
          relative(ta.count, tb.count) + relative(ta.area, tb.area) + relative(ta.volume, tb.volume);
      // The limit is on the sum of three shares: equal counts and volumes with areas 100 and 50
      // score exactly 0.5 and are refused.
      if (score < 0.5) candidates.push_back({score, i, j});
    }
  }
  // Ties fall back to the indices, since std::sort keeps no order among equals and the greedy pass
  // below depends on the order.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& p, const Candidate& q) {
    if (kavrin_geom::total_order_less(p.score, q.score)) return true;
    if (kavrin_geom::total_order_less(q.score, p.score)) return false;
    return p.i != q.i ? p.i < q.i : p.j < q.j;
  });
  std::vector<bool> lone_a(a.size(), false), lone_b(b.size(), false);
  for (std::size_t i : named.lone_a) lone_a[i] = true;
  for (std::size_t j : named.lone_b) lone_b[j] = true;
  for (const Candidate& k : candidates) {
    if (!lone_a[k.i] || !lone_b[k.j]) continue;
    lone_a[k.i] = lone_b[k.j] = false;
    named.found.push_back({k.i, k.j, MatchBasis::Geometry});
  }
  for (std::size_t i : named.lone_a)
    if (lone_a[i]) named.found.push_back({i, std::nullopt, MatchBasis::None});
  for (std::size_t j : named.lone_b)
    if (lone_b[j]) named.found.push_back({std::nullopt, j, MatchBasis::None});
  // The move is needed: a member of a parameter is not moved implicitly on return.
  return std::move(named.found);
}

std::vector<Found> pairing(const Context& c, const std::vector<Read>& a, const std::vector<Read>& b) {
  std::vector<const kavrin_solid::read::Model*> ma, mb;
  for (const Read& r : a) ma.push_back(r.model());
  for (const Read& r : b) mb.push_back(r.model());
  return by_likeness(pair_by_names(c), ma, mb);
}

}  // namespace kavrin_engine::solids
