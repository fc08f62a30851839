#pragma once
// The file forms of a mark-up sheet: SVG for browsers and viewers (one user unit per millimetre,
// y pointing down) and ASCII DXF of release 12 for CAD programs, with the two text escapings.

#include <optional>
#include <string>
#include <string_view>

#include "kavrin_report/markup/sheet.hpp"

namespace kavrin_report::markup {

// The SVG and DXF mark-up of one position: its sheet, written; "size" is unavailable when a
// number of the file would not be finite.
model::ReportResult<std::string> svg(const model::Input& input, const model::Report& report,
                                     std::string_view position);
model::ReportResult<std::string> dxf(const model::Input& input, const model::Report& report,
                                     std::string_view position);

// The SVG document of `sheet`; none when a size or a coordinate to be written is not finite
// (coordinates near the limits of a double overflow when scaled or carried).
std::optional<std::string> svg_document(const Sheet& sheet);

// The DXF text of `sheet`; none as for svg_document.
std::optional<std::string> dxf_document(const Sheet& sheet);

// A text for SVG element content or an attribute value: " & < > as entities, controls below
// U+0020 as a space, and U+FFFE, U+FFFF and bytes that are not UTF-8, which XML forbids, as
// U+FFFD; everything else unchanged.
std::string xml(std::string_view text);

// A note as the value of a DXF text entity, all ASCII: controls below U+0020 as a space, U+0020
// to U+007F unchanged, every other character as "\U+XXXX" per UTF-16 code unit (bytes that are
// not UTF-8 as "\U+FFFD").
std::string dxf_text(std::string_view text);

}  // namespace kavrin_report::markup
