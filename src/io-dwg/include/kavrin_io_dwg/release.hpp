#pragma once
// Recognition of a DWG file and its release code, from the first six bytes alone.

#include <array>
#include <string_view>

#include "kavrin_io_dwg/dwg_error.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_io_dwg {

// Release 14, 2000, 2004, 2007, 2010, 2013, 2018.
inline constexpr std::array<std::string_view, 7> kSupportedReleases = {
    "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};

// True when there are at least six bytes, the first three are "AC1", "AC2" or "MC0" and each of
// the next three is a decimal digit or '.'.
bool looks_like_dwg(std::string_view bytes);

// The supported release code (one of kSupportedReleases, equal to the first six bytes), or
// EmptyFile, NotDwg, or UnsupportedRelease with the first six bytes.
kavrin_model::Result<std::string_view, DwgError> version(std::string_view bytes);

}  // namespace kavrin_io_dwg
