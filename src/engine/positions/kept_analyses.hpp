#pragma once
// What measuring the pairing's released drawings gave, kept once they are let go while pairs are
// left for them, within a budget of entities: a drawing read again whose analysis is kept is only
// parsed. What it keeps depends on the pairs verified alone, so that the pairs' order can plan with
// one that holds no analyses.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "kavrin_inspect/analyze.hpp"
#include "steps.hpp"

namespace kavrin_engine::positions_detail {

class KeptAnalyses {
 public:
  // None of `pairs` verified yet.
  KeptAnalyses(std::span<const Asked> pairs, std::size_t most_entities);

  // Whether the analysis of item `item` of side `side` (0 for A) is kept.
  bool holds(std::size_t side, std::size_t item) const;
  // That analysis, taken out; none when not kept.
  std::optional<kavrin_inspect::Analysis> take(std::size_t side, std::size_t item);
  // The item's drawing of `entities` is let go: its analysis is kept while pairs are left for it.
  // Beyond the budget, those with the fewest pairs left go, the oldest first.
  void let_go(std::size_t side, std::size_t item, std::size_t entities,
              std::optional<kavrin_inspect::Analysis> analysis);
  // `pair` is verified: an analysis no pair is left for goes.
  void verified(const Asked& pair);

 private:
  struct Kept {
    std::size_t side, item, entities;
    std::optional<kavrin_inspect::Analysis> analysis;
  };
  std::size_t& left(std::size_t side, std::size_t item) { return left_[side][item]; }
  void drop(std::size_t k);

  std::vector<std::size_t> left_[2];  // per item of each side, the pairs not verified yet
  std::vector<Kept> kept_;            // oldest first
  std::size_t entities_ = 0;
  std::size_t most_;
};

}  // namespace kavrin_engine::positions_detail
