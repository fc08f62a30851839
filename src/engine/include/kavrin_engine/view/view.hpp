#pragma once
// The view of a flat drawing from which reports draw it: the cut and etch contours of its
// measurement as paths of lines, arcs, circles and curves in mm, and its visible texts.

#include <optional>
#include <string_view>

#include "kavrin_engine/package/package.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_model/contract/run_spec.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin_engine::view {

// {"bbox_mm", "paths", "texts", "unit"}: the contours of process cut or etch in the
// measurement's order, the box around them (null without one), the visible texts off hidden
// layers in mm, and the measured unit (null when none). Numbers that are not finite are null.
kavrin_model::json::Value shown(const kavrin_geom::Drawing& drawing,
                                const kavrin_inspect::Analysis& analysis);

// The most segments a view holds: past it a view would take gigabytes as JSON, and no report can
// draw it.
inline constexpr std::size_t kMaxSegments = 2'000'000;

// The view of one DXF file of a side, read and measured as a run measures it; none when the
// package does not hold the name, the DXF reader refuses the bytes (a DWG file too), or the
// contours to be shown hold more than `max_segments` segments (counted before any JSON is made).
std::optional<kavrin_model::json::Value> view(const kavrin_model::contract::RunSpec& spec,
                                              kavrin_model::contract::Side side,
                                              const package::Package& package,
                                              std::string_view file,
                                              std::size_t max_segments = kMaxSegments);

}  // namespace kavrin_engine::view
