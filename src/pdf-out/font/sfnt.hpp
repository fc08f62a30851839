#pragma once
// Writing an sfnt: the table directory with its search fields and checksums, the tables in tag
// order on 4-byte boundaries, and head's checksum adjustment.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrin_pdf_out::font {

using TableBytes = std::pair<std::uint32_t, std::string_view>;  // tag, bytes

std::string write_sfnt(std::uint32_t flavor, std::vector<TableBytes> tables);

}  // namespace kavrin_pdf_out::font
