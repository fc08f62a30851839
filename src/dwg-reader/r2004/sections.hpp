#pragma once
// The container of the 2004 family: the file header at 0x80, the page map and the section map,
// and the sections the drawing description needs, each assembled from its data pages.

#include <cstdint>
#include <string>
#include <string_view>

#include "../reading.hpp"

namespace kavrin_dwg::r2004 {

struct Sections {
  std::string header;   // "AcDb:Header"
  std::string classes;  // "AcDb:Classes"
  std::string handles;  // "AcDb:Handles"
  std::string objects;  // "AcDb:AcDbObjects"
};

// Reads the four sections of `file`; together they may take at most `cap` bytes.
Read<Sections> read_sections(std::string_view file, std::uint64_t cap);

}  // namespace kavrin_dwg::r2004
