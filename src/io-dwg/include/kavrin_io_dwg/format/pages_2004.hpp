#pragma once
// The pages of the 2004 family as the integrity check and the DWG reader both read them: the
// system pages (page map, section map) and the data pages with their masked headers.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin_io_dwg::format {

inline constexpr std::uint64_t kPagesStart = 0x100;  // the first page's address
inline constexpr std::uint32_t kPageMapType = 0x41630E3B;
inline constexpr std::uint32_t kSectionMapType = 0x4163003B;
inline constexpr std::uint32_t kDataPageType = 0x4163043B;

enum class PageFault { None, Truncated, BadChecksum, BadPage, BadCompression };

// A system page's data, expanded when compressed.
struct SystemPage {
  PageFault fault = PageFault::None;
  std::string data;
};

// The system page of `type` at `address`: its 20-byte header, its checksum and its data.
SystemPage system_page(std::string_view file, std::uint64_t address, std::uint32_t type);

// A data page's header fields and its (still compressed) data.
struct DataPage {
  PageFault fault = PageFault::None;
  std::uint32_t section = 0;  // the number of the section it belongs to
  std::string_view data;
};

// The data page at `address`: a 32-byte header masked by the address, of the data page type,
// whose data fits `entry_size` (its size in the page map) and the file, with the data's
// checksum and the header's own.
DataPage data_page(std::string_view file, std::uint64_t address, std::uint64_t entry_size);

}  // namespace kavrin_io_dwg::format
