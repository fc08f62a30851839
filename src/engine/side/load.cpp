#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_io_dwg/release.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine {
namespace {

Loaded measured(kavrin_geom::Drawing drawing, const kavrin_inspect::Profile& profile,
                std::uint64_t remarks, bool integrity_unchecked) {
  kavrin_inspect::Analysis analysis = kavrin_inspect::analyze(drawing, profile);
  return {Loaded::Read{std::move(analysis), std::move(drawing), remarks, integrity_unchecked}};
}

}  // namespace

void SideData::load(const RunSpec& spec, kavrin_io_dwg::Reader* dwg,
                    const std::function<void()>& after_each) {
  std::map<std::string_view, LengthUnit, std::less<>> units;  // the first override of each file
  for (const kavrin_model::contract::UnitOverride& entry : spec.unit_overrides) {
    if (entry.side == side_) units.emplace(entry.file, entry.unit);
  }
  for (std::string_view name : drawings()) {
    if (!loaded_.contains(name)) {
      const auto unit = units.find(name);
      const std::optional<LengthUnit> override =
          unit == units.end() ? std::nullopt : std::optional(unit->second);
      loaded_.emplace(std::string(name), load_drawing(name, spec, override, dwg));
    }
    if (after_each) after_each();
  }
}

Loaded SideData::load_drawing(std::string_view name, const RunSpec& spec,
                              const std::optional<LengthUnit>& unit,
                              kavrin_io_dwg::Reader* dwg) const {
  const auto file = package_->files().find(name);
  if (file == package_->files().end()) return {Loaded::Missing{}};
  const std::string& bytes = file->second;
  const kavrin_inspect::Profile profile = measuring_profile(spec, unit);

  std::string lower;
  kavrin_text::append_lower_full(lower, name);
  if (lower.ends_with(".dwg") || kavrin_io_dwg::looks_like_dwg(bytes)) {
    if (auto release = kavrin_io_dwg::version(bytes); !release) {
      return {Loaded::Failed{release.error()}};
    }
    if (!dwg) return {Loaded::Unchecked{}};
    auto reading = kavrin_io_dwg::read(*dwg, bytes);
    if (!reading) return {Loaded::Failed{reading.error()}};
    return measured(std::move(reading->drawing), profile, reading->remarks,
                    reading->integrity == kavrin_io_dwg::Integrity::NotVerifiable);
  }
  auto drawing = kavrin_io_dxf::read(bytes);
  if (!drawing) return {Loaded::Unparsed{drawing.error().line}};
  return measured(std::move(drawing).value(), profile, 0, false);
}

}  // namespace kavrin_engine
