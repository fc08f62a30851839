#pragma once
// The indexes of the free B items by key, stem and cut contour count, from which an A item draws
// its candidates when scoring every pair would cost too much.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kavrin_pairing/pair.hpp"

namespace kavrin_pairing {

// The B items with one cut contour count, as (largest length, B index).
using Bucket = std::vector<std::pair<double, std::size_t>>;

class CandidateIndex {
 public:
  // Indexes every B item whose free flag is set.
  CandidateIndex(std::span<const Subject> b, const std::vector<char>& free_b);

  // The candidates of an A item, ascending and each once:
  // - with a key that some indexed B item carries: those B items and the B items of its stem
  //   (no other candidate could survive next to the key-matched edge);
  // - with a key that no B item carries: also every B item of a nearby count bucket whose
  //   largest length lies within a factor of two of the A item's;
  // - without key: the B items of its stem and at most `bucket_limit` of the nearby count
  //   buckets, the nearest in count first and then in largest length.
  std::vector<std::size_t> candidates(const Subject& a, std::size_t bucket_limit) const;

 private:
  void add_nearest(const Summary& summary, std::size_t limit, std::vector<std::size_t>& out) const;

  std::unordered_map<std::string_view, std::vector<std::size_t>> by_key_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_stem_;
  std::map<std::size_t, Bucket> by_count_;  // each bucket by length ascending (total order)
};

}  // namespace kavrin_pairing
