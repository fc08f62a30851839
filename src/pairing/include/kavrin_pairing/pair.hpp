#pragma once
// Pairing the files of delivery A one to one with those of delivery B: manual decisions first,
// then candidates rated by likeness and verified through the caller, then the assignment of
// greatest total weight per connected component, with rivals, name clashes and the items left
// alone. Runs on the caller's thread (the likeness of large fingerprints on the parts given) and
// keeps no state between calls.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "kavrin_model/parts.hpp"
#include "kavrin_pairing/likeness.hpp"

namespace kavrin_pairing {

using kavrin_model::Parts;

// One file as the pairing sees it; the texts are views into the caller's records.
struct Subject {
  std::string_view name;  // relative path within its delivery
  std::string_view key;   // position key from the bill of materials; empty when none
  std::optional<Summary> summary;
};

// A manual decision: a pair (both), or one item kept without partner (one).
struct Decision {
  std::optional<std::size_t> a;
  std::optional<std::size_t> b;
};

namespace verification {
struct Confirmed {};  // the two files show the same part
struct Coincidence {  // compared and different
  double share = 0;   // of their geometry that coincides, 0 to 1
};
struct CannotTell {};  // no means to compare them
}  // namespace verification
using Verification =
    std::variant<verification::Confirmed, verification::Coincidence, verification::CannotTell>;

// Called with (A index, B index) of the lists given to pair, one call at a time; may keep state.
using Verify = std::function<Verification(std::size_t a, std::size_t b)>;

struct PairingSettings {
  double min_likeness = 0.5;  // a candidate's total likeness that makes it an edge
  double min_refined = 0.7;   // 0.5 × total + 0.5 × coincidence that keeps a compared edge
  double margin = 0.05;       // of the best, for verification beyond the first few and rivals
  std::size_t verify_at_least = 8;
  std::size_t verify_at_most = 32;
  // Up to this many pairs (A × B) every free B item is a candidate of every free A item; above
  // it candidates come from indexes.
  std::size_t exhaustive_budget = 400000;
  // Above the budget, an A item without key draws at most this many candidates from the count
  // buckets, the nearest in contour count and then in largest length.
  std::size_t keyless_bucket_limit = 256;
};

// A candidate pair in its A item's edge list; strong when key-matched or confirmed.
struct Edge {
  std::optional<double> refined;  // the clamped coincidence of a compared pair
  std::size_t b = 0;
  Likeness likeness;
  bool key_match = false;  // equal, non-empty keys
  bool confirmed = false;
  bool strong() const { return key_match || confirmed; }
  bool operator==(const Edge&) const = default;
};

enum class Basis : std::uint8_t { Manual, Key, SameName, Similar };

// An item competing with a pairing.
struct Rival {
  std::size_t index = 0;
  double score = 0;   // its total likeness with the pairing's other item
  bool on_b = false;  // a B item competing for the A item, or an A item for the B item
  bool operator==(const Rival&) const = default;
};

struct Pairing {
  std::vector<Rival> rivals;  // empty for manual and strong pairings
  std::size_t a = 0;
  std::size_t b = 0;
  Likeness likeness;
  bool verified = false;    // confirmed by the verification
  bool name_clash = false;  // a same-named file on the other side is not followed
  Basis basis = Basis::Similar;
  bool operator==(const Pairing&) const = default;
};

// A candidate of a lone item on the other side, with its total likeness.
struct Candidate {
  std::size_t index = 0;
  double score = 0;
  bool operator==(const Candidate&) const = default;
};

struct Lone {
  std::vector<Candidate> candidates;  // best first; empty for a manual lone entry
  std::size_t index = 0;
  bool unchecked = false;  // a candidate within the margin was never verified
  bool operator==(const Lone&) const = default;
};

// Every item stands once: in a pairing or in its side's lone list; all sorted by index.
struct Outcome {
  std::vector<Pairing> pairings;
  std::vector<Lone> lone_in_a;
  std::vector<Lone> lone_in_b;
  bool operator==(const Outcome&) const = default;
};

// One pass: decisions, candidates, verification, assignment and the outcome records.
Outcome pair_once(std::span<const Subject> a, std::span<const Subject> b,
                  std::span<const Decision> decisions, const Verify& verify,
                  const PairingSettings& settings, const Parts& parts = {});

// One pass, and a second one among the items it left alone (and no decision named) when the
// first paired something by key or verification.
Outcome pair(std::span<const Subject> a, std::span<const Subject> b,
             std::span<const Decision> decisions, const Verify& verify,
             const PairingSettings& settings, const Parts& parts = {});

}  // namespace kavrin_pairing
