/*
 * Turns the body pairs of a solid comparison into three lists gathered over one match: geometry
 * changes, quality diagnostics and evidence codes. Work enters through pairs(), which counts how
 * often each component path occurs before it hands the pairs to pair(), since references depend on
 * those counts. The verdict then decides what is added, and motion goes through placement(), where
 * it becomes a change in an assembly but evidence for a lone body. The methods only append, so the
 * lists are complete after the last call.
 */
#include "parts.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace kavrin_engine::solids {
namespace {

using kavrin_model::contract::Severity;
using kavrin_solid::compare::HoleChangeKind;
using kavrin_solid::compare::Verdict;

constexpr double TURN = 1e-9;
constexpr double VOLUME_CHANGE = 1e-9;
constexpr std::uint64_t NO_INDEX = kavrin_engine::NO_REFERENCE_INDEX;

// A path of Frame and Plate reads "Frame / Plate"; an empty path gives an empty string.
std::string joined(const std::vector<std::string>& path) {
  std::string out;
  for (std::size_t k = 0; k < path.size(); ++k) {
    if (k > 0) out += " / ";
    out += path[k];
  }
  return out;
}

}  // namespace

SourceRef face_ref(Side side, std::string_view file, const std::vector<std::string>& path,
                   std::optional<std::uint32_t> face) {
  SourceRef ref;
  ref.variant = SourceRef::StepFace{side, std::string(file), path, face};
  return ref;
}

// One side of a comparison: its model, file and which component paths repeat.
struct Parts::Side_ {
  Side side;
  const kavrin_solid::read::Model* model;
  std::string_view file;
  std::map<std::vector<std::string>, std::uint32_t> path_counts;

  // The reference of occurrence k, and the index that tells it apart in a change identifier.
  std::pair<SourceRef, std::uint64_t> ref(std::uint32_t k, std::optional<std::uint32_t> face = {}) const {
    const auto& path = model->occurrences[k].path;
    // Where a path occurs more than once, k is passed on to tell the copies apart; a unique path
    // gets NO_INDEX. at() throws for a path that was not counted, so the counts must be filled
    // first.
    const bool repeated = path_counts.at(path) > 1;
    return {face_ref(side, file, path, face), repeated ? k : NO_INDEX};
  }
};

// id_ is declared before maker_, so it is filled first. maker_ must be given id_, as match_id has
// been moved from by then.
Parts::Parts(std::string match_id, double placement_tol)
    : id_(std::move(match_id)), maker_(id_), placement_tol_(placement_tol) {}

// A code is kept once, in order of first use, however many pairs raise it.
void Parts::evidence(std::string_view code) {
  if (std::find(evidence_codes.begin(), evidence_codes.end(), code) == evidence_codes.end())
    evidence_codes.emplace_back(code);
}

void Parts::note(std::string_view code, const std::vector<Param>& params, std::vector<SourceRef> refs) {
  quality.push_back(diagnostic(code, params, std::move(refs)));
}

void Parts::pairs(const kavrin_solid::compare::Comparison& comparison,
                  const kavrin_solid::read::Model& a, std::string_view file_a,
                  const kavrin_solid::read::Model& b, std::string_view file_b) {
  Side_ sa{Side::A, &a, file_a, {}};
  Side_ sb{Side::B, &b, file_b, {}};
  for (Side_* s : {&sa, &sb})
    for (const auto& o : s->model->occurrences) ++s->path_counts[o.path];
  // Two occurrences on either side are enough, so a lone body that gains a second part is judged
  // as an assembly too.
  const bool assembly = a.occurrences.size() >= 2 || b.occurrences.size() >= 2;
  for (const auto& p : comparison.pairs) pair(p, sa, sb, assembly);
}

// Distance and angle are tested apart, so one pair can yield both findings. The assembly branch
// ignores `moved`, which adds evidence for a lone body even when both values are within their
// limits.
void Parts::placement(const kavrin_solid::compare::Pair& p, const std::vector<SourceRef>& refs,
                      const std::vector<std::uint64_t>& indices, bool assembly, bool moved) {
  if (!p.motion) return;
  const double d = p.motion->distance;
  const double r = p.motion->angle;
  if (assembly) {
    if (d > placement_tol_) {
      geometry.push_back(maker_.make("assembly.part_moved", known(0.0), known(d), refs, std::nullopt,
                                     std::nullopt, "confidence.analytic", Severity::Change, indices));
    }
    if (r > TURN) {
      geometry.push_back(maker_.make("assembly.part_turned", known(0.0), known(r), refs, std::nullopt,
                                     std::nullopt, "confidence.analytic", Severity::Change, indices));
    }
    return;
  }
  if (d > placement_tol_) evidence("evidence.translated");
  if (r > TURN) evidence("evidence.rotated");
  if (moved) evidence("evidence.transform_verified");
}

// References are gathered A first, then B, with the indices in step, so a removed or added part
// has one of each. The changes made through change() share these lists.
void Parts::pair(const kavrin_solid::compare::Pair& p, const Side_& a, const Side_& b, bool assembly) {
  std::vector<SourceRef> refs;
  std::vector<std::uint64_t> indices;
  std::optional<SourceRef> ref_a, ref_b;
  if (p.occurrence_a) {
    auto [ref, index] = a.ref(*p.occurrence_a);
    ref_a = ref;
    refs.push_back(std::move(ref));
    indices.push_back(index);
  }
  if (p.occurrence_b) {
    auto [ref, index] = b.ref(*p.occurrence_b);
    ref_b = ref;
    refs.push_back(std::move(ref));
    indices.push_back(index);
  }
  const auto change = [&](std::string_view code, Value before, Value after,
                          std::string_view confidence = "confidence.analytic") {
    geometry.push_back(maker_.make(code, std::move(before), std::move(after), refs, std::nullopt,
                                   std::nullopt, confidence, Severity::Change, indices));
  };
  // A body that is not closed (or, left uncompared, not valid) on each side.
  const auto open_bodies = [&](bool or_invalid) {
    // Facts belong to the part, so the occurrence is followed to its part first. A closed body is
    // skipped, unless or_invalid is set and the body is not valid.
    for (const auto& [side, occurrence, ref] :
         {std::tuple{&a, p.occurrence_a, &ref_a}, std::tuple{&b, p.occurrence_b, &ref_b}}) {
      if (!occurrence) continue;
      const auto& facts = side->model->parts[side->model->occurrences[*occurrence].part].facts;
      if (facts.closed && (!or_invalid || facts.valid)) continue;
      note("quality.open_body", {param("edges", static_cast<double>(facts.open_edges))}, {**ref});
    }
  };

  switch (p.verdict) {
    case Verdict::Same:
      if (p.motion) return placement(p, refs, indices, assembly, true);
      return open_bodies(false);
    case Verdict::NotCompared: return open_bodies(true);
    case Verdict::DifferenceUnclear: return note("quality.difference_unclear", {}, refs);
    case Verdict::PoseUnclear: return note("quality.pose_unclear", {}, refs);
    case Verdict::WithinTolerance:
      evidence("evidence.within_tolerance");
      return placement(p, refs, indices, assembly, false);
    // Removed must come with occurrence_a and Added with occurrence_b, as both are dereferenced
    // without a test. The joined path is the value on one side and the other side is empty.
    case Verdict::Removed: {
      const auto& path = a.model->occurrences[*p.occurrence_a].path;
      return change("assembly.part_removed", known(joined(path)), empty_value());
    }
    case Verdict::Added: {
      const auto& path = b.model->occurrences[*p.occurrence_b].path;
      return change("assembly.part_added", empty_value(), known(joined(path)));
    }
    case Verdict::Changed: break;
  }

  // Only Changed reaches this point. The findings below are independent, so one pair may add
  // several.
  placement(p, refs, indices, assembly, false);
  if (p.mirror) note("quality.possible_mirror", {}, refs);
  // The limit is relative: for volumes near 1000 a difference must exceed about 1e-6 to count. Two
  // zero volumes differ by 0, which is not above a limit of 0.
  if (p.volume_a && p.volume_b &&
      std::abs(*p.volume_a - *p.volume_b) > std::max(std::abs(*p.volume_a), std::abs(*p.volume_b)) * VOLUME_CHANGE) {
    change("geometry.volume", known(*p.volume_a), known(*p.volume_b));
  }
  if (p.removed_volume > 0)
    change("geometry.material_removed", known(0.0), known(p.removed_volume), "confidence.solid_difference");
  if (p.added_volume > 0)
    change("geometry.material_added", known(0.0), known(p.added_volume), "confidence.solid_difference");
  if (p.solids_a && p.solids_b && *p.solids_a != *p.solids_b)
    change("geometry.body_count", known(static_cast<double>(*p.solids_a)), known(static_cast<double>(*p.solids_b)));
  // A hole points at one face per side, the first listed. A side without faces adds no reference,
  // so the hole builds its own lists and does not use refs.
  for (const auto& h : p.holes) {
    std::vector<SourceRef> hole_refs;
    std::vector<std::uint64_t> hole_indices;
    if (p.occurrence_a && !h.faces_a.empty()) {
      auto [ref, index] = a.ref(*p.occurrence_a, h.faces_a.front());
      hole_refs.push_back(std::move(ref));
      hole_indices.push_back(index);
    }
    if (p.occurrence_b && !h.faces_b.empty()) {
      auto [ref, index] = b.ref(*p.occurrence_b, h.faces_b.front());
      hole_refs.push_back(std::move(ref));
      hole_indices.push_back(index);
    }
    const char* code = h.kind == HoleChangeKind::Diameter ? "geometry.hole_diameter"
                       : h.kind == HoleChangeKind::Depth  ? "geometry.hole_depth"
                       : h.kind == HoleChangeKind::Added  ? "geometry.hole_added"
                                                          : "geometry.hole_removed";
    geometry.push_back(maker_.make(code, h.value_a ? known(*h.value_a) : empty_value(),
                                   h.value_b ? known(*h.value_b) : empty_value(), std::move(hole_refs),
                                   std::nullopt, std::nullopt, "confidence.analytic", Severity::Change,
                                   hole_indices));
  }
  if (p.sizes) {
    const auto& s = *p.sizes;
    const char* codes[3] = {"geometry.size_x", "geometry.size_y", "geometry.size_z"};
    for (int axis = 0; axis < 3; ++axis) {
      // Sizes lie interleaved, A before B: axis 1 compares s[2] with s[3]. A body that grew in y
      // alone yields just geometry.size_y.
      if (std::abs(s[2 * axis] - s[2 * axis + 1]) > placement_tol_)
        change(codes[axis], known(s[2 * axis]), known(s[2 * axis + 1]));
    }
  }
}

}  // namespace kavrin_engine::solids
