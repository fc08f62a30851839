#pragma once
// What a ZIP archive's end records declare, read before its central directory is parsed.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavrin_zip {

// The number of entries the end record (or the ZIP64 end record) declares, when it names a
// central directory that lies within the bytes and can hold that many headers. The headers
// themselves are not read, so a caller can refuse a count before paying for it.
std::optional<std::uint64_t> declared_entries(std::string_view bytes);

}  // namespace kavrin_zip
