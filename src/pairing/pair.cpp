/*
 * Pairs two lists of items in at most two passes. The first covers everything under the caller's
 * decisions. If it yields a verified or keyed pairing and leaves undecided items on both sides,
 * pair_once runs again on those alone, and its pairings are mapped back to the caller's indices
 * and merged into the first outcome.
 */
#include "kavrin_pairing/pair.hpp"

#include <algorithm>

namespace kavrin_pairing {
namespace {

// The lone items of one side that no decision names, in the order of the lone list.
template <class Named>
std::vector<std::size_t> remaining(const std::vector<Lone>& lone,
                                   std::span<const Decision> decisions, Named named) {
  std::vector<std::size_t> out;
  for (const Lone& l : lone) {
    // A decision that deliberately leaves an item alone also names it, so the second pass cannot
    // pair it after all.
    if (std::none_of(decisions.begin(), decisions.end(),
                     [&](const Decision& d) { return named(d) == l.index; })) {
      out.push_back(l.index);
    }
  }
  return out;
}

std::vector<Subject> pick(std::span<const Subject> items, const std::vector<std::size_t>& indices) {
  std::vector<Subject> out;
  out.reserve(indices.size());
  for (const std::size_t i : indices) out.push_back(items[i]);
  return out;
}

void remove_lone(std::vector<Lone>& lone, std::size_t index) {
  std::erase_if(lone, [index](const Lone& l) { return l.index == index; });
}

}  // namespace

Outcome pair(std::span<const Subject> a, std::span<const Subject> b,
             std::span<const Decision> decisions, const Verify& verify,
             const PairingSettings& settings, const Parts& parts) {
  Outcome first = pair_once(a, b, decisions, verify, settings, parts);
  const auto rest_a = remaining(first.lone_in_a, decisions, [](const Decision& d) { return d.a; });
  const auto rest_b = remaining(first.lone_in_b, decisions, [](const Decision& d) { return d.b; });
  const bool anchored =
      std::any_of(first.pairings.begin(), first.pairings.end(),
                  [](const Pairing& p) { return p.verified || p.basis == Basis::Key; });
  if (rest_a.empty() || rest_b.empty() || !anchored) return first;

  const std::vector<Subject> sub_a = pick(a, rest_a);
  const std::vector<Subject> sub_b = pick(b, rest_b);
  // verify expects the caller's indices: with rest_a and rest_b both {1}, the pair (0, 0) of the
  // second pass is asked as (1, 1).
  const Verify mapped = [&](std::size_t ia, std::size_t ib) {
    return verify(rest_a[ia], rest_b[ib]);
  };
  Outcome second = pair_once(sub_a, sub_b, {}, mapped, settings, parts);
  if (second.pairings.empty()) return first;
  for (Pairing& p : second.pairings) {
    // The indices must be mapped before remove_lone, which compares the caller's numbers. Entries
    // that remain lone keep the candidates of the first pass.
    p.a = rest_a[p.a];
    p.b = rest_b[p.b];
    for (Rival& r : p.rivals) r.index = r.on_b ? rest_b[r.index] : rest_a[r.index];
    remove_lone(first.lone_in_a, p.a);
    remove_lone(first.lone_in_b, p.b);
    first.pairings.push_back(std::move(p));
  }
  std::stable_sort(first.pairings.begin(), first.pairings.end(),
                   [](const Pairing& x, const Pairing& y) { return x.a < y.a; });
  return first;
}

}  // namespace kavrin_pairing
