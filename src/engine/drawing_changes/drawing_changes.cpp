/*
 * Finds what changed between the two drawings of a position and gathers evidence of how they
 * relate. File names, bytes and versions are looked at first; when both drawings have a unit, the
 * comparison follows and yields changes, quality diagnostics, placement evidence and a transform.
 * compare_ahead fills a store of comparisons for a list of positions, from which compare_drawings
 * later takes them if it is given that store.
 */
#include "kavrin_engine/drawing_changes/drawing_changes.hpp"

#include <cmath>

#include "changes.hpp"
#include "kavrin_engine/positions/names.hpp"

namespace kavrin_engine {
namespace {

// How the two files relate before their geometry is looked at.
void file_evidence(const DrawingSide& a, const DrawingSide& b, DrawingChanges& out) {
  // The bytes count only when both sides have them; two sides without content are not identical.
  if (a.bytes && b.bytes && *a.bytes == *b.bytes) {
    out.evidence.push_back("evidence.bytes_identical");
  }
  const bool renamed = a.file != b.file;
  const bool format_only = renamed && format_neutral(a.file) == format_neutral(b.file);
  if (renamed) out.evidence.push_back(format_only ? "evidence.format_changed" : "evidence.renamed");
  // Another format brings another version with it, so a version difference tells of a new save
  // only when the change is more than one of format.
  if (!format_only && a.read.drawing.version != b.read.drawing.version) {
    out.evidence.push_back("evidence.saved_anew");
    out.saved_anew = true;
  }
}

void placement_evidence(const kavrin_compare::Comparison& c, DrawingChanges& out) {
  // The order of this list is the order in which the codes appear in the evidence.
  const std::pair<bool, std::string_view> marks[] = {
      {c.rotated, "evidence.rotated"},
      {c.translated, "evidence.translated"},
      {c.reordered, "evidence.reordered"},
      {c.resegmented, "evidence.resegmented"},
      {c.unit_converted, "evidence.unit_converted"},
      {c.within_tolerance, "evidence.within_tolerance"},
  };
  for (const auto& [set, code] : marks) {
    if (set) out.evidence.push_back(code);
  }
  // A verified transform is reported only when the drawings are equivalent and one was really
  // moved; a verified placement without rotation or translation adds nothing.
  if (c.verdict == kavrin_compare::verdicts::equivalent && (c.rotated || c.translated) &&
      c.transform_verified) {
    out.evidence.push_back("evidence.transform_verified");
  }
}

// The comparison's placement of the drawings; none when it would not be a finite number.
std::optional<Transform> transform_of(const kavrin_compare::Comparison& c) {
  if (!c.rotated && !c.translated) return std::nullopt;
  // atan2 takes the sign of both values into account and gives an angle from -pi to pi: sin 1 and
  // cos 0 give pi/2.
  const Transform t{std::atan2(c.placement.sin, c.placement.cos), {c.placement.tx, c.placement.ty},
                    false};
  if (!std::isfinite(t.rotation_rad) || !std::isfinite(t.translation_mm[0]) ||
      !std::isfinite(t.translation_mm[1])) {
    return std::nullopt;
  }
  return t;
}

// The side's drawing of the position whole, when it was read.
std::shared_ptr<const Loaded::Read> whole_of(const SideData* side, const Position::Held& held) {
  if (!side || !held.has_file()) return nullptr;
  return side->whole(held.file);
}

// The side's read of the position's drawing, when it was read in a unit (so that it is compared).
const Loaded::Read* measured_read(const SideData* side, const Position::Held& held) {
  if (!side || !held.has_file()) return nullptr;
  const auto loaded = side->loaded().find(held.file);
  if (loaded == side->loaded().end()) return nullptr;
  const Loaded::Read* read = loaded->second.read();
  // Drawings without a unit are left out here because compare_drawings returns before comparing
  // them, so a result made ahead would not be taken.
  return read && read->analysis.unit ? read : nullptr;
}

DrawingSide side_of(const SideData& side, const Position::Held& held, const Loaded::Read& read) {
  const auto bytes = side.package().files().find(held.file);
  std::optional<std::string_view> content;
  // The content is a view into the package's data, so the package must outlive the returned side.
  // It stays unset when the package has no such file.
  if (bytes != side.package().files().end()) content = bytes->second;
  return DrawingSide{held.file, read, content};
}

}  // namespace

DrawingChanges compare_drawings(const ChangeMaker& maker, const DrawingSide& a,
                                const DrawingSide& b, const ToleranceProfile& tolerance,
                                Comparisons* kept) {
  DrawingChanges out;
  file_evidence(a, b, out);
  // Without a unit on both sides only the file evidence is returned, and the comparison stays
  // unset.
  if (!a.read.analysis.unit || !b.read.analysis.unit) return out;

  // The comparison is stored in the result first and used through this reference. A given store
  // compares with its own tolerances, so it must have been set up with those of the same profile
  // for both branches to agree.
  const kavrin_compare::Comparison& c = out.comparison.emplace(
      kept ? kept->take(a.read, b.read)
           : kavrin_compare::compare(a.read.drawing, a.read.analysis, b.read.drawing,
                                     b.read.analysis, kavrin_compare::Tolerances::of(tolerance)));
  drawing_changes_detail::changes(maker, a, b, c, tolerance.compare_abs_mm, out);
  if (c.mirrored) {
    out.quality.push_back(diagnostic("quality.possible_mirror", {}, {file_ref(Side::B, b.file)}));
  }
  if (c.possible_scale) {
    out.quality.push_back(diagnostic("quality.possible_scale", {param("factor", *c.possible_scale)},
                                     {file_ref(Side::B, b.file)}));
  }
  placement_evidence(c, out);
  out.transform = transform_of(c);
  return out;
}

DrawingChanges drawing_changes(const ChangeMaker& maker, const Position& position,
                               const SideData* a, const SideData& b,
                               const ToleranceProfile& tolerance, Comparisons* kept) {
  // These pointers keep both drawings alive until the comparison is done, as the sides built from
  // them below are made from the reads they own.
  const std::shared_ptr<const Loaded::Read> whole_a = whole_of(a, position.a);
  const std::shared_ptr<const Loaded::Read> whole_b = whole_of(&b, position.b);
  // A null side yields a null drawing, so past this line a can be dereferenced.
  if (!whole_a || !whole_b) return {};
  return compare_drawings(maker, side_of(*a, position.a, *whole_a),
                          side_of(b, position.b, *whole_b), tolerance, kept);
}

void compare_ahead(std::span<const Position> list, const SideData* a, const SideData& b,
                   Comparisons& kept, const Runner& runner) {
  std::vector<Comparisons::Reads> pairs;
  for (const Position& position : list) {
    const Loaded::Read* x = measured_read(a, position.a);
    const Loaded::Read* y = measured_read(&b, position.b);
    if (x && y) pairs.emplace_back(x, y);
  }
  // Called even when no pair was found, since keep_only then clears what was stored for earlier
  // lists. The pairs hold plain pointers, so the sides must keep their reads loaded until it
  // returns.
  kept.keep_only(pairs, runner);
}

}  // namespace kavrin_engine
