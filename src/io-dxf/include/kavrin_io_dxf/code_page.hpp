#pragma once
// The character sets that drawings name by code page.

#include <optional>
#include <string_view>

namespace kavrin_io_dxf {

// The decoder label of a code page name as $DWGCODEPAGE gives it ("ANSI_1252", "ansi_932",
// "UTF8"), compared without ASCII case; none for a name that names no listed decoder.
std::optional<std::string_view> code_page_label(std::string_view name);

}  // namespace kavrin_io_dxf
