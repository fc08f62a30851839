#pragma once
// How a run turns its positions into matches: one match per position, the positions that wait
// for the model and sheet steps, the folding of those steps' matches into them, and the
// run-level totals taken from the finished list.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kavrin_engine/drawing_changes/comparisons.hpp"
#include "kavrin_engine/inventory/table_findings.hpp"
#include "kavrin_engine/positions/positions.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_model/contract/run_result.hpp"

namespace kavrin_engine::run {

using kavrin_model::contract::Completeness;
using kavrin_model::contract::IssueCounts;
using kavrin_model::contract::Match;
using kavrin_model::contract::MatchId;
using kavrin_model::contract::Unmatched;

// The identifier of a match over its part key and its two files, absent ones as empty texts.
MatchId match_id(const std::optional<std::string>& key, const std::optional<std::string>& before,
                 const std::optional<std::string>& after);

// Builds the match of each position of one run. Borrows the sides and the specification; side A
// is absent in a single-sided run.
class Assembler {
 public:
  // `kept` holds the comparisons of the pairing, built with the specification's tolerances.
  Assembler(const RunSpec& spec, const SideData* a, const SideData& b, const SwappedKeys& swapped,
            bool inventory_complete, Comparisons* kept = nullptr);

  Match match(const Position& position) const;

 private:
  const RunSpec& spec_;
  const SideData* a_;
  const SideData& b_;
  const SwappedKeys& swapped_;
  bool inventory_complete_;
  Comparisons* kept_;
  std::optional<inventory::OtherBoms> others_a_;
  inventory::OtherBoms others_b_;
};

// A position whose match waits for the model and sheet steps: its place in the match list and
// its row on each side that is not absent.
struct HeldBack {
  std::size_t index = 0;
  const bom::Row* a = nullptr;
  const bom::Row* b = nullptr;
};

// A keyed position without a drawing on either side and without a second row of its key.
std::optional<HeldBack> held_back(const Position& position, std::size_t index);

// What the model step or the sheet step hands back.
struct StepMatches {
  std::vector<Match> matches;
  std::vector<std::string> unreadable_a;
  std::vector<std::string> unreadable_b;
};

// Folds the matches of one step, in order, into the held-back position they fit, or appends them
// to the list; each is reported as it lands. A position folded into leaves `held`.
void fold(const std::vector<Match>& step, const SideData* a, const SideData& b,
          std::vector<Match>& matches, std::vector<HeldBack>& held,
          const std::function<void(const Match&)>& report);

// The part drawings of each side that no match names, in name order.
Unmatched unmatched(const std::vector<Match>& matches, const SideData* a, const SideData& b);

IssueCounts issue_counts(const std::vector<Match>& matches);

// The side's inventory with the names the two steps could not read added, sorted, each once.
kavrin_model::contract::SideInventory side_inventory(const SideData& side, const StepMatches& model,
                                                     const StepMatches& sheets);

// Partial when a package lost entries, a file is unreadable or an unresolved finding is an error.
Completeness completeness(bool packages_complete,
                          const kavrin_model::contract::Inventory& inventory,
                          const std::vector<kavrin_model::contract::Diagnostic>& unresolved);

}  // namespace kavrin_engine::run
