#include "candidates.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "candidate_index.hpp"
#include "kavrin_geom/numeric.hpp"
#include "prepared.hpp"

namespace kavrin_pairing {
namespace {

void apply_decisions(std::span<const Subject> a, std::span<const Subject> b,
                     std::span<const Decision> decisions, Candidates& c) {
  for (const Decision& d : decisions) {
    if (d.a && d.b) {
      if (*d.a >= a.size() || *d.b >= b.size() || !c.free_a[*d.a] || !c.free_b[*d.b]) continue;
      c.free_a[*d.a] = c.free_b[*d.b] = 0;
      const Subject& x = a[*d.a];
      const Subject& y = b[*d.b];
      c.manual_pairings.push_back(
          Pairing{{},
                  *d.a,
                  *d.b,
                  score(x.summary, y.summary, name_likeness(x.name, y.name)),
                  false,
                  false,
                  Basis::Manual});
    } else if (d.a) {
      if (*d.a >= a.size() || !c.free_a[*d.a]) continue;
      c.free_a[*d.a] = 0;
      c.manual_lone_a.push_back(Lone{{}, *d.a, false});
    } else if (d.b) {
      if (*d.b >= b.size() || !c.free_b[*d.b]) continue;
      c.free_b[*d.b] = 0;
      c.manual_lone_b.push_back(Lone{{}, *d.b, false});
    }
  }
}

std::size_t pair_count(std::size_t na, std::size_t nb) {
  if (na != 0 && nb > std::numeric_limits<std::size_t>::max() / na) {
    return std::numeric_limits<std::size_t>::max();
  }
  return na * nb;
}

// Verifies the best edges of one A item, walking them by total likeness, and keeps the ones the
// answers support; same-named edges stay whatever the answer. Records in `near` the edges within
// the margin that the cap left unverified.
void verify_edges(std::size_t ia, const Subject& item, std::span<const Subject> b,
                  std::vector<Edge>& edges, std::vector<Near>& near, const Verify& verify,
                  const PairingSettings& settings) {
  if (edges.empty() ||
      std::any_of(edges.begin(), edges.end(), [](const Edge& e) { return e.key_match; })) {
    return;
  }
  std::vector<std::size_t> order(edges.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return kavrin_geom::total_order_less(edges[y].likeness.total, edges[x].likeness.total);
  });
  const double cutoff = edges[order[0]].likeness.total - settings.margin;
  std::vector<char> kept(edges.size(), 0);
  std::size_t p = 0;
  for (; p < order.size(); ++p) {
    Edge& e = edges[order[p]];
    const double total = e.likeness.total;
    if (p == settings.verify_at_most) break;
    if (p >= settings.verify_at_least && (total < cutoff || std::isnan(total))) break;
    const Verification answer = verify(ia, e.b);
    if (const auto* coincidence = std::get_if<verification::Coincidence>(&answer)) {
      const double share = coincidence->share;
      e.refined = std::isnan(share) ? share : std::clamp(share, 0.0, 1.0);
      kept[order[p]] = 0.5 * total + 0.5 * *e.refined >= settings.min_refined;
    } else if (std::holds_alternative<verification::Confirmed>(answer)) {
      e.confirmed = true;
      kept[order[p]] = 1;
    } else {  // cannot tell: equal stems still speak for the pair
      kept[order[p]] = e.likeness.name >= 1.0;
    }
  }
  for (; p < order.size(); ++p) {
    const Edge& e = edges[order[p]];
    if (e.likeness.total >= cutoff) near.push_back(Near{e.b, e.likeness.total});
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (kept[i] || item.name == b[edges[i].b].name) edges[out++] = edges[i];
  }
  edges.resize(out);
}

// Drops every weak edge that touches an item with a strong edge, unless its names are equal.
void prune(std::span<const Subject> a, std::span<const Subject> b, Candidates& c) {
  std::vector<char> strong_b(b.size(), 0);
  std::vector<char> strong_a(a.size(), 0);
  for (std::size_t ia = 0; ia < a.size(); ++ia) {
    for (const Edge& e : c.edges[ia]) {
      if (e.strong()) strong_a[ia] = strong_b[e.b] = 1;
    }
  }
  for (std::size_t ia = 0; ia < a.size(); ++ia) {
    std::erase_if(c.edges[ia], [&](const Edge& e) {
      return !e.strong() && (strong_a[ia] || strong_b[e.b]) && a[ia].name != b[e.b].name;
    });
  }
}

std::size_t entries(const Subject& s) { return s.summary ? s.summary->contours.size() : 0; }

// About this many fingerprint entries are read in one part of the scoring.
constexpr std::size_t kPartEntries = std::size_t{1} << 22;

// What the likeness reads of each subject, prepared a subject a part on `parts` when their
// fingerprints are large.
std::vector<Prepared> prepared(std::span<const Subject> subjects, const Parts& parts) {
  std::size_t all = 0;
  for (const Subject& s : subjects) all += entries(s);
  if (!parts || all < kPartEntries) return {subjects.begin(), subjects.end()};
  std::vector<std::optional<Prepared>> made(subjects.size());
  parts(subjects.size(), [&](std::size_t k) { made[k].emplace(subjects[k]); });
  std::vector<Prepared> out;
  out.reserve(made.size());
  for (std::optional<Prepared>& p : made) out.push_back(std::move(*p));
  return out;
}

// When every free B item is a candidate: each free A item's likeness to each of them, in their
// order, scored in parts of A items on `parts`. None (each likeness is scored where it is read)
// without `parts` or when one part holds all.
std::vector<std::vector<Likeness>> scored_apart(std::span<const Subject> a, std::span<const Subject> b,
                                                const std::vector<char>& free_a,
                                                const std::vector<std::size_t>& every_free_b,
                                                const std::vector<Prepared>& prepared_a,
                                                const std::vector<Prepared>& prepared_b,
                                                const Parts& parts) {
  if (!parts) return {};
  std::size_t entries_b = 0;
  for (const std::size_t ib : every_free_b) entries_b += entries(b[ib]);
  std::vector<std::size_t> starts{0};  // the first A item of each part, then a's end
  std::size_t work = 0;
  for (std::size_t ia = 0; ia < a.size(); ++ia) {
    if (work >= kPartEntries) starts.push_back(ia), work = 0;
    if (free_a[ia]) work += every_free_b.size() * entries(a[ia]) + entries_b;
  }
  starts.push_back(a.size());
  if (starts.size() <= 2) return {};
  std::vector<std::vector<Likeness>> out(a.size());
  parts(starts.size() - 1, [&](std::size_t part) {
    for (std::size_t ia = starts[part]; ia < starts[part + 1]; ++ia) {
      if (!free_a[ia]) continue;
      for (const std::size_t ib : every_free_b)
        out[ia].push_back(likeness(a[ia], prepared_a[ia], b[ib], prepared_b[ib]));
    }
  });
  return out;
}

}  // namespace

Candidates find_candidates(std::span<const Subject> a, std::span<const Subject> b,
                           std::span<const Decision> decisions, const Verify& verify,
                           const PairingSettings& settings, const Parts& parts) {
  Candidates c;
  c.free_a.assign(a.size(), 1);
  c.free_b.assign(b.size(), 1);
  c.edges.resize(a.size());
  c.near.resize(a.size());
  apply_decisions(a, b, decisions, c);

  const bool exhaustive = pair_count(a.size(), b.size()) <= settings.exhaustive_budget;
  std::optional<CandidateIndex> index;
  if (!exhaustive) index.emplace(b, c.free_b);
  std::vector<std::size_t> every_free_b;
  for (std::size_t ib = 0; ib < b.size(); ++ib) {
    if (c.free_b[ib]) every_free_b.push_back(ib);
  }

  const std::vector<Prepared> prepared_a = prepared(a, parts);
  const std::vector<Prepared> prepared_b = prepared(b, parts);
  const std::vector<std::vector<Likeness>> scored =
      exhaustive ? scored_apart(a, b, c.free_a, every_free_b, prepared_a, prepared_b, parts)
                 : std::vector<std::vector<Likeness>>{};
  // The edges of one A item are gathered in one buffer for all, and only the kept ones stored.
  std::vector<Edge> edges;
  for (std::size_t ia = 0; ia < a.size(); ++ia) {
    if (!c.free_a[ia]) continue;
    const Subject& x = a[ia];
    const std::vector<std::size_t> drawn =
        exhaustive ? std::vector<std::size_t>{}
                   : index->candidates(x, settings.keyless_bucket_limit);
    edges.clear();
    const std::vector<std::size_t>& drawn_b = exhaustive ? every_free_b : drawn;
    for (std::size_t k = 0; k < drawn_b.size(); ++k) {
      const std::size_t ib = drawn_b[k];
      const Subject& y = b[ib];
      Edge e;
      e.b = ib;
      e.key_match = !x.key.empty() && x.key == y.key;
      e.likeness = scored.empty() ? likeness(x, prepared_a[ia], y, prepared_b[ib]) : scored[ia][k];
      if (e.key_match || x.name == y.name || e.likeness.total >= settings.min_likeness) {
        edges.push_back(e);
      }
    }
    verify_edges(ia, x, b, edges, c.near[ia], verify, settings);
    c.edges[ia].assign(edges.begin(), edges.end());
  }
  prune(a, b, c);
  return c;
}

}  // namespace kavrin_pairing
