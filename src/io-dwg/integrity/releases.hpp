#pragma once
// The checks of the two checked release families; true when every structure and checksum holds.

#include <string_view>

namespace kavrin_io_dwg::integrity {

// R13, R14 and 2000: section locators, CRC-16 sections, object map and objects.
bool release_2000(std::string_view file);

// 2004, 2010, 2013, 2018: masked file header, system pages, data pages.
bool release_2004(std::string_view file);

}  // namespace kavrin_io_dwg::integrity
