#pragma once
// The comparisons of a run's drawing pairs, each pair compared once: the pairing's verification
// keeps the comparison of a pair of large drawings, and the drawing changes of the position that
// pairs them take the kept one instead of comparing again. Comparing is a pure function of the two
// read drawings and the tolerances, so a kept comparison is the one a new call would give.

#include <cstdint>
#include <map>
#include <span>
#include <utility>

#include "kavrin_compare/compare.hpp"
#include "kavrin_engine/jobs.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_model/contract/tolerance.hpp"

namespace kavrin_engine {

class Comparisons {
 public:
  // Drawings with fewer contours than this between them compare quickly: they are not kept.
  static constexpr std::size_t worth_keeping = 64;
  // The most contours the kept comparisons may stand for together, so that what is kept stays
  // bounded whatever the number of pairs verified. Only comparisons of drawings held whole are
  // kept: a run that reads drawings again to compare them has no room to spare beside them.
  static constexpr std::size_t most_kept = 4'000'000;

  explicit Comparisons(const kavrin_model::contract::ToleranceProfile& tolerance)
      : tolerances_(kavrin_compare::Tolerances::of(tolerance)) {}

  // For a comparison of a with b made elsewhere: whether it is worth keeping and has room; if so
  // the room is held for it, and `keep` hands it over.
  bool make_room(const Loaded::Read& a, const Loaded::Read& b);
  void keep(const Loaded::Read& a, const Loaded::Read& b, kavrin_compare::Comparison comparison);
  // Keeps only the comparisons of `pairs`, then makes those of `pairs` worth keeping that are not
  // kept yet, as jobs of `runner`, in order while there is room.
  using Reads = std::pair<const Loaded::Read*, const Loaded::Read*>;
  void keep_only(std::span<const Reads> pairs, const Runner& runner);
  // Whether the comparison of a with b is kept.
  bool holds(const Loaded::Read& a, const Loaded::Read& b) const {
    return kept_.contains(Pair{a.identity(), b.identity()});
  }
  // The comparison of a with b: the kept one, handed over, or a new one.
  kavrin_compare::Comparison take(const Loaded::Read& a, const Loaded::Read& b);

 private:
  // A drawing read again is the same drawing: the reads' identities name the pair.
  using Pair = std::pair<const void*, const void*>;
  static std::size_t contours(const Loaded::Read& a, const Loaded::Read& b) {
    return a.contours() + b.contours();
  }
  kavrin_compare::Comparison compare(const Loaded::Read& a, const Loaded::Read& b) const;

  struct Kept {
    kavrin_compare::Comparison comparison;
    std::size_t contours = 0;
  };
  kavrin_compare::Tolerances tolerances_;
  std::map<Pair, Kept> kept_;
  std::size_t kept_contours_ = 0;
};

}  // namespace kavrin_engine
