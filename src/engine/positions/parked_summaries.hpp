#pragma once
// The pairing's fingerprints held as runs of equal entries while the pairs are compared ahead:
// a fingerprint of many equal contours then takes a few entries, and is given back bit for bit.

#include <cstddef>
#include <span>
#include <vector>

#include "kavrin_pairing/pair.hpp"

namespace kavrin_engine::positions_detail {

class ParkedSummaries {
 public:
  // Parks the fingerprints of `subjects` that shrink to half or less as runs.
  explicit ParkedSummaries(std::span<kavrin_pairing::Subject> subjects);
  // Gives every parked fingerprint back as it was.
  ~ParkedSummaries();
  ParkedSummaries(const ParkedSummaries&) = delete;
  ParkedSummaries& operator=(const ParkedSummaries&) = delete;

 private:
  struct Run {
    kavrin_pairing::LengthArea entry;
    std::size_t count;
  };
  std::span<kavrin_pairing::Subject> subjects_;
  std::vector<std::vector<Run>> runs_;  // per subject; empty where the fingerprint stays
};

}  // namespace kavrin_engine::positions_detail
