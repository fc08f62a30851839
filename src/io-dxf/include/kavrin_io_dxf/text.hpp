#pragma once
// Plain text from the formatting codes of DXF texts. Both functions are total.

#include <string>
#include <string_view>

namespace kavrin_io_dxf::text {

// Multi-line text: the in-line format codes (fonts, heights, stacked fractions, breaks, escaped
// characters) resolved, then the result through plain.
std::string mtext(std::string_view content);

// Single-line text: the "%%" control codes resolved (degree, plus-minus and diameter signs, the
// underline, overline and strike-through toggles dropped).
std::string plain(std::string_view content);

}  // namespace kavrin_io_dxf::text
