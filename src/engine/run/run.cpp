/*
 * Carries out a whole run: it loads both sides, pairs their drawings into positions, makes a match
 * for each position, then folds in the matches of the model and sheet steps and sums up. Large
 * drawings may have been released after loading and are read again around the match that needs
 * them, in part side by side, within limits on entities. Comparisons made during pairing are
 * shared through `kept`. The observer gets progress by stage and each match once, as soon as its
 * content is final.
 */
#include "kavrin_engine/run/run.hpp"

#include <span>
#include <tuple>
#include <utility>

#include "kavrin_engine/drawing_changes/drawing_changes.hpp"
#include "kavrin_engine/inventory/table_findings.hpp"
#include "kavrin_engine/run/assembly.hpp"
#include "kavrin_engine/sheets/sheets.hpp"
#include "kavrin_engine/solids/solids.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin_engine {
namespace {

using kavrin_model::contract::Diagnostic;
using kavrin_model::contract::Match;
using kavrin_model::contract::RunResult;

// Meant for texts that have to be valid by construction or by the caller's promise, so a malformed
// one ends the run as fatal instead of becoming a diagnostic.
template <class Text>
Text checked(std::string text, const char* fault) {
  auto made = Text::from_text(std::move(text));
  if (!made) kavrin_model::fatal(fault);
  return std::move(made).value();
}

void append_side_findings(const SideData& side, std::vector<Diagnostic>& out) {
  std::vector<Diagnostic> found =
      inventory::side_findings(side.side(), side.package(), side.tables(),
                               side.main_table(), side.other_tables());
  for (Diagnostic& d : found) out.push_back(std::move(d));
}

// The side's read of the position's drawing when it is read again to be compared.
const Loaded::Read* released_read(const SideData* side, const Position::Held& held) {
  if (!side || !held.has_file()) return nullptr;
  const auto loaded = side->loaded().find(held.file);
  const Loaded::Read* read = loaded == side->loaded().end() ? nullptr : loaded->second.read();
  // A drawing without a unit cannot be compared, so reading it again would serve no match.
  return read && read->released && read->analysis.unit ? read : nullptr;
}

// The drawings of the next position read again while the match before it is made: its large
// drawings that the match does not read, one after the other so that one at most is measured
// beside the match, while the drawings read again then held stay within kReadAgainEntities.
class ReadAhead {
 public:
  ReadAhead(const Position& now, const Position* next, const SideData* a, const SideData& b) {
    if (!next) return;
    // Counts what the current match may itself read again, since those drawings are in memory
    // together with the ones read ahead.
    std::size_t held = 0;
    for (const auto& [own, held_now] : {std::pair{a, &now.a}, std::pair{&b, &now.b}}) {
      if (const Loaded::Read* now_read = released_read(own, *held_now)) held += now_read->entities();
    }
    for (const auto& [own, held_now, held_next] :
         {std::tuple{a, &now.a, &next->a}, std::tuple{&b, &now.b, &next->b}}) {
      const Loaded::Read* next_read = released_read(own, *held_next);
      // A next drawing is taken only if it is large, fits beside those counted so far and is not
      // the one the current match has on that side. With a limit of 100 and 70 counted, one of 20
      // fits and makes 90; another of 15 is then left out.
      if (!next_read || next_read->entities() < kLargeEntities ||
          held + next_read->entities() > kReadAgainEntities ||
          (held_now->has_file() && held_now->file == held_next->file)) {
        continue;
      }
      held += next_read->entities();
      // The name is a view into the next position, so the list of positions must not change while
      // this object is in use. Each side adds one reading at most, which keeps the count within
      // the array.
      readings_[count_++] = {own, held_next->file, nullptr};
    }
  }
  bool any() const { return count_ > 0; }
  void read() {
    // The readings stay in this object and not in the sides, because the current match is working
    // with the sides at the same time.
    for (Reading& r : std::span(readings_, count_)) r.read = r.side->read_again(r.name);
  }
  // Each side holds its reading for the next match.
  void hand_over() {
    for (Reading& r : std::span(readings_, count_)) r.side->hold(r.name, std::move(r.read));
  }

 private:
  struct Reading {
    const SideData* side = nullptr;
    std::string_view name;
    std::shared_ptr<const Loaded::Read> read;
  };
  Reading readings_[2];
  std::size_t count_ = 0;
};

// Reads a position's two large released drawings again side by side for its match, when its sides
// hold neither read again yet and the two stay within the entities a run measures at once; each
// side then holds its own for the match.
void read_both(const Position& position, const SideData* a, const SideData& b,
               std::size_t measured_entities, const Runner& runner) {
  const Loaded::Read* x = released_read(a, position.a);
  const Loaded::Read* y = released_read(&b, position.b);
  // A null side A gives a null x, so the test ends before `a` is used. A side that already holds
  // its reading, perhaps from reading ahead, leaves at most one to read, and there is nothing to
  // do side by side.
  if (!x || !y || x->entities() < kLargeEntities || y->entities() < kLargeEntities ||
      x->entities() + y->entities() > measured_entities || a->holds_again(position.a.file) ||
      b.holds_again(position.b.file)) {
    return;
  }
  // Each job writes its own slot, and the sides take the readings only after the runner has
  // returned.
  std::shared_ptr<const Loaded::Read> read[2];
  runner(2, [&](std::size_t s) {
    read[s] = s == 0 ? a->read_again(position.a.file) : b.read_again(position.b.file);
  });
  a->hold(position.a.file, std::move(read[0]));
  b.hold(position.b.file, std::move(read[1]));
}

}  // namespace

void run_with(RunResult& result, const RunSpec& spec, const package::Package* a,
              const package::Package& b, const RunStart& start, Observer& observer,
              const RunHandles& handles) {
  // An empty package takes the place of a missing A, so side_a exists in every run. Code that has
  // to tell the two apart gets a_or_none, which is null in a run with one side.
  const package::Package no_package;
  const bool single_side = a == nullptr;
  SideData side_a(Side::A, single_side ? no_package : *a, spec);
  SideData side_b(Side::B, b, spec);
  const SideData* a_or_none = single_side ? nullptr : &side_a;
  const bool inventory_complete = !side_a.package().incomplete() && !b.incomplete();

  const std::uint64_t drawings = side_a.drawings().size() + side_b.drawings().size();
  observer.progress(0, 0, drawings);
  std::uint64_t loaded = 0;
  const auto after_each = [&] { observer.progress(0, ++loaded, drawings); };
  SideData* const sides[] = {&side_a, &side_b};
  // Loading comes before the pairing, which works on the drawings read here.
  SideData::load_all(sides, spec, handles.dwg, after_each, handles.runner,
                     handles.held_entities, handles.measured_entities);
  observer.progress(1, 0, std::nullopt);

  // The positions come with their swapped-key map.
  // Each pair the pairing compared is compared once.
  Comparisons kept(spec.tolerance_profile);
  SideData* const paired_a = single_side ? nullptr : &side_a;
  const Positions positions =
      kavrin_engine::positions(paired_a, side_b, spec, &kept, handles.runner);
  side_a.drop_released_summaries();
  side_b.drop_released_summaries();
  // Has to come before the matches are made, as the assembler draws on the same `kept`.
  compare_ahead(positions.list, a_or_none, side_b, kept, handles.runner);
  const std::uint64_t count = positions.list.size();
  observer.progress(1, 1, 1);
  observer.progress(2, 0, count);

  const run::Assembler assembler(spec, a_or_none, side_b, positions.swapped, inventory_complete,
                                 &kept);
  std::vector<Match> matches;
  std::vector<run::HeldBack> held;
  for (std::size_t k = 0; k < count; ++k) {
    const Position& position = positions.list[k];
    // Comes before ReadAhead, which plans only for the next position.
    read_both(position, a_or_none, side_b, handles.measured_entities, handles.runner);
    ReadAhead ahead(position, k + 1 < count ? &positions.list[k + 1] : nullptr, a_or_none, side_b);
    if (ahead.any()) {
      // The slot is made before the jobs start, so the list does not grow while one of them writes
      // to its last element.
      matches.emplace_back();
      handles.runner(2, [&](std::size_t j) {
        if (j == 0) matches.back() = assembler.match(position);
        else ahead.read();
      });
    } else {
      matches.push_back(assembler.match(position));
    }
    // A drawing mostly stands in one position: what a match read again goes before the next.
    side_a.drop_read_again();
    side_b.drop_read_again();
    // Has to follow the two drops, which would otherwise discard the readings just made for the
    // next position.
    ahead.hand_over();
    // A held-back match is not reported yet, since a step may still change its id, files and
    // status. Its index is that of the match just added.
    if (auto h = run::held_back(position, matches.size() - 1)) {
      held.push_back(*h);
    } else {
      observer.partial(matches.back());
    }
    observer.progress(2, matches.size(), count);
  }

  // The model step and the sheet step hand back their matches and unreadable names here.
  solids::ModelStepResult models_done =
      solids::run(model_context(spec, side_a, side_b, single_side), handles.kernel);
  const run::StepMatches model_step{std::move(models_done.matches), std::move(models_done.unreadable_a),
                                    std::move(models_done.unreadable_b)};
  sheets::SheetStepResult sheets_done =
      sheets::run(sheet_context(spec, side_a, side_b, single_side), handles.pdf, handles.ocr);
  const run::StepMatches sheet_step{std::move(sheets_done.matches), std::move(sheets_done.unreadable_a),
                                    std::move(sheets_done.unreadable_b)};
  const auto report = [&](const Match& m) { observer.partial(m); };
  // Models go first, and a position they take is no longer open to sheets. If P7 gets its P7.step
  // here, a sheet match for P7.pdf is appended as a match of its own.
  run::fold(model_step.matches, a_or_none, side_b, matches, held, report);
  run::fold(sheet_step.matches, a_or_none, side_b, matches, held, report);
  // What no step has taken is final now and is reported as it was first made.
  for (const run::HeldBack& h : held) observer.partial(matches[h.index]);

  std::vector<Diagnostic> unresolved;
  append_side_findings(side_a, unresolved);
  append_side_findings(side_b, unresolved);
  std::vector<kavrin_model::contract::TableReading> tables = side_a.readings();
  for (auto& reading : side_b.readings()) tables.push_back(std::move(reading));

  kavrin_model::contract::Inventory inventory;
  // In a run with one side the A inventory keeps its default, although side_a exists.
  if (!single_side) inventory.a = run::side_inventory(side_a, model_step, sheet_step);
  inventory.b = run::side_inventory(side_b, model_step, sheet_step);

  RunResult out;
  // The sums come after both folds, which change and add matches, and before matches, inventory
  // and unresolved are moved into the result below.
  out.unmatched = run::unmatched(matches, a_or_none, side_b);
  out.issue_counts = run::issue_counts(matches);
  out.completeness = run::completeness(inventory_complete, inventory, unresolved);
  out.run_id = checked<kavrin_model::contract::RunId>(kavrin_model::run_id(spec),
                                                      "stable ids are well-formed");
  observer.progress(3, 1, 1);

  out.report_version = 1;
  out.engine_version = checked<kavrin_model::contract::Version>(
      std::string(kavrin_model::kEngineVersion), "crate version is semantic");
  out.inventory = std::move(inventory);
  out.matches = std::move(matches);
  out.unresolved = std::move(unresolved);
  out.tables = std::move(tables);
  out.timings.started_utc = checked<kavrin_model::contract::UtcTime>(
      start.started_utc, "the caller passes a UTC timestamp");
  out.timings.elapsed_ms = start.elapsed_ms;
  // Assigned last, so the caller's result stays as it was until everything has been made.
  result = std::move(out);
}

}  // namespace kavrin_engine
