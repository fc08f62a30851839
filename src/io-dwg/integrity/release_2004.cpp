#include <string>

#include "checked.hpp"
#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/file_header_2004.hpp"
#include "kavrin_io_dwg/format/pages_2004.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"
#include "releases.hpp"

namespace kavrin_io_dwg::integrity {
namespace {

using format::crc32;
using format::PageFault;
constexpr std::uint64_t kHeaderAt = format::kFileHeaderAt;
constexpr std::size_t kHeaderSize = format::kFileHeaderSize;
constexpr std::string_view kSignature = "AcFssFcAJMB";
constexpr std::size_t kHeaderCrcAt = 0x68;
constexpr std::size_t kPageMapAddressAt = 0x54;
constexpr std::size_t kSectionMapNumberAt = 0x5C;
constexpr std::uint64_t kPagesStart = format::kPagesStart;

// The little-endian number at `at` of a header whose size the caller has checked.
template <class T = std::uint32_t>
T number_at(std::string_view bytes, std::size_t at) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<T>(value << 8 | static_cast<unsigned char>(bytes[at + i]));
  return value;
}

bool system_page_intact(std::string_view file, std::uint64_t address, std::uint32_t type) {
  return format::system_page(file, address, type).fault == PageFault::None;
}

// Walks the page map's entries, checking each page as it is met. Entries with a negative number
// are gaps; the address runs over all entries. The section map must be listed exactly once:
// a second listing would have it read and expanded again.
bool pages_intact(std::string_view file, std::string_view page_map, std::uint64_t page_map_address,
                  std::uint32_t section_map_number) {
  Cursor entries(page_map);
  std::uint64_t address = kPagesStart;
  bool section_map_found = false;
  while (entries.position() < page_map.size()) {
    const auto number = entries.u32();
    const auto size = entries.u32();
    if (!number || !size) return false;
    if (static_cast<std::int32_t>(*number) < 0) {
      if (!entries.take(16)) return false;
    } else if (address == page_map_address) {
      // The page map itself, already checked.
    } else if (*number == section_map_number) {
      if (section_map_found || !system_page_intact(file, address, format::kSectionMapType))
        return false;
      section_map_found = true;
    } else if (format::data_page(file, address, *size).fault != PageFault::None) {
      return false;
    }
    const auto next = checked_add(address, std::uint64_t{*size});
    if (!next) return false;
    address = *next;
  }
  return section_map_found;
}

}  // namespace

bool release_2004(std::string_view file) {
  if (file.size() < kHeaderAt + kHeaderSize) return false;
  std::string header = format::unmasked_file_header(file);
  if (!header.starts_with(kSignature)) return false;
  const std::uint32_t crc = number_at(header, kHeaderCrcAt);
  const auto page_map_address =
      checked_add(number_at<std::uint64_t>(header, kPageMapAddressAt), kPagesStart);
  const std::uint32_t section_map_number = number_at(header, kSectionMapNumberAt);
  header.replace(kHeaderCrcAt, 4, 4, '\0');
  if (crc32(header) != crc || !page_map_address) return false;
  const auto page_map = format::system_page(file, *page_map_address, format::kPageMapType);
  return page_map.fault == PageFault::None &&
         pages_intact(file, page_map.data, *page_map_address, section_map_number);
}

}  // namespace kavrin_io_dwg::integrity
