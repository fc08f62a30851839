/*
 * Reduces measured drawings to fingerprints and hands items to the pairing of subjects. The
 * likeness of two items and the pairing both derive fingerprints from the analysis on each call,
 * with nothing cached. An item whose analysis is absent or yields no fingerprint has its likeness
 * rest on names alone.
 */
#include "kavrin_pairing/item.hpp"

#include <algorithm>
#include <vector>

#include "kavrin_geom/numeric.hpp"

namespace kavrin_pairing {
namespace {

using kavrin_geom::total_order_less;

std::optional<Summary> summary_of(const Item& item) {
  return item.analysis ? summary(*item.analysis) : std::nullopt;
}

// Name and key stay views into the items, so the items must outlive the result. Order is kept,
// since decisions, verification and outcome refer to items by index.
std::vector<Subject> subjects(std::span<const Item> items) {
  std::vector<Subject> out;
  out.reserve(items.size());
  for (const Item& item : items) out.push_back(Subject{item.name, item.key, summary_of(item)});
  return out;
}

}  // namespace

std::optional<Summary> summary(const kavrin_inspect::Analysis& analysis) {
  if (!analysis.unit) return std::nullopt;
  Summary s;
  s.contours.reserve(std::size_t(std::count_if(analysis.contours.begin(), analysis.contours.end(),
      [](const kavrin_inspect::Contour& c) { return c.process == kavrin_inspect::Process::Cut; })));
  for (const kavrin_inspect::Contour& c : analysis.contours) {
    if (c.process == kavrin_inspect::Process::Cut) {
      s.contours.push_back(LengthArea{c.length, c.closed ? c.area : 0.0});
      // A depth not met before extends the histogram with zeros: a first contour at depth 2 gives
      // {0, 0, 1}.
      if (s.depths.size() <= c.depth) s.depths.resize(std::size_t{c.depth} + 1, 0);
      ++s.depths[c.depth];
    } else if (c.process == kavrin_inspect::Process::Etch) {
      ++s.etch_count;
      s.etch_length += c.length;
    }
  }
  // Etching alone gives no fingerprint, and the search for the largest contour below dereferences
  // its result, so it needs at least one entry.
  if (s.contours.empty()) return std::nullopt;
  // Swapped arguments make the order descending; a total order keeps the sort valid for a NaN
  // length, where plain < would not.
  std::stable_sort(s.contours.begin(), s.contours.end(),
                   [](const LengthArea& x, const LengthArea& y) {
                     if (total_order_less(y.length, x.length)) return true;
                     if (total_order_less(x.length, y.length)) return false;
                     return total_order_less(y.area, x.area);
                   });
  s.largest = *std::max_element(s.contours.begin(), s.contours.end(),
                                [](const LengthArea& x, const LengthArea& y) {
                                  if (total_order_less(x.area, y.area)) return true;
                                  if (total_order_less(y.area, x.area)) return false;
                                  return total_order_less(x.length, y.length);
                                });
  return s;
}

Likeness similarity(const Item& a, const Item& b) {
  return score(summary_of(a), summary_of(b), name_likeness(a.name, b.name));
}

// The subjects live only for this call, which suffices because the outcome holds indexes and no
// views.
Outcome pair(std::span<const Item> a, std::span<const Item> b, std::span<const Decision> decisions,
             const Verify& verify, const PairingSettings& settings) {
  const std::vector<Subject> subjects_a = subjects(a);
  const std::vector<Subject> subjects_b = subjects(b);
  return pair(std::span<const Subject>(subjects_a), std::span<const Subject>(subjects_b), decisions,
              verify, settings);
}

}  // namespace kavrin_pairing
