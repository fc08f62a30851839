/*
 * Scores how alike two measured parts are, as a weighted total of five likenesses. score hands
 * pairs with two summaries to score_sorted, which compares contour lengths, areas, depths, the
 * largest contour and the etching through the helpers above it. Callers that score one summary
 * many times can sort its areas once with areas_descending and call score_sorted directly. The
 * walk in matched_share needs the contours to be ordered by descending length already, since
 * nothing here sorts them.
 */
#include <algorithm>
#include <cmath>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_pairing/likeness.hpp"
#include "prepared.hpp"

namespace kavrin_pairing {
namespace {

using kavrin_geom::max_skip_nan;
using kavrin_geom::min_skip_nan;

// min / max, or 1.0 when the larger is not above 0.
double ratio(double x, double y) {
  // Two zeros count as equal, which also avoids 0 / 0; 3 and 4 give 0.75.
  const double high = max_skip_nan(x, y);
  return high <= 0 ? 1.0 : min_skip_nan(x, y) / high;
}

// 1 − Σ|a − b| / Σ max(a, b) over the two lists, the shorter padded with zeros.
template <class A, class B>
double list_likeness(const A& a, const B& b) {
  double difference = 0;
  double larger = 0;
  // Entries are compared by position, so both lists must be in the same order: {10, 5} against
  // {10} differ by 5 of 15, which gives about 0.67.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const double x = i < a.size() ? a[i] : 0.0;
    const double y = i < b.size() ? b[i] : 0.0;
    difference += std::abs(x - y);
    larger += max_skip_nan(x, y);
  }
  return larger <= 0 ? 1.0 : 1 - difference / larger;
}

// The lengths of a fingerprint's contours, in their stored order.
struct Lengths {
  // A reference, so the contours must outlive this view.
  const std::vector<LengthArea>& contours;
  std::size_t size() const { return contours.size(); }
  double operator[](std::size_t i) const { return contours[i].length; }
};

// The relative part widens the tolerance for large values: at length 1000 with 0.001 absolute, the
// limit is about 0.002.
bool within(double x, double y, double absolute) {
  return std::abs(x - y) <= absolute + 1e-6 * max_skip_nan(std::abs(x), std::abs(y));
}

// The share of both lists' length that lies in contours matching one on the other side, found
// by one walk down both length-ordered lists.
double matched_share(const Summary& a, const Summary& b) {
  double matched = 0;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.contours.size() && j < b.contours.size()) {
    const LengthArea& x = a.contours[i];
    const LengthArea& y = b.contours[j];
    const bool lengths_match = within(x.length, y.length, 0.001);
    if (lengths_match && within(x.area, y.area, 0.01)) {
      // A match uses up both entries, so a contour repeated on one side needs as many partners on
      // the other.
      matched += x.length + y.length;
      ++i;
      ++j;
    } else if (lengths_match ? x.area > y.area : x.length > y.length) {
      ++i;  // pass the larger entry
    } else {
      ++j;
    }
  }
  // Contours of length 10 against 10 and 5, the tens matching, share 20 of 25, which is 0.8.
  double all = 0;
  for (const LengthArea& c : a.contours) all += c.length;
  for (const LengthArea& c : b.contours) all += c.length;
  return all <= 0 ? 1.0 : matched / all;
}

double count_likeness(const Summary& a, const Summary& b) {
  // Equal depths settle it; with unequal depths, an equal number of contours gives 0.9, and 3
  // against 4 gives 0.75.
  if (a.depths == b.depths) return 1.0;
  const auto na = static_cast<double>(a.contours.size());
  const auto nb = static_cast<double>(b.contours.size());
  return na == nb ? 0.9 : std::min(na, nb) / std::max(na, nb);
}

double etch_likeness(const Summary& a, const Summary& b) {
  // Unequal counts stay below 0.5: 2 against 4 gives 0.25. The counts differ there, so the divisor
  // is above 0.
  if (a.etch_count == b.etch_count) return ratio(a.etch_length, b.etch_length);
  const auto na = static_cast<double>(a.etch_count);
  const auto nb = static_cast<double>(b.etch_count);
  return 0.5 * (std::min(na, nb) / std::max(na, nb));
}

}  // namespace

std::vector<double> areas_descending(const Summary& s) {
  std::vector<double> out;
  out.reserve(s.contours.size());
  for (const LengthArea& c : s.contours) out.push_back(c.area);
  std::sort(out.begin(), out.end(),
            [](double x, double y) { return kavrin_geom::total_order_less(y, x); });
  return out;
}

Likeness score_sorted(const Summary& a, std::span<const double> areas_a, const Summary& b,
                      std::span<const double> areas_b, double name) {
  Likeness l;
  const double length = list_likeness(Lengths{a.contours}, Lengths{b.contours});
  const double area = list_likeness(areas_a, areas_b);
  // The matched share weighs half: 0.8 for length, 0.6 for area and 0.5 matched give 0.6.
  l.shape = kavrin_geom::midpoint(kavrin_geom::midpoint(length, area), matched_share(a, b));
  l.count = count_likeness(a, b);
  l.size = ratio(a.largest.area, b.largest.area) * ratio(a.largest.length, b.largest.length);
  l.name = name;
  l.extra = etch_likeness(a, b);
  // The five weights add up to 1, and the clamp below catches rounding past either end.
  const double total = ((0.2 * l.count + 0.4 * l.shape) + 0.2 * l.size) + 0.15 * l.name;
  l.total = total + 0.05 * l.extra;
  if (l.total < 0) l.total = 0;
  if (l.total > 1) l.total = 1;
  return l;
}

Likeness score(const std::optional<Summary>& a, const std::optional<Summary>& b, double name) {
  // Without both fingerprints the name decides alone, and a name likeness of 0.95 still gives a
  // total of 0.
  if (!a || !b) return Likeness{name >= 1.0 ? 1.0 : 0.0, 0, 0, 0, name, 0};
  return score_sorted(*a, areas_descending(*a), *b, areas_descending(*b), name);
}

}  // namespace kavrin_pairing
