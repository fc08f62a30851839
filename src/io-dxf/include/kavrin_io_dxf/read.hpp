#pragma once
// The DXF reader: the bytes of one file, text or binary, into a drawing. Pure functions of their
// arguments; the first failure ends a read and no partial drawing is returned.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_io_dxf/fields.hpp"
#include "kavrin_io_dxf/read_error.hpp"
#include "kavrin_io_dxf/tags.hpp"

namespace kavrin_io_dxf {

// Reads the groups, chooses the character set, decodes every value and interprets the result.
// `entities`, when known (a drawing read before), is the number it holds: its entity list is then
// made once at that size, with no blocks to join.
Read<kavrin_geom::Drawing> read(std::string_view bytes, std::size_t entities = 0);

// Builds the drawing from decoded groups (non-empty, ending with code 0 "EOF"); the encoding
// problem, when given, becomes the drawing's first problem.
Read<kavrin_geom::Drawing> interpret(std::span<const tags::Tag> tags,
                                     std::optional<kavrin_geom::Problem> encoding_problem);

// The groups that the DWG reader program answers: already text, numbered 1, 2, ... as lines;
// only the "\U+" escapes are resolved.
Read<kavrin_geom::Drawing> read_groups(
    std::span<const std::pair<std::int32_t, std::string>> groups);

}  // namespace kavrin_io_dxf
