// The second stage of a pairing pass: components of the candidate graph, the assignment of each,
// and the outcome records (rivals, basis, name clash, lone entries).

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "assignment.hpp"
#include "candidates.hpp"
#include "kavrin_geom/numeric.hpp"

namespace kavrin_pairing {
namespace {

// No real index reaches this value, so plain index vectors can use it for a missing edge,
// component or column.
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// Union-find over A items 0 … nA − 1 and B items nA … nA + nB − 1; the smaller root becomes
// the parent, and finding halves the path.
class Components {
 public:
  explicit Components(std::size_t size) : parent_(size) {
    for (std::size_t i = 0; i < size; ++i) parent_[i] = i;
  }
  std::size_t root(std::size_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void join(std::size_t x, std::size_t y) {
    const std::size_t rx = root(x);
    const std::size_t ry = root(y);
    // Equal roots fall through both tests, so joining a pair twice changes nothing.
    if (rx < ry) parent_[ry] = rx;
    if (ry < rx) parent_[rx] = ry;
  }

 private:
  std::vector<std::size_t> parent_;
};

// A key match outweighs a confirmation, and both outweigh likeness as long as total and refined
// stay within 1. A missing refined value counts as 0: a total of 0.98 alone weighs 0.49, and with
// refined 0.9 it weighs 0.94.
double weight(const Edge& e) {
  if (e.key_match) return 3.0;
  if (e.confirmed) return 2.0;
  return 0.5 * e.likeness.total + 0.5 * e.refined.value_or(0.0);
}

// Negated so that a heavier edge costs less. The tiny term splits equal weights by name: two
// confirmed edges with name likeness 0.5 and 0 cost -2.0000015 and -2.000001. The 1.0 inside it
// keeps the cost below zero even at weight 0.
double cost(const Edge& e) { return -(weight(e) + 1e-6 * (1.0 + e.likeness.name)); }

// The chosen edge of every A item (an index into its edge list), or none.
std::vector<std::size_t> assign_components(std::size_t nb, const Candidates& c) {
  // Splits the graph into connected components and hands each to assign on its own, since a choice
  // in one cannot affect another.
  const std::size_t na = c.edges.size();
  Components graph(na + nb);
  for (std::size_t ia = 0; ia < na; ++ia) {
    for (const Edge& e : c.edges[ia]) graph.join(ia, na + e.b);
  }
  // Indexed by root. Only A items with edges open a component, so a B item without an edge finds
  // none here and is left out.
  std::vector<std::size_t> component_of_root(na + nb, none);
  std::vector<std::vector<std::size_t>> members_a;
  std::vector<std::vector<std::size_t>> members_b;
  for (std::size_t ia = 0; ia < na; ++ia) {
    if (c.edges[ia].empty()) continue;
    std::size_t& component = component_of_root[graph.root(ia)];
    if (component == none) {
      component = members_a.size();
      members_a.emplace_back();
      members_b.emplace_back();
    }
    members_a[component].push_back(ia);
  }
  // Columns count from 0 within one component. members_b holds the way back from a column to its B
  // index.
  std::vector<std::size_t> column_of_b(nb, none);
  for (std::size_t ib = 0; ib < nb; ++ib) {
    const std::size_t component = component_of_root[graph.root(na + ib)];
    if (component == none) continue;
    column_of_b[ib] = members_b[component].size();
    members_b[component].push_back(ib);
  }

  std::vector<std::size_t> chosen(na, none);
  for (std::size_t k = 0; k < members_a.size(); ++k) {
    std::vector<std::vector<Cost>> rows;
    rows.reserve(members_a[k].size());
    for (const std::size_t ia : members_a[k]) {
      std::vector<Cost>& row = rows.emplace_back();
      for (const Edge& e : c.edges[ia]) row.push_back(Cost{column_of_b[e.b], cost(e)});
    }
    const auto assigned = assign(rows, members_b[k].size());
    for (std::size_t r = 0; r < assigned.size(); ++r) {
      if (!assigned[r]) continue;
      const std::size_t ia = members_a[k][r];
      const std::size_t ib = members_b[k][*assigned[r]];
      const auto& edges = c.edges[ia];
      // Callers need the edge, not just the B item, so the B index is searched in this item's
      // list. This relies on assign giving a row only a column that the row lists.
      chosen[ia] = static_cast<std::size_t>(
          std::find_if(edges.begin(), edges.end(), [ib](const Edge& e) { return e.b == ib; }) -
          edges.begin());
    }
  }
  return chosen;
}

// The first index of every name, among all items and among the free ones.
struct Names {
  std::unordered_map<std::string_view, std::size_t> any;
  std::unordered_map<std::string_view, std::size_t> free;

  Names(std::span<const Subject> items, const std::vector<char>& free_flags) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      // emplace leaves an existing entry alone, so the lowest index stays for a repeated name. The
      // map keys are views, so the names must outlive the maps.
      any.emplace(items[i].name, i);
      if (free_flags[i]) free.emplace(items[i].name, i);
    }
  }
  static std::size_t find(const std::unordered_map<std::string_view, std::size_t>& map,
                          std::string_view name) {
    const auto it = map.find(name);
    return it == map.end() ? none : it->second;
  }
};

struct Incoming {
  std::size_t a;
  // Points into the edge lists of Candidates, which must stay alive and unchanged as long as the
  // Pass does.
  const Edge* edge;
};

// Everything the records of one pass read.
struct Pass {
  std::span<const Subject> a;
  std::span<const Subject> b;
  const Candidates& c;
  const PairingSettings& settings;
  std::vector<std::vector<Incoming>> incoming;  // per B item, by A index
  std::vector<std::vector<Near>> near_a;        // filtered near lists
  std::vector<std::vector<Candidate>> near_b;   // transposed, by A index
  Names names_a;
  Names names_b;

  Pass(std::span<const Subject> items_a, std::span<const Subject> items_b, const Candidates& cand,
       const PairingSettings& s, const std::vector<std::size_t>& chosen)
      : a(items_a),
        b(items_b),
        c(cand),
        settings(s),
        incoming(items_b.size()),
        near_a(items_a.size()),
        near_b(items_b.size()),
        names_a(items_a, cand.free_a),
        names_b(items_b, cand.free_b) {
    // The first loop must see every chosen edge before the second filters near lists, because a
    // later A item can strongly take a B item that an earlier one has near.
    std::vector<char> taken_strongly(b.size(), 0);
    for (std::size_t ia = 0; ia < a.size(); ++ia) {
      for (const Edge& e : c.edges[ia]) incoming[e.b].push_back(Incoming{ia, &e});
      if (chosen[ia] != none && c.edges[ia][chosen[ia]].strong()) {
        taken_strongly[c.edges[ia][chosen[ia]].b] = 1;
      }
    }
    for (std::size_t ia = 0; ia < a.size(); ++ia) {
      for (const Near& n : c.near[ia]) {
        if (!c.free_b[n.b] || taken_strongly[n.b]) continue;
        near_a[ia].push_back(n);
        near_b[n.b].push_back(Candidate{ia, n.total});
      }
    }
  }

  // |d| < max(margin, ε) for the difference d of the two edges' scores, refined ones averaged
  // with their coincidence when both have it.
  bool close(const Edge& chosen, const Edge& other) const {
    // Averaging needs a refined value on both sides to compare like with like. Totals 1.0 and 0.98
    // with refined 0.9 and 0.8 differ by 0.95 - 0.89 = 0.06, but by 0.02 when either lacks the
    // value.
    const double d = chosen.refined && other.refined
                         ? (0.5 * chosen.likeness.total + 0.5 * *chosen.refined) -
                               (0.5 * other.likeness.total + 0.5 * *other.refined)
                         : chosen.likeness.total - other.likeness.total;
    // The floor lets equal scores count as close at a margin of 0. The absolute value also admits
    // an edge that scores better than the chosen one but lost in the assignment.
    return std::abs(d) < kavrin_geom::max_skip_nan(settings.margin, 2.220446049250313e-16);
  }

  // Lists other B items for ia, then other A items for its partner, then up to three near ones. An
  // alternative with the same key as the item it would replace is no rival, even when both keys
  // are empty. Near entries skip the key and closeness tests.
  std::vector<Rival> rivals(std::size_t ia, const Edge& chosen) const {
    std::vector<Rival> out;
    if (chosen.strong()) return out;
    const std::size_t ib = chosen.b;
    for (const Edge& x : c.edges[ia]) {
      if (x.b != ib && !x.strong() && close(chosen, x) && b[x.b].key != b[ib].key) {
        out.push_back(Rival{x.b, x.likeness.total, true});
      }
    }
    for (const Incoming& in : incoming[ib]) {
      if (in.a != ia && !in.edge->strong() && close(chosen, *in.edge) && a[in.a].key != a[ia].key) {
        out.push_back(Rival{in.a, in.edge->likeness.total, false});
      }
    }
    std::size_t added = 0;
    for (const Near& n : near_a[ia]) {
      if (added == 3) break;
      if (n.b == ib) continue;
      out.push_back(Rival{n.b, n.total, true});
      ++added;
    }
    return out;
  }

  // A same-named item on the other side that the pair does not follow.
  bool name_clash(std::size_t ia, const Edge& chosen) const {
    const Subject& x = a[ia];
    const Subject& y = b[chosen.b];
    if (x.name == y.name) return false;
    const bool twin =
        Names::find(names_b.free, x.name) != none || Names::find(names_a.free, y.name) != none;
    if (!twin) return false;
    // Without a key match, a free twin is enough for a clash. With one, the twin must also carry a
    // different key than the item actually paired; this lookup covers all items, but sees only the
    // first of each name.
    if (!chosen.key_match) return true;
    const std::size_t named_like_a = Names::find(names_b.any, x.name);
    const std::size_t named_like_b = Names::find(names_a.any, y.name);
    return (named_like_a != none && b[named_like_a].key != y.key) ||
           (named_like_b != none && a[named_like_b].key != x.key);
  }

  Pairing pairing(std::size_t ia, const Edge& chosen) const {
    // A key match takes precedence over equal names. Names are compared in full, so "a/part.dxf"
    // and "c/part.dxf" are Similar although their stems agree.
    const Basis basis = chosen.key_match                 ? Basis::Key
                        : a[ia].name == b[chosen.b].name ? Basis::SameName
                                                         : Basis::Similar;
    return Pairing{rivals(ia, chosen),     ia,   chosen.b, chosen.likeness, chosen.confirmed,
                   name_clash(ia, chosen), basis};
  }
};

// Best first under the total order, equal scores by index.
void sort_candidates(std::vector<Candidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) {
                     // Both directions are asked so that the index decides only when neither score
                     // comes first. A plain < on doubles would break the ordering that stable_sort
                     // requires once a score is NaN.
                     if (kavrin_geom::total_order_less(y.score, x.score)) return true;
                     if (kavrin_geom::total_order_less(x.score, y.score)) return false;
                     return x.index < y.index;
                   });
}

template <class T>
void sort_by(std::vector<T>& records, std::size_t T::*field) {
  std::stable_sort(records.begin(), records.end(),
                   [field](const T& x, const T& y) { return x.*field < y.*field; });
}

}  // namespace

Outcome pair_once(std::span<const Subject> a, std::span<const Subject> b,
                  std::span<const Decision> decisions, const Verify& verify,
                  const PairingSettings& settings, const Parts& parts) {
  const Candidates c = find_candidates(a, b, decisions, verify, settings, parts);
  const std::vector<std::size_t> chosen = assign_components(b.size(), c);
  const Pass pass(a, b, c, settings, chosen);

  Outcome out;
  // Decided items arrive as finished records. The loops for lone items below check the free flags
  // so that they are not listed twice.
  out.pairings = c.manual_pairings;
  out.lone_in_a = c.manual_lone_a;
  out.lone_in_b = c.manual_lone_b;
  std::vector<char> paired_b(b.size(), 0);
  for (std::size_t ia = 0; ia < a.size(); ++ia) {
    if (chosen[ia] == none) continue;
    const Edge& e = c.edges[ia][chosen[ia]];
    paired_b[e.b] = 1;
    out.pairings.push_back(pass.pairing(ia, e));
  }
  for (std::size_t ia = 0; ia < a.size(); ++ia) {
    if (!c.free_a[ia] || chosen[ia] != none) continue;
    // An item can have edges and still end up lone when its partners went to others; those edges
    // stay on as candidates. The flag is set when near entries remain after filtering.
    Lone& lone = out.lone_in_a.emplace_back(Lone{{}, ia, !pass.near_a[ia].empty()});
    for (const Edge& e : c.edges[ia]) lone.candidates.push_back(Candidate{e.b, e.likeness.total});
    for (const Near& n : pass.near_a[ia]) lone.candidates.push_back(Candidate{n.b, n.total});
    sort_candidates(lone.candidates);
  }
  for (std::size_t ib = 0; ib < b.size(); ++ib) {
    if (!c.free_b[ib] || paired_b[ib]) continue;
    Lone& lone = out.lone_in_b.emplace_back(Lone{{}, ib, !pass.near_b[ib].empty()});
    for (const Incoming& in : pass.incoming[ib]) {
      lone.candidates.push_back(Candidate{in.a, in.edge->likeness.total});
    }
    lone.candidates.insert(lone.candidates.end(), pass.near_b[ib].begin(), pass.near_b[ib].end());
    sort_candidates(lone.candidates);
  }
  // The manual records were put in first, so index order has to be restored.
  sort_by(out.pairings, &Pairing::a);
  sort_by(out.lone_in_a, &Lone::index);
  sort_by(out.lone_in_b, &Lone::index);
  return out;
}

}  // namespace kavrin_pairing
