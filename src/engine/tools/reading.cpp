/*
 * Turns the options given for one drawing into the profile the analysis runs with, and uses that
 * profile to build the drawing's view. Both public functions report problems as a Failure value.
 * Words are matched exactly, and an unknown one is refused instead of being replaced by a default.
 */
#include "kavrin_engine/tools/reading.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "kavrin_engine/view/view.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace kavrin_engine::tools {

namespace {

using kavrin_geom::DrawingUnit;
using kavrin_inspect::Process;
using kavrin_model::fail;

constexpr std::array<std::pair<std::string_view, DrawingUnit>, 5> kUnits = {{
    {"mm", DrawingUnit::Mm}, {"inch", DrawingUnit::Inch}, {"cm", DrawingUnit::Cm},
    {"m", DrawingUnit::M},   {"ft", DrawingUnit::Ft},
}};

std::optional<Process> process_of(std::string_view word) {
  if (word == "cut") return Process::Cut;
  if (word == "etch") return Process::Etch;
  if (word == "ignore") return Process::Ignore;
  return std::nullopt;
}

// Layers holding only these three kinds get no rule from others, so a layer of notes is not turned
// into cut work.
bool geometric(const kavrin_geom::Entity& entity) {
  return !entity.holds<kavrin_geom::shape::Text>() && !entity.holds<kavrin_geom::shape::Point>() &&
         !entity.holds<kavrin_geom::shape::Annotation>();
}

}  // namespace

// Rules are laid down from strongest to weakest claim over the built-in ones: named layers replace
// a rule, others only fills gaps.
kavrin_model::Result<kavrin_inspect::Profile, Failure> profile(const kavrin_geom::Drawing& drawing,
                                                               const Reading& reading) {
  kavrin_inspect::Profile out = kavrin_inspect::Profile::cut_etch();
  if (reading.unit) {
    const auto unit = std::find_if(kUnits.begin(), kUnits.end(),
                                   [&](const auto& u) { return u.first == *reading.unit; });
    if (unit == kUnits.end()) return fail(Failure::BadReading);
    out.unit = unit->second;
  }
  for (const auto& [layer, word] : reading.layers) {
    const auto process = process_of(word);
    if (!process) return fail(Failure::BadReading);
    out.layers.insert_or_assign(layer, *process);
  }
  if (reading.others) {
    // Checked before the loop, so a wrong word is refused even when the drawing has no geometry.
    const auto process = process_of(*reading.others);
    if (!process) return fail(Failure::BadReading);
    for (const auto& entity : drawing.entities) {
      if (geometric(entity)) {
        // try_emplace keeps an existing rule: with CUT set to ignore and others set to cut, CUT
        // stays ignored.
        out.layers.try_emplace(std::string(drawing.layer(entity)), *process);
      }
    }
  }
  if (reading.tolerance) {
    const double tolerance = *reading.tolerance;
    // NaN is false in both comparisons, so only the finite test stops it. Both 0 and 1 are
    // accepted.
    if (!std::isfinite(tolerance) || tolerance < 0 || tolerance > 1) return fail(Failure::BadReading);
    out.tolerance = tolerance;
  }
  return out;
}

kavrin_model::Result<kavrin_model::json::Value, Failure> view(const package::Package& package,
                                                              std::string_view name,
                                                              const Reading& reading) {
  const auto file = package.files().find(name);
  if (file == package.files().end()) return fail(Failure::NoSuchFile);
  const auto drawing = kavrin_io_dxf::read(file->second);
  if (!drawing.ok()) return fail(Failure::NotDxf);
  KAVRIN_TRY_ASSIGN(layers, profile(*drawing, reading));
  const auto analysis = kavrin_inspect::analyze(*drawing, layers);
  if (analysis.unit) return view::shown(*drawing, analysis);
  // Without a unit the view is drawn as if in millimetres, and the unit is then overwritten with
  // null so the result does not claim one.
  layers.unit = DrawingUnit::Mm;
  kavrin_model::json::Value out = view::shown(*drawing, kavrin_inspect::analyze(*drawing, layers));
  out.as_object()->insert_or_assign("unit", kavrin_model::json::Value());
  return out;
}

}  // namespace kavrin_engine::tools
