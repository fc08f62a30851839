/*
 * Puts together the positions of a run and the findings of a position. Positions from the bills of
 * materials come first, if both sides have one, then those of the pairing; the finished list is
 * searched for keys whose contents changed places. That result goes back into position_findings,
 * which turns one position's flags, its swapped key and the reading of its drawings into evidence
 * and quality entries. Side A may be null throughout, side B may not.
 */
#include "kavrin_engine/positions/positions.hpp"

#include <unordered_map>

#include "kavrin_engine/drawing_findings/drawing_findings.hpp"
#include "steps.hpp"

namespace kavrin_engine {
namespace {

// Nothing comes back for a null package, a side without a file or a name the package lacks. The
// view points into the package, which must outlive it.
std::optional<std::string_view> content(const package::Package* package,
                                        const Position::Held& held) {
  if (!package || !held.has_file()) return std::nullopt;
  const auto at = package->files().find(held.file);
  if (at == package->files().end()) return std::nullopt;
  return std::string_view(at->second);
}

std::optional<std::string_view> file_of(const Position::Held& held) {
  if (!held.has_file()) return std::nullopt;
  return std::string_view(held.file);
}

}  // namespace

Positions positions(SideData* a, SideData& b, const RunSpec& spec,
                    Comparisons* kept, const Runner& runner) {
  const RowsByDrawing rows_b = rows_by_drawing(b);
  const std::optional<RowsByDrawing> rows_a = a ? std::optional(rows_by_drawing(*a)) : std::nullopt;
  Positions out;
  if (a && a->main_bom() && b.main_bom()) out.list = positions_detail::from_boms(*a, b);
  std::vector<Position> paired =
      positions_detail::from_pairing(a, b, rows_a ? &*rows_a : nullptr, rows_b, spec, kept, runner);
  out.list.insert(out.list.end(), std::make_move_iterator(paired.begin()),
                  std::make_move_iterator(paired.end()));
  out.swapped = swapped_keys(out.list, a ? &a->package() : nullptr, b.package());
  return out;
}

SwappedKeys swapped_keys(const std::vector<Position>& list, const package::Package* a,
                         const package::Package& b) {
  struct Exchange {
    std::string_view key, a, b;
  };
  std::vector<Exchange> candidates;
  std::unordered_map<std::string_view, std::string_view> key_of_a;  // content -> first key
  std::unordered_map<std::string_view, std::string_view> key_of_b;
  for (const Position& p : list) {
    if (!p.key) continue;
    const auto content_a = content(a, p.a);
    const auto content_b = content(&b, p.b);
    // Unchanged positions stay out of the maps as well, so a drawing that kept its key cannot pass
    // for one end of a swap.
    if (!content_a || !content_b || *content_a == *content_b) continue;
    candidates.push_back({*p.key, *content_a, *content_b});
    key_of_a.try_emplace(*content_a, *p.key);
    key_of_b.try_emplace(*content_b, *p.key);
  }
  SwappedKeys swapped;
  for (const Exchange& x : candidates) {
    // A's content must turn up in B under some candidate's key, and B's content in A. With K1
    // going from p to q and K2 from q to p, K1 finds p in key_of_b and q in key_of_a under K2, so
    // K1 maps to K2. A ring of three keys passes as well.
    if (!key_of_b.contains(x.a)) continue;
    if (const auto z = key_of_a.find(x.b); z != key_of_a.end()) {
      swapped.emplace(std::string(x.key), std::string(z->second));
    }
  }
  return swapped;
}

PositionFindings position_findings(const Position& position, const SwappedKeys& swapped,
                                   const SideData* a, const SideData& b) {
  PositionFindings out;
  if (position.key) out.evidence.push_back("evidence.bom_key");
  if (position.unlisted_a && position.a.has_file()) {
    out.quality.push_back(
        diagnostic("bom.unlisted_drawing", {}, {file_ref(Side::A, position.a.file)}));
  }
  if (position.unlisted_b && position.b.has_file()) {
    out.quality.push_back(
        diagnostic("bom.unlisted_drawing", {}, {file_ref(Side::B, position.b.file)}));
  }
  if (position.alternatives) {
    if (position.ambiguous) {
      std::vector<SourceRef> refs;
      if (position.a.has_file()) refs.push_back(file_ref(Side::A, position.a.file));
      if (position.b.has_file()) refs.push_back(file_ref(Side::B, position.b.file));
      // The matched drawing counts too: three alternatives give 4.
      const auto candidates = static_cast<double>(position.alternatives->size() + 1);
      out.quality.push_back(
          diagnostic("match.ambiguous", {param("candidates", candidates)}, std::move(refs)));
    }
    if (position.basis == MatchBasis::Geometry) out.evidence.push_back("evidence.shape_similar");
  }
  if (position.key) {
    if (const auto other = swapped.find(*position.key); other != swapped.end()) {
      out.quality.push_back(diagnostic("match.swapped", {param("key", other->second)}, {}));
    }
  }
  if (position.duplicate_key) {
    out.quality.push_back(
        diagnostic("bom.duplicate_key", {param("key", position.key.value_or(""))}, {}));
  }
  // Without a side A the call is skipped and read_a is false. Appended last, the findings of the
  // drawings follow those of the position.
  out.read_a = a && drawing_findings(*a, file_of(position.a), out.quality);
  out.read_b = drawing_findings(b, file_of(position.b), out.quality);
  return out;
}

}  // namespace kavrin_engine
