#include "kavrin_inspect/analyze.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "contour/build.hpp"
#include "geometry.hpp"
#include "kavrin_inspect/segment.hpp"

namespace kavrin_inspect {
namespace {

namespace units = kavrin_geom::units;
using kavrin_geom::DrawingUnit;

// The unit to measure in, or the finding that stops the measurement.
std::variant<DrawingUnit, Issue> unit_of(const kavrin_geom::Drawing& drawing, const Profile& profile) {
  if (profile.unit) return *profile.unit;
  if (const auto* stated = std::get_if<units::Stated>(&drawing.units)) return stated->unit;
  if (const auto* unsupported = std::get_if<units::Unsupported>(&drawing.units))
    return Issue{{IssueKind::UnitsUnsupported{unsupported->code}}, {}, {}};
  return Issue{{IssueKind::UnitsUnknown{}}, {}, {}};
}

// Lines no longer than the tolerance leave the list, each with a zero_segment finding; gives the
// length of every cut segment before, in the same pass.
double remove_zero_lines(SegList& segs, double tolerance, std::vector<Issue>& issues) {
  double raw_cut_length = 0;
  segs.erase_if([&](const Seg& s) {
    if (s.process == static_cast<std::uint8_t>(Process::Cut)) raw_cut_length += s.length();
    if (!std::holds_alternative<Geo::Line>(s.geo.variant) || !(distance(s.start, s.end) <= tolerance))
      return false;
    const Point ends[] = {s.start, s.end};
    issues.push_back({{IssueKind::ZeroSegment{}}, {s.entity}, box_of(ends)});
    return true;
  });
  return raw_cut_length;
}

// By priority, then those without entities, then by first entity, stably. The keys are sorted
// and the findings moved once into their places, since a finding is large to move about.
void sort_findings(std::vector<Issue>& issues) {
  const auto key_of = [&](std::size_t k) {
    const auto& entities = issues[k].entities;
    return std::tuple(issues[k].kind.priority(), !entities.empty(), entities.empty() ? 0 : entities.front(), k);
  };
  // Findings that come in order need no keys.
  bool in_order = true;
  for (std::size_t k = 1; k < issues.size() && in_order; ++k) in_order = !(key_of(k) < key_of(k - 1));
  if (in_order) return;
  std::vector<std::tuple<unsigned, bool, std::uint64_t, std::size_t>> keys;
  keys.reserve(issues.size());
  for (std::size_t k = 0; k < issues.size(); ++k) keys.push_back(key_of(k));
  std::sort(keys.begin(), keys.end());
  std::vector<Issue> sorted;
  sorted.reserve(issues.size());
  for (const auto& key : keys) sorted.push_back(std::move(issues[std::get<3>(key)]));
  issues = std::move(sorted);
}

std::optional<Totals> totals_of(const std::vector<Contour>& contours, const std::vector<Issue>& issues,
                                double raw_cut_length) {
  const bool clean = std::all_of(issues.begin(), issues.end(), [](const Issue& i) {
    return std::holds_alternative<IssueKind::ZeroSegment>(i.kind.variant) ||
           std::holds_alternative<IssueKind::DuplicateEdge>(i.kind.variant);
  });
  const bool cuts = std::any_of(contours.begin(), contours.end(),
                                [](const Contour& c) { return c.process == Process::Cut; });
  if (!clean || !cuts) return std::nullopt;
  Totals t;
  t.raw_cut_length_mm = raw_cut_length;
  Bounds bounds;
  std::size_t pierces = 0;
  for (const Contour& c : contours) {
    if (c.process == Process::Etch) {
      t.etch_length_mm += c.length;
      continue;
    }
    t.net_area_mm2 += c.depth % 2 == 1 ? -c.area : c.area;
    t.cut_length_mm += c.length;
    bounds.add(c.bbox.min);
    bounds.add(c.bbox.max);
    ++pierces;
  }
  const Box box = bounds.box();
  t.bounding_area_mm2 = (box.max.x - box.min.x) * (box.max.y - box.min.y);
  t.pierces = static_cast<std::uint32_t>(std::min<std::size_t>(pierces, std::numeric_limits<std::uint32_t>::max()));
  return t;
}

// The analysis of the drawing; with `let_go` (the same drawing), its entities go once its segments
// are made, their layers taken before.
Analysis measure(const kavrin_geom::Drawing& drawing, const Profile& profile,
                 kavrin_geom::Drawing* let_go) {
  Analysis analysis;
  const auto unit = unit_of(drawing, profile);
  if (const auto* stop = std::get_if<Issue>(&unit)) {
    analysis.issues.push_back(*stop);
    return analysis;
  }
  const DrawingUnit measured = std::get<DrawingUnit>(unit);
  std::vector<Issue> issues;
  SegList segs = segments(kavrin_geom::millimetres_per(measured), drawing, profile.layers, issues);
  const double raw_cut_length = remove_zero_lines(segs, profile.tolerance, issues);
  std::vector<contours::EntityLayers::Run> taken;
  if (let_go) {
    // segments() numbers the entities in 32 bits.
    for (std::uint32_t k = 0; k < drawing.entities.size(); ++k) {
      const kavrin_geom::NameId layer = drawing.layer_id(drawing.entities[k]);
      if (taken.empty() || taken.back().layer != layer) taken.push_back({k, layer});
    }
    let_go->entities = std::vector<kavrin_geom::Entity>();
  }
  analysis.contours = contours::build(std::move(segs), profile.tolerance, {drawing, taken}, issues);
  sort_findings(issues);
  analysis.totals = totals_of(analysis.contours, issues, raw_cut_length);
  analysis.issues = std::move(issues);
  analysis.unit = measured;
  return analysis;
}

}  // namespace

Analysis analyze(const kavrin_geom::Drawing& drawing, const Profile& profile) {
  return measure(drawing, profile, nullptr);
}

Analysis analyze_letting_go(kavrin_geom::Drawing& drawing, const Profile& profile) {
  return measure(drawing, profile, &drawing);
}

}  // namespace kavrin_inspect
