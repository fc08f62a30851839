/*
 * Derives what a file's name and the run specification say about it: its role, its stem, its unit
 * and the profile it is measured with. The stem is the text by which rows and files are matched,
 * so it is lower-cased and free of folder and extension.
 */
#include <string>

#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_engine/solids/is_model.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine {

FileRole role_by_name(std::string_view name) {
  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  // The last extension decides, so part.step.dxf is a part drawing.
  if (lower.ends_with(".dxf") || lower.ends_with(".dwg")) return FileRole::PartDrawing;
  if (solids::is_model(name)) return FileRole::ModelStep;
  if (lower.ends_with(".pdf")) return FileRole::DrawingPdf;
  return FileRole::Other;
}

std::string name_stem(std::string_view name) {
  // The folder goes first, so that a dot in it is not taken for the extension: v1.2/Part gives
  // part.
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name = name.substr(0, dot);
  }
  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  return lower;
}

std::optional<LengthUnit> unit_override(const RunSpec& spec, Side side, std::string_view file) {
  for (const kavrin_model::contract::UnitOverride& entry : spec.unit_overrides) {
    // With duplicate entries the first one wins.
    if (entry.side == side && entry.file == file) return entry.unit;
  }
  return std::nullopt;
}

kavrin_inspect::Profile measuring_profile(const RunSpec& spec, std::optional<LengthUnit> unit) {
  kavrin_inspect::Profile profile = kavrin_inspect::Profile::cut_etch();
  profile.tolerance = spec.tolerance_profile.compare_abs_mm;
  // Without a unit the profile keeps what cut_etch gave it.
  if (unit) {
    profile.unit =
        *unit == LengthUnit::Inch ? kavrin_geom::DrawingUnit::Inch : kavrin_geom::DrawingUnit::Mm;
  }
  return profile;
}

}  // namespace kavrin_engine
