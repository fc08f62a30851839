#pragma once
// The first stage of a pairing pass: manual decisions, candidate edges with their likeness,
// verification of the most promising ones through the caller, and pruning of weak edges around
// strong ones.

#include <cstddef>
#include <span>
#include <vector>

#include "kavrin_pairing/pair.hpp"

namespace kavrin_pairing {

// A candidate within the margin of the best that verification never reached.
struct Near {
  std::size_t b = 0;
  double total = 0;
  bool operator==(const Near&) const = default;
};

struct Candidates {
  std::vector<Pairing> manual_pairings;
  std::vector<Lone> manual_lone_a;
  std::vector<Lone> manual_lone_b;
  std::vector<char> free_a;  // not taken by a manual decision
  std::vector<char> free_b;
  std::vector<std::vector<Edge>> edges;  // per A item, by B index
  std::vector<std::vector<Near>> near;   // per A item, best first
};

// The likeness of large fingerprints is scored in parts on `parts`, when given: the same numbers.
Candidates find_candidates(std::span<const Subject> a, std::span<const Subject> b,
                           std::span<const Decision> decisions, const Verify& verify,
                           const PairingSettings& settings, const Parts& parts = {});

}  // namespace kavrin_pairing
