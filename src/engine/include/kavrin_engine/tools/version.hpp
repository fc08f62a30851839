#pragma once
// Which format and version the bytes of one file state, and whether this program reads it.

#include <optional>
#include <string_view>

#include "kavrin_model/json/value.hpp"

namespace kavrin_engine::tools {

// The release name of a drawing version code, matched exactly ("AC1015" is "AutoCAD 2000").
std::optional<std::string_view> release(std::string_view code);

// {"format": "dwg" | "dxf" | "pdf" | "step", "code", "release", "read_here" and, for a DXF,
// "encoding"}, or {"format": null}. Keys in byte order; never fails.
kavrin_model::json::Value version(std::string_view bytes);

}  // namespace kavrin_engine::tools
