/*
 * Ranks the kept analyses by the pairs still to come for their items. The counts are made once
 * from the constructor's pairs and only fall, so verified must be told of those pairs alone, each
 * once for every time it was listed.
 */
#include "kept_analyses.hpp"

#include <algorithm>

namespace kavrin_engine::positions_detail {

KeptAnalyses::KeptAnalyses(std::span<const Asked> pairs, std::size_t most_entities)
    : most_(most_entities) {
  for (const Asked& pair : pairs) {
    const std::size_t items[2] = {pair.first, pair.second};
    for (std::size_t s = 0; s < 2; ++s) {
      if (left_[s].size() <= items[s]) left_[s].resize(items[s] + 1, 0);
      ++left(s, items[s]);
    }
  }
}

bool KeptAnalyses::holds(std::size_t side, std::size_t item) const {
  return std::any_of(kept_.begin(), kept_.end(),
                     [&](const Kept& k) { return k.side == side && k.item == item; });
}

std::optional<kavrin_inspect::Analysis> KeptAnalyses::take(std::size_t side, std::size_t item) {
  for (std::size_t k = 0; k < kept_.size(); ++k) {
    if (kept_[k].side != side || kept_[k].item != item) continue;
    std::optional<kavrin_inspect::Analysis> out = std::move(kept_[k].analysis);
    drop(k);
    return out;
  }
  return std::nullopt;
}

void KeptAnalyses::let_go(std::size_t side, std::size_t item, std::size_t entities,
                          std::optional<kavrin_inspect::Analysis> analysis) {
  // An item that alone exceeds the budget is turned away before it can push out others.
  if (left(side, item) == 0 || entities > most_) return;
  kept_.push_back({side, item, entities, std::move(analysis)});
  entities_ += entities;
  // With a budget of 100, a kept 60 with two pairs left and a new 50 with one, the sum is 110 and
  // the new one goes at once.
  while (entities_ > most_) {
    std::size_t fewest = 0;
    for (std::size_t k = 1; k < kept_.size(); ++k) {
      if (left(kept_[k].side, kept_[k].item) < left(kept_[fewest].side, kept_[fewest].item)) {
        fewest = k;
      }
    }
    drop(fewest);
  }
}

void KeptAnalyses::verified(const Asked& pair) {
  --left(0, pair.first);
  --left(1, pair.second);
  // Backwards, since erasing shifts only the entries already visited.
  for (std::size_t k = kept_.size(); k-- > 0;) {
    if (left(kept_[k].side, kept_[k].item) == 0) drop(k);
  }
}

void KeptAnalyses::drop(std::size_t k) {
  entities_ -= kept_[k].entities;
  kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(k));
}

}  // namespace kavrin_engine::positions_detail
