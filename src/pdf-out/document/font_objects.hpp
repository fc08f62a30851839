#pragma once
// A face embedded for the glyphs a document drew with it: a Type 0 font over a CIDFontType2
// with identity encoding and glyph map, its widths, descriptor, subset program and ToUnicode map.

#include <cstdint>
#include <vector>

#include "kavrin_pdf_out/face.hpp"
#include "objects.hpp"

namespace kavrin_pdf_out::objects {

inline constexpr std::uint32_t kFontObjects = 5;  // the objects one embedded face takes
inline constexpr char32_t kUnused = 0xFFFFFFFF;

// Writes the objects `first` to `first` + 4, the Type 0 font first. `text_of[g]` is the
// character glyph g was drawn for, kUnused for glyphs not drawn; `font` is the registration
// number, which the subset tag mixes in so that faces sharing a name get different tags.
void embed_font(Body& body, std::uint32_t first, const Face& face, std::uint32_t font,
                const std::vector<char32_t>& text_of);

}  // namespace kavrin_pdf_out::objects
