#pragma once
// Subsets of a TrueType face for embedding: the glyphs a document uses, the components of
// its composite glyphs, and nothing else, with the glyph ids kept.

#include <cstdint>
#include <string>
#include <vector>

#include "kavrin_pdf_out/face.hpp"

namespace kavrin_pdf_out::font {

// `used` with glyph 0 and every component of its composite glyphs, at any depth: sorted, unique.
std::vector<std::uint16_t> with_components(const Face& face, std::vector<std::uint16_t> used);

// A TrueType font of `face` in which only the `kept` glyphs (sorted) have outlines. Glyphs past
// the last kept one are cut off; loca, maxp, hhea, hmtx, head (with its checksum adjustment) and
// post are rewritten; layout, variation and character-map tables are left out, since a PDF
// addresses the glyphs by id.
std::string subset(const Face& face, const std::vector<std::uint16_t>& kept);

}  // namespace kavrin_pdf_out::font
