#include <algorithm>
#include <cmath>

#include "kavrin_geom/numeric.hpp"
#include "kavrin_library/index.hpp"

namespace kavrin_library::index {

namespace {

using kavrin_pairing::Likeness;

Score score_of(const Likeness& l) {
  return Score{l.total, l.shape, l.count, l.size, l.name, l.extra};
}

// The query's name and fingerprint prepared once for every entry it meets; the entry's
// fingerprint goes into buffers kept from one entry to the next.
class Query {
 public:
  explicit Query(const Entry& entry)
      : stem_(kavrin_pairing::stem(entry.path)), groups_(kavrin_pairing::numbers(stem_)) {
    if (!entry.shape) return;
    summary_ = entry.shape->summary();
    areas_ = kavrin_pairing::areas_descending(*summary_);
  }

  double name(const Entry& entry) {
    kavrin_pairing::stem_into(other_stem_, entry.path);
    kavrin_pairing::numbers_into(other_groups_, other_stem_);
    return kavrin_pairing::stem_likeness(stem_, groups_, other_stem_, other_groups_);
  }

  Likeness against(const Entry& entry, double name) {
    if (!summary_ || !entry.shape) return kavrin_pairing::score(std::nullopt, std::nullopt, name);
    entry.shape->summarize(other_);
    // The areas in descending total order; a list already in that order is not sorted again.
    other_areas_.clear();
    for (const Pair& c : entry.shape->cut) other_areas_.push_back(c[1]);
    const auto descending = [](double x, double y) { return kavrin_geom::total_order_less(y, x); };
    if (!std::is_sorted(other_areas_.begin(), other_areas_.end(), descending)) {
      std::sort(other_areas_.begin(), other_areas_.end(), descending);
    }
    return kavrin_pairing::score_sorted(*summary_, areas_, other_, other_areas_, name);
  }

 private:
  std::string stem_;
  std::vector<std::string> groups_;
  std::optional<kavrin_pairing::Summary> summary_;
  std::vector<double> areas_;
  std::string other_stem_;
  std::vector<std::string> other_groups_;
  kavrin_pairing::Summary other_;
  std::vector<double> other_areas_;
};

// A hit before it is made: what ranks it, with the entry it names.
struct Found {
  const Index* index;
  const Entry* entry;
  bool identical;
  Likeness likeness;
};

// Identical hits first, then total descending with a total that is no number after every
// number, then library and path in byte order.
bool ranks_before(const Found& x, const Found& y) {
  if (x.identical != y.identical) return x.identical;
  const double tx = x.likeness.total, ty = y.likeness.total;
  const bool x_nan = std::isnan(tx);
  const bool y_nan = std::isnan(ty);
  if (x_nan != y_nan) return y_nan;
  if (!x_nan && tx != ty) return tx > ty;
  if (x.index->name != y.index->name) return x.index->name < y.index->name;
  return x.entry->path < y.entry->path;
}

}  // namespace

std::vector<Hit> search(const std::vector<const Index*>& indexes, const Entry& query,
                        std::uint64_t most) {
  Query prepared(query);
  std::vector<Found> found;
  for (const Index* index : indexes) {
    for (const Entry& entry : index->entries) {
      const bool identical = entry.content_id == query.content_id;
      const double name = prepared.name(entry);
      const Likeness likeness = prepared.against(entry, name);
      const bool both_shaped = query.shape && entry.shape;
      if (!identical && !(both_shaped && likeness.total >= 0.5)) continue;
      found.push_back(Found{index, &entry, identical, likeness});
    }
  }
  // The first `most` of the stable order: ties keep the order in which the hits were found.
  // Only as much of the list is ordered as is kept, and only the kept hits are made.
  std::vector<std::size_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto before = [&found](std::size_t x, std::size_t y) {
    if (ranks_before(found[x], found[y])) return true;
    return !ranks_before(found[y], found[x]) && x < y;
  };
  const std::size_t kept = most < found.size() ? static_cast<std::size_t>(most) : found.size();
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    before);
  std::vector<Hit> hits;
  hits.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const Found& f = found[order[i]];
    hits.push_back(Hit{f.index->name, f.entry->path, f.entry->content_id, f.entry->size_mm,
                       f.identical, score_of(f.likeness)});
  }
  return hits;
}

}  // namespace kavrin_library::index
