#include <algorithm>
#include <cmath>

#include "kavrin_library/index.hpp"

namespace kavrin_library::index {

namespace {

using kavrin_pairing::Likeness;

Score score_of(const Likeness& l) {
  return Score{l.total, l.shape, l.count, l.size, l.name, l.extra};
}

// The query's fingerprint with its areas sorted once for every entry it meets.
struct Query {
  std::optional<kavrin_pairing::Summary> summary;
  std::vector<double> areas;

  explicit Query(const Entry& entry) {
    if (!entry.shape) return;
    summary = entry.shape->summary();
    areas = kavrin_pairing::areas_descending(*summary);
  }

  Likeness against(const Entry& entry, double name) const {
    if (!summary || !entry.shape) return kavrin_pairing::score(std::nullopt, std::nullopt, name);
    const kavrin_pairing::Summary other = entry.shape->summary();
    return kavrin_pairing::score_sorted(*summary, areas, other,
                                        kavrin_pairing::areas_descending(other), name);
  }
};

// Identical hits first, then total descending with a total that is no number after every
// number, then library and path in byte order.
bool ranks_before(const Hit& x, const Hit& y) {
  if (x.identical != y.identical) return x.identical;
  const bool x_nan = std::isnan(x.score.total);
  const bool y_nan = std::isnan(y.score.total);
  if (x_nan != y_nan) return y_nan;
  if (!x_nan && x.score.total != y.score.total) return x.score.total > y.score.total;
  if (x.library != y.library) return x.library < y.library;
  return x.path < y.path;
}

}  // namespace

std::vector<Hit> search(const std::vector<const Index*>& indexes, const Entry& query,
                        std::uint64_t most) {
  const Query prepared(query);
  std::vector<Hit> hits;
  for (const Index* index : indexes) {
    for (const Entry& entry : index->entries) {
      const bool identical = entry.content_id == query.content_id;
      const double name = kavrin_pairing::name_likeness(query.path, entry.path);
      const Likeness likeness = prepared.against(entry, name);
      const bool both_shaped = query.shape && entry.shape;
      if (!identical && !(both_shaped && likeness.total >= 0.5)) continue;
      hits.push_back(Hit{index->name, entry.path, entry.content_id, entry.size_mm, identical,
                         score_of(likeness)});
    }
  }
  std::stable_sort(hits.begin(), hits.end(), ranks_before);
  if (hits.size() > most) hits.resize(static_cast<std::size_t>(most));
  return hits;
}

}  // namespace kavrin_library::index
