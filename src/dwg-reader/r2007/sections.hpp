#pragma once
// The container of release 2007: the Reed–Solomon coded file header at 0x80, the page map and
// the section map, and the sections the drawing description needs, each assembled from its
// coded and compressed data pages.

#include <cstdint>
#include <string_view>

#include "../r2004/sections.hpp"

namespace kavrin_dwg::r2007 {

// Reads the same four sections as the 2004 container; together they may take at most `cap`
// bytes.
Read<r2004::Sections> read_sections(std::string_view file, std::uint64_t cap);

}  // namespace kavrin_dwg::r2007
