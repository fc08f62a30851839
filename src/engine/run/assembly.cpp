/*
 * Turns one position of the list into a finished Match: it collects the position's findings, the
 * drawing comparison and the row comparison, and from these derives status, match basis, metrics
 * and cost. The order matters, as the status is chosen from quality diagnostics and change lists
 * that the earlier calls fill. Side A may be null in a run with one side, and the helpers then
 * return nothing for it. A position with a key but no drawing can also be marked as held back, so
 * that fold can later join a step's match to it.
 */
#include "kavrin_engine/run/assembly.hpp"

#include <utility>

#include "kavrin_engine/commercial/commercial.hpp"
#include "kavrin_engine/costs/costs.hpp"
#include "kavrin_engine/drawing_changes/drawing_changes.hpp"
#include "kavrin_engine/findings/code.hpp"
#include "kavrin_model/ids.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_engine::run {
namespace {

using kavrin_model::contract::Metrics;
using kavrin_model::contract::Status;
using State = Position::Held::State;
namespace verdicts = kavrin_compare::verdicts;

std::optional<std::string> file_of(const Position::Held& held) {
  if (!held.has_file()) return std::nullopt;
  return held.file;
}

// One diagnostic of severity Review or Error is enough to send the whole match to review, whatever
// the comparison found.
bool flags_person(const std::vector<Diagnostic>& quality) {
  for (const Diagnostic& d : quality) {
    if (d.severity == Severity::Review || d.severity == Severity::Error) return true;
  }
  return false;
}

bool has_changes(const Match& match) {
  return !match.geometry.empty() || !match.process.empty() || !match.commercial.empty();
}

// The measured totals of the side's drawing of the position, when it was read and they are sound.
std::optional<Metrics> metrics(const SideData* side, const Position::Held& held) {
  // Each missing link ends in none: no side, no file, a name not among the loaded drawings, a
  // drawing that was not read, or an analysis without totals.
  if (!side || !held.has_file()) return std::nullopt;
  const auto loaded = side->loaded().find(held.file);
  if (loaded == side->loaded().end() || !loaded->second.read()) return std::nullopt;
  const auto& totals = loaded->second.read()->analysis.totals;
  if (!totals) return std::nullopt;
  // The totals are passed by position, so their order has to follow that of the members of
  // Metrics.
  Metrics m{totals->net_area_mm2,      totals->bounding_area_mm2, totals->cut_length_mm,
            totals->raw_cut_length_mm, totals->etch_length_mm,    totals->pierces};
  if (!m.figures_valid()) return std::nullopt;
  return m;
}

void compare_rows(const ChangeMaker& maker, const Position& position, const SideData* a,
                  const SideData& b, Match& match) {
  // A null side gives an empty RowSide, so the comparison is also called in a run with one side.
  // The main table is passed along even when the position has no row on that side.
  const auto row_side = [](const SideData* side, const Position::Held& held) {
    commercial::RowSide out;
    if (!side) return out;
    if (const auto main = side->main_table()) out.main = *main;
    out.row = held.row;
    return out;
  };
  commercial::compare(maker, row_side(a, position.a), row_side(&b, position.b), match.commercial,
                      match.quality);
}

void row_findings(const SideData* side, const Position::Held& held,
                  const std::optional<inventory::OtherBoms>& others,
                  std::vector<Diagnostic>& quality) {
  // The null side has to be ruled out first, since the calls below go through it. An absent
  // position or one without a row has nothing to report.
  if (!side || held.state == State::Absent || !held.row || !others) return;
  const auto main = side->main_table();
  if (!main) return;
  const inventory::FileOf file = [side](const bom::Row& row) { return side->file_of(row); };
  inventory::row_findings(side->side(), *main, *held.row, *others, file, quality);
}

}  // namespace

MatchId match_id(const std::optional<std::string>& key, const std::optional<std::string>& before,
                 const std::optional<std::string>& after) {
  // A missing part counts as an empty text, so none and "" give the same id. The id depends on
  // these three texts alone: whoever changes the files of a match has to make its id anew, as
  // folding does.
  auto id = MatchId::from_text(kavrin_model::ids::stable_id(
      "m", {key.value_or(""), before.value_or(""), after.value_or("")}));
  if (!id) kavrin_model::fatal("stable ids are well-formed");
  return std::move(id).value();
}

Assembler::Assembler(const RunSpec& spec, const SideData* a, const SideData& b,
                     const SwappedKeys& swapped, bool inventory_complete, Comparisons* kept)
    : spec_(spec),
      a_(a),
      b_(b),
      swapped_(swapped),
      inventory_complete_(inventory_complete),
      kept_(kept),
      others_b_(b.other_tables()) {
  // Stays empty without an A side, which row_findings takes as a reason to return at once.
  if (a) others_a_.emplace(a->other_tables());
}

Match Assembler::match(const Position& position) const {
  Match match;
  match.part_key = position.key;
  match.before = file_of(position.a);
  match.after = file_of(position.b);
  match.id = match_id(match.part_key, match.before, match.after);
  if (position.alternatives) match.alternatives = *position.alternatives;
  // The maker takes the match's id, so key and files have to be settled and the id made before
  // this line.
  const ChangeMaker maker(match.id.text());

  PositionFindings found = position_findings(position, swapped_, a_, b_);
  for (std::string_view e : found.evidence) match.evidence.push_back(code(e));
  // This replaces the quality list instead of adding to it, so it has to come before the steps
  // below, which append.
  match.quality = std::move(found.quality);

  DrawingChanges drawing = drawing_changes(maker, position, a_, b_, spec_.tolerance_profile, kept_);
  for (std::string_view e : drawing.evidence) match.evidence.push_back(code(e));
  match.geometry = std::move(drawing.geometry);
  match.process = std::move(drawing.process);
  match.transform = drawing.transform;
  for (Diagnostic& d : drawing.quality) match.quality.push_back(std::move(d));

  compare_rows(maker, position, a_, b_, match);
  row_findings(a_, position.a, others_a_, match.quality);
  row_findings(&b_, position.b, others_b_, match.quality);
  if (auto missing = commercial::missing_drawing(position.a.held(), position.b.held())) {
    match.quality.push_back(std::move(*missing));
  }

  // The status cases run from strongest to weakest and the first that holds wins: a diagnostic for
  // a person, then a run with one side, then a position on one side only, then what the comparison
  // tells.
  const bool single_side = a_ == nullptr;
  const bool one_sided = (position.a.state == State::Absent) != (position.b.state == State::Absent);
  const bool any_file = position.a.has_file() || position.b.has_file();
  // Without a comparison this reads as same, but the case on drawing.comparison below is reached
  // before the verdict is used.
  const std::uint8_t verdict = drawing.comparison ? drawing.comparison->verdict : verdicts::same;
  if (flags_person(match.quality)) {
    match.status = Status::Review;
  } else if (single_side) {
    match.status = Status::Same;
  } else if (one_sided) {
    // Added or Removed is claimed only when the inventory is complete, since a part absent from an
    // incomplete one may still exist. The diagnostic comes after flags_person has run, so the
    // status is set to Review by hand.
    if (inventory_complete_) {
      match.status = position.a.state == State::Absent ? Status::Added : Status::Removed;
    } else {
      match.quality.push_back(diagnostic("match.inventory_incomplete", {}, {}));
      match.status = Status::Review;
    }
  } else if (!drawing.comparison) {
    // Two rows without files can still be judged by their changes: a changed quantity gives
    // Modified, no change gives Same. With a file on either side but no comparison, the drawing is
    // unjudged and a person has to look.
    match.status = any_file ? Status::Review : has_changes(match) ? Status::Modified : Status::Same;
  } else if (has_changes(match) || verdict == verdicts::review) {
    match.status = verdict == verdicts::review ? Status::Review : Status::Modified;
  } else if (verdict != verdicts::same) {
    match.status = Status::Equivalent;
  } else {
    const bool same_name = match.before && match.after && *match.before == *match.after;
    // Same is kept for drawings of one name that were not saved anew. P7.dxf against P7_b.dxf with
    // verdict same therefore ends as Equivalent.
    match.status = same_name && !drawing.saved_anew ? Status::Same : Status::Equivalent;
  }

  if (single_side || one_sided) {
    // A position on one side was matched with nothing, so even a key gives no basis.
    match.match_basis = MatchBasis::None;
  } else if (position.key) {
    match.match_basis = MatchBasis::BomKey;
  } else {
    // The position's own basis counts only when it carries alternatives; otherwise the files met
    // by name.
    match.match_basis = position.alternatives ? position.basis : MatchBasis::Name;
  }

  match.metrics.a = metrics(a_, position.a);
  match.metrics.b = metrics(&b_, position.b);
  std::optional<costs::Part> part_a, part_b;
  // A present position gives a part even when its metrics are none, so that its row still reaches
  // the costs.
  if (a_ && position.a.state != State::Absent)
    part_a = costs::Part{match.metrics.a, position.a.row};
  if (position.b.state != State::Absent) part_b = costs::Part{match.metrics.b, position.b.row};
  match.cost = costs::of_match(spec_, part_a, part_b);
  return match;
}

// Only a position with a key that is not a duplicate and with no file on either side is held back.
// `index` is its place in the list of matches, so that list may only grow until the folding is
// done.
std::optional<HeldBack> held_back(const Position& position, std::size_t index) {
  if (!position.key || position.duplicate_key || position.a.has_file() || position.b.has_file()) {
    return std::nullopt;
  }
  HeldBack held{index};
  // The row stays null for an absent side, which later bars step matches that have a file on that
  // side.
  if (position.a.state != State::Absent) held.a = position.a.row;
  if (position.b.state != State::Absent) held.b = position.b.row;
  return held;
}

}  // namespace kavrin_engine::run
