/*
 * Compares a solid model with the drawings in the same package that share its name stem, and
 * reports for each readable drawing whether its cut outline matches the model. The function check
 * takes the outlines of the model's only part from the kernel, turns each into a drawing and
 * compares it with the candidate reduced to its cut contours. Both sides go through the same
 * analysis, so like is compared with like. Each readable candidate yields exactly one diagnostic:
 * equal, different or not comparable.
 */
#include "kavrin_engine/xref/xref.hpp"

#include <algorithm>
#include <numbers>

#include "kavrin_compare/compare.hpp"
#include "kavrin_engine/solids/solids.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_solid/outline.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::xref {
namespace {

using kavrin_geom::Drawing;
using kavrin_solid::outline::Outline;

std::string lower(std::string_view text) {
  std::string out;
  kavrin_text::append_lower_full(out, text);
  return out;
}

// The drawing of one outline: millimetres, every piece on layer "CUT".
Drawing outline_drawing(const Outline& outline) {
  Drawing d;
  d.layers = {"CUT"};
  d.units = kavrin_geom::units::Stated{kavrin_geom::DrawingUnit::Mm};
  // Outline arcs carry radians while the drawing's arcs take degrees: pi/2 becomes 90.
  constexpr double DEGREES = 180 / std::numbers::pi;
  for (const auto& piece : outline.pieces) {
    kavrin_geom::Shape shape;
    if (const auto* l = std::get_if<kavrin_solid::outline::Line>(&piece)) {
      shape = kavrin_geom::shape::Line{{l->start.x, l->start.y}, {l->end.x, l->end.y}};
    } else if (const auto* c = std::get_if<kavrin_solid::outline::Circle>(&piece)) {
      shape = kavrin_geom::shape::Circle{{c->centre.x, c->centre.y}, c->radius};
    } else {
      const auto& a = std::get<kavrin_solid::outline::Arc>(piece);
      shape = kavrin_geom::shape::Arc{{a.centre.x, a.centre.y}, a.radius, a.start * DEGREES, a.end * DEGREES};
    }
    // Made through d so that the layer name and attributes are entered in d's own tables, which
    // the entity refers to by number.
    d.entities.push_back(d.entity(std::move(shape), "CUT"));
  }
  return d;
}

// The drawing with only the entities of its cut contours, when they form a clean closed outline.
std::optional<Drawing> cut_outline(const Drawing& drawing, const kavrin_inspect::Profile& profile) {
  const auto analysis = kavrin_inspect::analyze(drawing, profile);
  // Without a unit the sizes have no scale, so nothing could be compared with a model in
  // millimetres.
  if (!analysis.unit) return std::nullopt;
  std::vector<std::uint64_t> kept;
  for (const auto& c : analysis.contours)
    if (c.process == kavrin_inspect::Process::Cut) kept.insert(kept.end(), c.entities.begin(), c.entities.end());
  // Contours list entities by index and may name one twice. Sorting puts duplicates side by side
  // for unique and restores the drawing's order: 5, 2, 5 becomes 2, 5.
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  Drawing reduced;
  // Entities store numbers that point into the drawing's names, block paths and attributes. These
  // tables are copied whole, or the copied entities would resolve to wrong names or none.
  reduced.layers = drawing.layers;
  reduced.problems = drawing.problems;
  reduced.hidden_layers = drawing.hidden_layers;
  reduced.version = drawing.version;
  reduced.units = drawing.units;
  reduced.names = drawing.names;
  reduced.block_paths = drawing.block_paths;
  reduced.attributes = drawing.attributes;
  for (const std::uint64_t k : kept) {
    // An index beyond the entities is skipped rather than read out of range.
    if (k < drawing.entities.size()) {
      reduced.entities.push_back(drawing.entities[static_cast<std::size_t>(k)]);
    }
  }
  // Analysed anew, because the first analysis also covered the entities now dropped. Any issue
  // still found, or an open contour, means there is no outline to compare.
  const auto again = kavrin_inspect::analyze(reduced, profile);
  // The test for no contours has to be here: all_of below is true for an empty list.
  if (again.contours.empty() || !again.issues.empty()) return std::nullopt;
  if (!std::all_of(again.contours.begin(), again.contours.end(), [](const auto& c) { return c.closed; }))
    return std::nullopt;
  return reduced;
}

}  // namespace

// The result holds views of the package's file names, so the package must outlive it.
std::vector<std::string_view> drawing_candidates(const package::Package& package, std::string_view model_name) {
  const std::string stem = name_stem(model_name);
  std::vector<std::string_view> out;
  for (const auto& [name, bytes] : package.files()) {
    // Lower case is used for the extension only, so PLATE.DXF qualifies; the stem is taken from
    // the name as it stands.
    const std::string l = lower(name);
    if (!l.ends_with(".dxf") && !l.ends_with(".dwg")) continue;
    if (name_stem(name) == stem) out.push_back(name);
  }
  return out;
}

// The model's face comes first and the drawing file second. An empty face leaves the reference
// without a particular face.
std::vector<SourceRef> xref_refs(Side side, std::string_view model_name, const std::vector<std::string>& path,
                                 std::optional<std::uint32_t> face, std::string_view drawing) {
  SourceRef step;
  step.variant = SourceRef::StepFace{side, std::string(model_name), path, face};
  return {std::move(step), file_ref(side, drawing)};
}

std::vector<Diagnostic> check(const Input& in, kavrin_solid::kernel::Kernel* kernel) {
  std::vector<Diagnostic> out;
  // An empty result means that nothing was checked, not that the drawings agree.
  if (!kernel || !in.model || !in.package || !in.spec) return out;
  const auto candidates = drawing_candidates(*in.package, in.model_name);
  if (candidates.empty()) return out;

  const auto& m = *in.model;
  // Only a model with exactly one occurrence is compared. Otherwise the path stays empty and the
  // outlines unset, and each readable drawing is reported as not comparable.
  const bool one = m.occurrences.size() == 1;
  static const std::vector<std::string> no_path;
  const std::vector<std::string>& path = one ? m.occurrences[0].path : no_path;
  // Unset means that no outlines could be made, which is not the same as an empty list: that one
  // counts as a difference.
  std::optional<std::vector<Outline>> outlines;
  if (one) {
    const auto& part = m.parts[m.occurrences[0].part];
    // Outlines are asked for only when the part is closed; if the kernel fails, they stay unset.
    if (part.facts.closed) {
      auto made = kavrin_solid::outline::outlines(*kernel, part.shape);
      if (made.ok()) outlines = std::move(made).value();
    }
  }

  const RunSpec& spec = *in.spec;
  const kavrin_compare::Tolerances tolerances = kavrin_compare::Tolerances::of(spec.tolerance_profile);
  for (const std::string_view name : candidates) {
    // The run's own reading where it holds one whole (DWG files are never read again), else the
    // DXF bytes.
    std::optional<Drawing> read_now;
    const Drawing* drawing = nullptr;
    const Loaded* loaded = nullptr;
    if (in.loaded) {
      const auto found = in.loaded->find(name);
      if (found != in.loaded->end()) loaded = &found->second;
    }
    const Loaded::Read* held = loaded ? loaded->read() : nullptr;
    if (held && !held->released) {
      drawing = &held->drawing;
    } else if ((!loaded || held) && !lower(name).ends_with(".dwg")) {
      auto dxf = kavrin_io_dxf::read(in.package->files().find(name)->second);
      if (dxf.ok()) drawing = &read_now.emplace(std::move(dxf).value());
    }
    if (!drawing) continue;  // not readable, or a DWG file the run did not read

    const auto profile = measuring_profile(spec, unit_override(spec, in.side, name));
    const auto reduced = cut_outline(*drawing, profile);
    const std::vector<Param> params = {param("drawing", name)};
    if (!outlines || !reduced) {
      out.push_back(diagnostic("xref.not_comparable", params, xref_refs(in.side, in.model_name, path, std::nullopt, name)));
      continue;
    }
    const auto reduced_analysis = kavrin_inspect::analyze(*reduced, profile);
    // The outline drawings state millimetres themselves, so the unit override meant for the file
    // must not reach them.
    const auto plain_profile = measuring_profile(spec, std::nullopt);
    std::optional<std::uint32_t> agreeing;
    for (const Outline& o : *outlines) {
      const Drawing od = outline_drawing(o);
      const auto analysis = kavrin_inspect::analyze(od, plain_profile);
      const auto c = kavrin_compare::compare(od, analysis, *reduced, reduced_analysis, tolerances);
      // Verdicts are ordered: equivalent and whatever ranks below it count as agreement. The first
      // such outline ends the search, and its face goes into the report.
      if (c.verdict <= kavrin_compare::verdicts::equivalent) {
        agreeing = o.face;
        break;
      }
    }
    // Tests whether a face was found, not its number, so face 0 counts as a match.
    if (agreeing) {
      out.push_back(diagnostic("xref.outline_equal", params, xref_refs(in.side, in.model_name, path, agreeing, name)));
    } else {
      // With no match the first outline's face stands in for the model, or no face if the list is
      // empty.
      std::optional<std::uint32_t> first;
      if (!outlines->empty()) first = outlines->front().face;
      out.push_back(diagnostic("xref.outline_differs", params, xref_refs(in.side, in.model_name, path, first, name)));
    }
  }
  return out;
}

}  // namespace kavrin_engine::xref
