/*
 * Sums up a run: which drawings no match names, how many matches have each status, what a side
 * contained and whether the result is complete. The inventories have to be built first, as
 * completeness looks at their unreadable lists. Nothing is kept between calls.
 */
#include <algorithm>
#include <set>

#include "kavrin_engine/run/assembly.hpp"

namespace kavrin_engine::run {
namespace {

std::vector<std::string> without_match(const SideData& side,
                                       const std::set<std::string_view>& named) {
  std::vector<std::string> out;
  for (std::string_view name : side.drawings()) {
    if (!named.contains(name)) out.emplace_back(name);
  }
  return out;
}

}  // namespace

Unmatched unmatched(const std::vector<Match>& matches, const SideData* a, const SideData& b) {
  // The sets hold views into the names inside matches, so no string is copied, and matches must
  // not change while they are used.
  std::set<std::string_view> before, after;
  for (const Match& m : matches) {
    if (m.before) before.insert(*m.before);
    if (m.after) after.insert(*m.after);
  }
  Unmatched out;
  if (a) out.a = without_match(*a, before);
  out.b = without_match(b, after);
  return out;
}

IssueCounts issue_counts(const std::vector<Match>& matches) {
  IssueCounts counts;
  for (const Match& m : matches) counts.add(m.status);
  return counts;
}

kavrin_model::contract::SideInventory side_inventory(const SideData& side, const StepMatches& model,
                                                     const StepMatches& sheets) {
  kavrin_model::contract::SideInventory out = side.inventory();
  auto& unreadable = out.unreadable;
  const bool is_a = side.side() == Side::A;
  for (const StepMatches* step : {&model, &sheets}) {
    const auto& names = is_a ? step->unreadable_a : step->unreadable_b;
    unreadable.insert(unreadable.end(), names.begin(), names.end());
  }
  // Both steps may name the same drawing; sorting first puts duplicates side by side, where unique
  // can drop them.
  std::sort(unreadable.begin(), unreadable.end());
  unreadable.erase(std::unique(unreadable.begin(), unreadable.end()), unreadable.end());
  return out;
}

// One unreadable drawing, one unresolved error or an incomplete package makes the result partial.
// A missing side A does not count as unreadable, so a single-sided run can be complete.
Completeness completeness(bool packages_complete,
                          const kavrin_model::contract::Inventory& inventory,
                          const std::vector<kavrin_model::contract::Diagnostic>& unresolved) {
  const bool unreadable =
      !inventory.b.unreadable.empty() || (inventory.a && !inventory.a->unreadable.empty());
  const bool error = std::any_of(unresolved.begin(), unresolved.end(),
                                 [](const Diagnostic& d) { return d.severity == Severity::Error; });
  return !packages_complete || unreadable || error ? Completeness::Partial : Completeness::Complete;
}

}  // namespace kavrin_engine::run
