/*
 * Sorts the free B items into three maps and answers each A item from them. A key match leaves
 * just the key and stem lists in play; otherwise an A item with a summary also draws on the count
 * buckets, either the whole length window or, without a key, a limited walk outwards from its own
 * length. The binary searches rely on the buckets having been sorted in the constructor.
 */
#include "candidate_index.hpp"

#include <algorithm>

#include "kavrin_geom/numeric.hpp"

namespace kavrin_pairing {
namespace {

using kavrin_geom::total_order_less;

// Ignores the index, so the stable sort leaves equal lengths in B order and a search can pass 0 as
// the index.
bool shorter(const std::pair<double, std::size_t>& x, const std::pair<double, std::size_t>& y) {
  return total_order_less(x.first, y.first);
}

// The counts near n: from n − (⌊n/2⌋ + 1), not below 0, to 2n + 1.
std::size_t lowest_count(std::size_t n) { return n > n / 2 + 1 ? n - (n / 2 + 1) : 0; }
// For n = 10 the counts run from 4 to 21, for n = 1 from 0 to 3.
std::size_t highest_count(std::size_t n) { return 2 * n + 1; }

// The entries of `bucket` whose length lies in [length / 2, 2 length].
std::pair<std::size_t, std::size_t> window(const Bucket& bucket, double length) {
  const auto first = std::lower_bound(bucket.begin(), bucket.end(),
                                      std::pair<double, std::size_t>{length * 0.5, 0}, shorter);
  // Scans on from the lower bound, so the cost grows with the number of entries in the window.
  // Both ends are inclusive: length 120 admits 60 to 240.
  auto last = first;
  while (last != bucket.end() && !total_order_less(length + length, last->first)) ++last;
  return {static_cast<std::size_t>(first - bucket.begin()),
          static_cast<std::size_t>(last - bucket.begin())};
}

}  // namespace

// by_key_ holds string views, so the characters behind the keys of b must outlive the index.
// free_b is read at each index of b and needs at least as many entries.
CandidateIndex::CandidateIndex(std::span<const Subject> b, const std::vector<char>& free_b) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (!free_b[i]) continue;
    if (!b[i].key.empty()) by_key_[b[i].key].push_back(i);
    by_stem_[stem(b[i].name)].push_back(i);
    if (b[i].summary) {
      by_count_[b[i].summary->contours.size()].emplace_back(b[i].summary->largest.length, i);
    }
  }
  for (auto& [count, bucket] : by_count_) std::stable_sort(bucket.begin(), bucket.end(), shorter);
}

std::vector<std::size_t> CandidateIndex::candidates(const Subject& a,
                                                    std::size_t bucket_limit) const {
  std::vector<std::size_t> out;
  const auto append = [&out](const std::vector<std::size_t>& entries) {
    out.insert(out.end(), entries.begin(), entries.end());
  };
  // Set just when some indexed item carries the key; a key that none carries still leads to the
  // count search below.
  bool key_found = false;
  if (!a.key.empty()) {
    if (const auto k = by_key_.find(a.key); k != by_key_.end()) {
      append(k->second);
      key_found = true;
    }
  }
  if (const auto s = by_stem_.find(stem(a.name)); s != by_stem_.end()) append(s->second);
  if (a.summary && !key_found) {
    if (a.key.empty()) {
      add_nearest(*a.summary, bucket_limit, out);
    } else {
      const std::size_t n = a.summary->contours.size();
      const double length = a.summary->largest.length;
      // The map is ordered by count, so the nearby buckets form one contiguous run. bucket_limit
      // plays no part here.
      for (auto it = by_count_.lower_bound(lowest_count(n));
           it != by_count_.end() && it->first <= highest_count(n); ++it) {
        const auto [first, last] = window(it->second, length);
        for (std::size_t i = first; i < last; ++i) out.push_back(it->second[i].second);
      }
    }
  }
  // An item can come in through its key, its stem and its count. Sorting first puts the repeats
  // side by side, which unique needs.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The limit is shared by all buckets together and does not count what the key or stem lists have
// already put into out.
void CandidateIndex::add_nearest(const Summary& summary, std::size_t limit,
                                 std::vector<std::size_t>& out) const {
  const std::size_t n = summary.contours.size();
  const double length = summary.largest.length;
  // Points at the map's own entries, so ordering them copies no bucket.
  std::vector<const std::pair<const std::size_t, Bucket>*> near;
  for (auto it = by_count_.lower_bound(lowest_count(n));
       it != by_count_.end() && it->first <= highest_count(n); ++it) {
    near.push_back(&*it);
  }
  // Nearest count first; of two counts equally near, the smaller.
  const auto distance = [n](std::size_t c) { return c > n ? c - n : n - c; };
  std::stable_sort(near.begin(), near.end(), [&](const auto* x, const auto* y) {
    return distance(x->first) < distance(y->first);
  });
  std::size_t taken = 0;
  for (const auto* entry : near) {
    const Bucket& bucket = entry->second;
    const auto [first, last] = window(bucket, length);
    // Outwards from the A item's own length, the nearer neighbour first.
    std::size_t right = static_cast<std::size_t>(
        std::lower_bound(bucket.begin() + static_cast<std::ptrdiff_t>(first),
                         bucket.begin() + static_cast<std::ptrdiff_t>(last),
                         std::pair<double, std::size_t>{length, 0}, shorter) -
        bucket.begin());
    std::size_t left = right;
    // The entries from left up to right are taken, and each step widens that range by one. With
    // lengths 100, 110, … 190 and an own length of 120, a limit of 4 takes 120, 130, 110 and 140,
    // since a tie goes to the longer one.
    while (taken < limit && (left > first || right < last)) {
      const bool take_right =
          right < last &&
          (left == first || bucket[right].first - length <= length - bucket[left - 1].first);
      out.push_back(take_right ? bucket[right++].second : bucket[--left].second);
      ++taken;
    }
    if (taken == limit) return;
  }
}

}  // namespace kavrin_pairing
