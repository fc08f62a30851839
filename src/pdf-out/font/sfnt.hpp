#pragma once
// Writing an sfnt: the table directory with its search fields and checksums, the tables in tag
// order on 4-byte boundaries, and head's checksum adjustment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_pdf_out::font {

struct TableBytes {
  std::uint32_t tag;
  std::string_view bytes;
  std::optional<std::uint32_t> checksum = std::nullopt;  // when known; computed otherwise
};

// With every checksum known the tables are taken as they are, head's adjustment included.
std::string write_sfnt(std::uint32_t flavor, std::vector<TableBytes> tables);

}  // namespace kavrin_pdf_out::font
