#pragma once
// The sections of a drawing that are read whole: header, layer table and block definitions.

#include <span>

#include "../entities/reader.hpp"
#include "kavrin_geom/drawing.hpp"
#include "kavrin_io_dxf/fields.hpp"

namespace kavrin_io_dxf {

// The release text and the drawing units.
kavrin_model::Status<ReadError> read_header(std::span<const tags::Tag> section,
                                            kavrin_geom::Drawing& drawing);

// The layers and which of them are frozen or switched off.
kavrin_model::Status<ReadError> read_tables(std::span<const tags::Tag> section,
                                            kavrin_geom::Drawing& drawing);

// The block definitions, into the reader's map; their records are views into the section.
kavrin_model::Status<ReadError> read_blocks(std::span<const tags::Tag> section, Reader& reader);

}  // namespace kavrin_io_dxf
