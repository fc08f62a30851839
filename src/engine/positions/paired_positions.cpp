/*
 * Pairs the drawings of two sides and turns the outcome into a sorted list of positions.
 * from_pairing makes each side's drawings into items, translates the manual matches into item
 * indices and runs the pairing, whose verify callback compares two drawings on demand. When both
 * sides have a large drawing, a noting pass collects pairs first and their answers are computed
 * ahead; the callback then finds them in the same map that it fills itself. Items, contents and
 * closures refer to one another and must live until the list is built.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <unordered_map>

#include "kavrin_compare/coincidence.hpp"
#include "kavrin_compare/compare.hpp"
#include "kavrin_engine/findings/code.hpp"
#include "kavrin_engine/drawing_changes/comparisons.hpp"
#include "kavrin_engine/positions/names.hpp"
#include "kavrin_geom/numeric.hpp"
#include "kavrin_model/result.hpp"
#include "kavrin_pairing/item.hpp"
#include "parked_summaries.hpp"
#include "steps.hpp"

namespace kavrin_engine {
namespace {

using kavrin_model::contract::Side;
using State = Position::Held::State;

// Each distinct file content of both sides under a short text of its own: the pairing sees
// equal contents as equal keys, and pairs them first, without comparing bytes pair by pair.
class Contents {
 public:
  // The first content gets "0", the next new one "1", and the same bytes again give the first
  // one's text back. The view points into keys_, so it holds only as long as this object.
  std::string_view key_of(std::string_view bytes) {
    const auto [at, created] = groups_.try_emplace(bytes, keys_.size());
    if (created) keys_.push_back(std::to_string(keys_.size()));
    return keys_[at->second];
  }

 private:
  std::unordered_map<std::string_view, std::size_t> groups_;  // views of the packages' bytes
  std::deque<std::string> keys_;                              // kept in place as it grows
};

// The drawings of one side that go into the pairing, as its items.
struct Items {
  // The vectors run in parallel: index i means the same drawing in files, reads and subjects, and
  // is the index the pairing uses in its outcome.
  const SideData* side = nullptr;
  const RowsByDrawing* rows = nullptr;      // of the side's main bill of materials, if any
  std::vector<std::string_view> files;      // ascending
  std::vector<const Loaded::Read*> reads;   // none for a drawing that was not read
  std::vector<kavrin_pairing::Subject> subjects;
  std::unordered_map<std::string_view, std::size_t> index;  // file name -> item

  // Rows of both main bills of materials hold their drawings already; the rest are paired.
  Items(SideData* side, const RowsByDrawing* side_rows, bool both_boms, Contents& contents)
      : side(side), rows(side_rows) {
    // A missing side gives no items, so that nothing on the other side finds a partner.
    if (!side) return;
    for (std::string_view file : side->drawings()) {
      if (both_boms && rows->contains(file)) continue;
      index.emplace(file, files.size());
      files.push_back(file);
    }
    // A name without its format extension, unless another drawing of the list shares it.
    std::unordered_map<std::string_view, std::size_t> shortened;
    // All names are counted before one is chosen: "x.dxf" and "x.dwg" both shorten to "x", count
    // 2, and keep their full names, while a single "y.dxf" becomes "y".
    for (std::string_view file : files) ++shortened[format_neutral(file)];
    for (std::string_view file : files) {
      const std::string_view neutral = format_neutral(file);
      const auto loaded = side->loaded().find(file);
      const Loaded::Read* read = loaded == side->loaded().end() ? nullptr : loaded->second.read();
      const auto bytes = side->package().files().find(file);
      kavrin_pairing::Subject subject;
      subject.name = shortened[neutral] == 1 ? neutral : file;
      // A missing or empty file gets no key, so that empty files are not grouped as equal
      // contents.
      if (bytes != side->package().files().end() && !bytes->second.empty()) {
        subject.key = contents.key_of(bytes->second);
      }
      if (read) subject.summary = side->take_summary(file);
      // Pushed even when null, which keeps the indices of the vectors in step.
      reads.push_back(read);
      subjects.push_back(std::move(subject));
    }
  }

  std::size_t size() const { return files.size(); }
  // The item's drawing whole, when it was read in a unit (verifying needs no other).
  std::shared_ptr<const Loaded::Read> whole(std::size_t item) const {
    return reads[item] && reads[item]->analysis.unit ? side->whole(files[item]) : nullptr;
  }

  // The same, never kept by the side: safe side by side.
  std::shared_ptr<const Loaded::Read> read_again(std::size_t item) const {
    return reads[item] && reads[item]->analysis.unit ? side->read_again(files[item]) : nullptr;
  }

  // A released item's reading again, owned by the caller (SideData::read_released).
  std::unique_ptr<Loaded::Read> again(std::size_t item,
                                      std::optional<kavrin_inspect::Analysis> measured) const {
    return reads[item] && reads[item]->analysis.unit
               ? side->read_released(files[item], std::move(measured))
               : nullptr;
  }

  // A row is attached only if exactly one names the drawing; with two, neither is picked and the
  // row stays null. With both bills the lookup is skipped, because the constructor has left out
  // each drawing that a row names.
  Position::Held held(std::size_t item, bool both_boms) const {
    Position::Held held{State::File, std::string(files[item]), nullptr};
    if (rows && !both_boms) {
      const auto named = rows->find(files[item]);
      if (named != rows->end() && named->second.size() == 1) held.row = named->second.front();
    }
    return held;
  }
  // Without a main bill of materials nothing counts as unlisted. With both bills every item does,
  // as the listed ones never became items.
  bool unlisted(std::size_t item) const { return rows && !rows->contains(files[item]); }
};

// Manual matches by file name become decisions by item index. A match with one name only decides
// about that drawing alone, its other index left empty.
std::vector<kavrin_pairing::Decision> decisions(const RunSpec& spec, const Items& a,
                                                const Items& b) {
  std::vector<kavrin_pairing::Decision> out;
  auto find = [](const Items& items, const std::optional<std::string>& name) {
    std::optional<std::size_t> found;
    if (name) {
      if (const auto at = items.index.find(*name); at != items.index.end()) found = at->second;
    }
    return found;
  };
  for (const auto& manual : spec.manual_matches) {
    const std::optional<std::size_t> ia = find(a, manual.a);
    const std::optional<std::size_t> ib = find(b, manual.b);
    // A match with a name that is no item here is dropped whole. If A's name is found and B's is
    // not, passing on {ia, none} would wrongly say that A's drawing has no partner.
    if (manual.a.has_value() != ia.has_value() || manual.b.has_value() != ib.has_value()) continue;
    if (ia || ib) out.push_back({ia, ib});
  }
  return out;
}

// Each basis of the pairing has its own counterpart; a value outside the enumeration ends in the
// fatal call instead of an arbitrary basis.
MatchBasis basis_of(kavrin_pairing::Basis basis) {
  switch (basis) {
    case kavrin_pairing::Basis::Manual: return MatchBasis::Manual;
    case kavrin_pairing::Basis::Key: return MatchBasis::Bytes;
    case kavrin_pairing::Basis::SameName: return MatchBasis::Name;
    case kavrin_pairing::Basis::Similar: return MatchBasis::Geometry;
  }
  kavrin_model::fatal("pairing basis out of range");
}

// Scores lie in 0..1; one that is not a number counts as 0.
Alternative alternative(Side side, std::string_view file, double score, std::string_view reason) {
  // The test for NaN must come first, since clamp compares and would hand a NaN through. A score
  // of 1.2 becomes 1, one of -0.1 becomes 0.
  const double kept = std::isnan(score) ? 0.0 : std::clamp(score, 0.0, 1.0);
  return Alternative{side, std::string(file), kept, {code(reason)}};
}

// One pair of the outcome as a position, with the rivals of either side as its alternatives.
Position paired(const kavrin_pairing::Pairing& pairing, const Items& a, const Items& b,
                bool both_boms) {
  Position p;
  p.a = a.held(pairing.a, both_boms);
  p.b = b.held(pairing.b, both_boms);
  // Made present even if it stays empty, unlike in positions from the bills of materials, which
  // leave it unset.
  std::vector<Alternative>& alternatives = p.alternatives.emplace();
  for (const kavrin_pairing::Rival& rival : pairing.rivals) {
    const Items& side = rival.on_b ? b : a;
    alternatives.push_back(alternative(rival.on_b ? Side::B : Side::A, side.files[rival.index],
                                       rival.score, "evidence.shape_similar"));
  }
  if (pairing.name_clash) {
    // Looked up by A's full file name, while the pairing saw shortened ones. When B has no item of
    // that very name no alternative is added, yet the clash still marks the position ambiguous
    // below.
    if (const auto twin = b.index.find(a.files[pairing.a]); twin != b.index.end()) {
      const kavrin_pairing::Subject& x = a.subjects[pairing.a];
      const kavrin_pairing::Subject& y = b.subjects[twin->second];
      // Scored here from the two summaries and the likeness of the names the pairing saw.
      const double score =
          kavrin_pairing::score(x.summary, y.summary, kavrin_pairing::name_likeness(x.name, y.name))
              .total;
      alternatives.push_back(alternative(Side::B, twin->first, score, "evidence.name_similar"));
    }
  }
  p.ambiguous = !alternatives.empty() || pairing.name_clash;
  p.basis = basis_of(pairing.basis);
  p.unlisted_a = a.unlisted(pairing.a);
  p.unlisted_b = b.unlisted(pairing.b);
  return p;
}

// An item without a partner, as a position with one side filled. The caller passes the item's own
// side first, so the same code serves A and B.
Position lone(const kavrin_pairing::Lone& item, const Items& own, const Items& other, Side side,
              bool both_boms) {
  Position p;
  const Side other_side = side == Side::A ? Side::B : Side::A;
  (side == Side::A ? p.a : p.b) = own.held(item.index, both_boms);
  (side == Side::A ? p.unlisted_a : p.unlisted_b) = own.unlisted(item.index);
  std::vector<Alternative>& alternatives = p.alternatives.emplace();
  // At most the first three candidates are shown, in the order the pairing gives them.
  for (std::size_t k = 0; k < item.candidates.size() && k < 3; ++k) {
    const kavrin_pairing::Candidate& c = item.candidates[k];
    alternatives.push_back(
        alternative(other_side, other.files[c.index], c.score, "evidence.shape_similar"));
  }
  // Candidates alone do not make a lone drawing ambiguous, whereas a rival does so for a pair.
  p.ambiguous = item.unchecked;
  p.basis = MatchBasis::None;
  return p;
}

// The run's pairing: a candidate needs likeness 0.5, a compared one a blend of 0.7; the best 8
// candidates of an item are verified, then those within 0.05 of the best, 32 at most; every pair
// is scored up to 400,000 of them.
kavrin_pairing::PairingSettings settings() {
  kavrin_pairing::PairingSettings s;
  s.min_likeness = 0.5;
  s.min_refined = 0.7;
  s.margin = 0.05;
  s.verify_at_least = 8;
  s.verify_at_most = 32;
  s.exhaustive_budget = 400000;
  return s;
}

}  // namespace

// Compares one pair on demand. Null drawings are allowed here, as comparable turns them away
// before they are dereferenced.
kavrin_pairing::Verification verify_pair(const Loaded::Read* a, const Loaded::Read* b,
                                         const ToleranceProfile& tolerance, Comparisons* kept) {
  if (!positions_detail::comparable(a, b)) return kavrin_pairing::verification::CannotTell{};
  // Room is asked for before comparing, so that a full comparison is built only if it can be kept;
  // otherwise the answer is worked out without one.
  if (!kept || !kept->make_room(*a, *b)) return positions_detail::answer(*a, *b, tolerance);
  std::optional<kavrin_compare::Comparison> whole;
  const kavrin_pairing::Verification out = positions_detail::answer(*a, *b, tolerance, &whole);
  // Holds a value by now, because answer fills it before either of its returns. It is moved away
  // only after the answer has been taken from it.
  kept->keep(*a, *b, std::move(*whole));
  return out;
}

namespace positions_detail {

// A drawing without a unit cannot be compared, nor can one that was not read.
bool comparable(const Loaded::Read* a, const Loaded::Read* b) {
  return a && b && a->analysis.unit && b->analysis.unit;
}

// Both drawings must have passed comparable. With whole given, the full comparison is stored there
// and assessed; without it, only the assessment is made. Either way the same tolerances apply.
kavrin_pairing::Verification answer(const Loaded::Read& a, const Loaded::Read& b,
                                    const ToleranceProfile& tolerance,
                                    std::optional<kavrin_compare::Comparison>* whole,
                                    const Runner& runner) {
  namespace verification = kavrin_pairing::verification;
  const kavrin_compare::Tolerances tolerances = kavrin_compare::Tolerances::of(tolerance);
  const kavrin_compare::Assessment assessment =
      whole ? kavrin_compare::Assessment::of(whole->emplace(kavrin_compare::compare(
                  a.drawing, a.analysis, b.drawing, b.analysis, tolerances)))
            : kavrin_compare::assess(a.drawing, a.analysis, b.drawing, b.analysis, tolerances);
  // Equivalent drawings need no further measure; only the others go on to the costlier question of
  // how far they coincide.
  if (assessment.equivalent) return verification::Confirmed{};
  // The larger of the two tolerances is the reach: with 0.01 mm for comparing and 0.1 mm for
  // noticing, it is 0.1 mm.
  const double reach =
      kavrin_geom::max_skip_nan(tolerance.compare_abs_mm, tolerance.notice_abs_mm);
  return verification::Coincidence{
      kavrin_compare::coincidence(a.analysis, b.analysis, assessment.placement, reach, runner)};
}

// A may be null, in which case every item of B ends up without a partner; B is required. The
// result holds pairs and lone drawings of both sides in one natural order.
std::vector<Position> from_pairing(SideData* a, SideData& b,
                                   const RowsByDrawing* rows_a, const RowsByDrawing& rows_b,
                                   const RunSpec& spec, Comparisons* kept, const Runner& runner) {
  const bool both_boms = a && a->main_bom() && b.main_bom();
  // One object for both sides, since the texts are only equal for equal bytes if they come from
  // the same numbering.
  Contents contents;
  Items items_a(a, a && a->main_bom() ? rows_a : nullptr, both_boms, contents);
  Items items_b(&b, b.main_bom() ? &rows_b : nullptr, both_boms, contents);
  const std::vector<kavrin_pairing::Decision> decided = decisions(spec, items_a, items_b);
  const auto verified = [](const Items& items) {
    // The closures refer to the items themselves, so items_a and items_b must stay in place as
    // long as side_a and side_b are used.
    return VerifiedSide{items.reads, [&](std::size_t i) { return items.read_again(i); },
                        [&](std::size_t i, std::optional<kavrin_inspect::Analysis> measured) {
                          return items.again(i, std::move(measured));
                        }};
  };
  const VerifiedSide side_a = verified(items_a), side_b = verified(items_b);
  // Comparing is a pure function of the two drawings: each pair is answered once.
  Answers answers;
  // If either side has no large drawing this is skipped, and verify compares each pair when it is
  // first asked for.
  if (worth_answering_ahead(items_a.reads, items_b.reads)) {
    std::vector<Asked> asked;
    // Notes the pairs without comparing them. It is given the same subjects, decisions and
    // settings as the real pairing below, as otherwise the pairs answered ahead would not be those
    // asked for later. Its own outcome is discarded.
    kavrin_pairing::pair_once(items_a.subjects, items_b.subjects, decided,
                              [&](std::size_t i, std::size_t j) {
                                asked.emplace_back(i, j);
                                return kavrin_pairing::verification::CannotTell{};
                              },
                              settings(), runner);
    // Comparing reads no fingerprint: they are held as runs meanwhile.
    const ParkedSummaries parked_a(items_a.subjects), parked_b(items_b.subjects);
    // Runs while the summaries are parked. The block must end before the pairing, as the summaries
    // are read again for it and for the scores in paired.
    answers = answer_ahead(asked, side_a, side_b, spec.tolerance_profile, kept, runner);
  }
  const kavrin_pairing::Verify verify = [&](std::size_t i, std::size_t j) {
    // Checked before the indices reach the map or the vectors, which do not check them.
    if (i >= items_a.size() || j >= items_b.size()) {
      kavrin_model::fatal("the pairing names its own items");
    }
    // A pair answered ahead is found here and returned without reading its drawings. A new pair
    // gets a placeholder entry that is filled at once, so asking again costs only the lookup.
    const auto [at, asked_first] = answers.try_emplace(Asked{i, j});
    if (asked_first) {
      // The shared pointers keep both drawings alive for the whole comparison; verify_pair gets
      // plain pointers, null for a drawing that has no unit.
      const std::shared_ptr<const Loaded::Read> whole_a = items_a.whole(i);
      const std::shared_ptr<const Loaded::Read> whole_b = items_b.whole(j);
      at->second = verify_pair(whole_a.get(), whole_b.get(), spec.tolerance_profile, kept);
    }
    return at->second;
  };
  const kavrin_pairing::Outcome outcome =
      kavrin_pairing::pair(items_a.subjects, items_b.subjects, decided, verify, settings(), runner);

  std::vector<Position> list;
  // Pairs come first, then the lone drawings of A and of B; this order survives the stable sort
  // between positions whose names tie.
  for (const auto& pairing : outcome.pairings) {
    list.push_back(paired(pairing, items_a, items_b, both_boms));
  }
  for (const auto& item : outcome.lone_in_a) {
    list.push_back(lone(item, items_a, items_b, Side::A, both_boms));
  }
  for (const auto& item : outcome.lone_in_b) {
    list.push_back(lone(item, items_b, items_a, Side::B, both_boms));
  }
  // A pair sorts under A's name: "p2.dxf" in A with "a1.dxf" in B stands at p2. Only a position
  // without a file in A uses B's name.
  sort_naturally(list, [](const Position& p) -> std::string_view {
    if (p.a.has_file()) return p.a.file;
    if (p.b.has_file()) return p.b.file;
    return {};
  });
  return list;
}

}  // namespace positions_detail
}  // namespace kavrin_engine
