/*
 * Takes contour lists out of the subjects' summaries on construction and puts them back on
 * destruction; between the two, a parked summary shows an empty list while its other fields stay.
 * The subjects are reached through a span, not owned: they must outlive the object, in the same
 * order and with their summaries still set.
 */
#include "parked_summaries.hpp"

#include <bit>
#include <cstdint>

namespace kavrin_engine::positions_detail {
namespace {

using kavrin_pairing::LengthArea;

// Equal in their bits, so that a run gives back exactly the entries it stands for.
bool same(const LengthArea& x, const LengthArea& y) {
  return std::bit_cast<std::uint64_t>(x.length) == std::bit_cast<std::uint64_t>(y.length) &&
         std::bit_cast<std::uint64_t>(x.area) == std::bit_cast<std::uint64_t>(y.area);
}

std::size_t run_count(const std::vector<LengthArea>& entries) {
  std::size_t runs = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k == 0 || !same(entries[k - 1], entries[k])) ++runs;
  }
  return runs;
}

}  // namespace

ParkedSummaries::ParkedSummaries(std::span<kavrin_pairing::Subject> subjects)
    : subjects_(subjects), runs_(subjects.size()) {
  for (std::size_t s = 0; s < subjects.size(); ++s) {
    if (!subjects[s].summary) continue;
    std::vector<LengthArea>& entries = subjects[s].summary->contours;
    const std::size_t runs = run_count(entries);
    // With 16-byte entries and 24-byte runs, 100 equal entries make one run, 48 <= 1600, and are
    // parked; a single entry stays, as 48 > 16.
    if (runs * sizeof(Run) * 2 > entries.size() * sizeof(LengthArea)) continue;
    std::vector<Run>& parked = runs_[s];
    parked.reserve(runs);
    for (const LengthArea& entry : entries) {
      if (parked.empty() || !same(parked.back().entry, entry)) {
        parked.push_back({entry, 0});
      }
      ++parked.back().count;
    }
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<LengthArea>().swap(entries);
  }
}

ParkedSummaries::~ParkedSummaries() {
  for (std::size_t s = 0; s < subjects_.size(); ++s) {
    // Also guards the dereference below: a subject without a summary never got runs.
    if (runs_[s].empty()) continue;
    std::vector<LengthArea>& entries = subjects_[s].summary->contours;
    std::size_t total = 0;
    for (const Run& run : runs_[s]) total += run.count;
    entries.reserve(total);
    for (const Run& run : runs_[s]) entries.insert(entries.end(), run.count, run.entry);
  }
}

}  // namespace kavrin_engine::positions_detail
