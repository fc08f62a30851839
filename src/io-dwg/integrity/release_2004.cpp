#include <string>

#include "checked.hpp"
#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/expand.hpp"
#include "kavrin_io_dwg/format/file_header_2004.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"
#include "releases.hpp"

namespace kavrin_io_dwg::integrity {
namespace {

using format::expand;
using format::page_checksum;

using format::crc32;
constexpr std::uint64_t kHeaderAt = format::kFileHeaderAt;
constexpr std::size_t kHeaderSize = format::kFileHeaderSize;
constexpr std::string_view kSignature = "AcFssFcAJMB";
constexpr std::size_t kHeaderCrcAt = 0x68;
constexpr std::size_t kPageMapAddressAt = 0x54;
constexpr std::size_t kSectionMapNumberAt = 0x5C;
constexpr std::uint64_t kPagesStart = 0x100;

constexpr std::uint32_t kPageMapType = 0x41630E3B;
constexpr std::uint32_t kSectionMapType = 0x4163003B;
constexpr std::uint32_t kDataPageType = 0x4163043B;
constexpr std::uint32_t kDataPageMask = 0x4164536B;
constexpr std::uint32_t kMaxSystemPage = 0x4000000;
constexpr std::uint32_t kStored = 1;
constexpr std::uint32_t kCompressed = 2;

// The little-endian number at `at` of a header whose size the caller has checked.
template <class T = std::uint32_t>
T number_at(std::string_view bytes, std::size_t at) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<T>(value << 8 | static_cast<unsigned char>(bytes[at + i]));
  return value;
}

void zero_u32_at(std::string& bytes, std::size_t at) { bytes.replace(at, 4, 4, '\0'); }

// The data of the system page of `type` at `address`, expanded when compressed; nothing when
// its header, checksum, sizes or compressed data are wrong.
std::optional<std::string> system_page(std::string_view file, std::uint64_t address,
                                       std::uint32_t type) {
  Cursor cursor(file, address);
  const auto header = cursor.take(20);
  if (!header) return std::nullopt;
  const std::uint32_t size = number_at(*header, 4);
  const std::uint32_t compressed_size = number_at(*header, 8);
  const std::uint32_t compression = number_at(*header, 12);
  if (number_at(*header, 0) != type) return std::nullopt;
  const auto data = cursor.take(compressed_size);
  if (!data) return std::nullopt;
  std::string zeroed(*header);
  zero_u32_at(zeroed, 16);
  if (page_checksum(page_checksum(0, zeroed), *data) != number_at(*header, 16))
    return std::nullopt;
  if (size > kMaxSystemPage) return std::nullopt;
  if (compression == kStored) {
    if (compressed_size != size) return std::nullopt;
    return std::string(*data);
  }
  if (compression == kCompressed) return expand(*data, size);
  return std::nullopt;
}

// A data page: a 32-byte header masked by its address, of the data page type, whose data fits
// the page map's entry and the file, with the data's checksum and the header's own.
bool data_page_intact(std::string_view file, std::uint64_t address, std::uint32_t entry_size) {
  Cursor cursor(file, address);
  const auto masked = cursor.take(32);
  if (!masked) return false;
  const std::uint32_t mask = kDataPageMask ^ static_cast<std::uint32_t>(address);
  std::string header(32, '\0');
  for (std::size_t at = 0; at < header.size(); at += 4) {
    const std::uint32_t word = number_at(*masked, at) ^ mask;
    for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<char>(word >> (8 * i));
  }
  const std::uint32_t size = number_at(header, 8);
  if (number_at(header, 0) != kDataPageType || std::uint64_t{size} + 32 > entry_size) return false;
  const auto data = cursor.take(size);
  if (!data) return false;
  const std::uint32_t data_checksum = page_checksum(0, *data);
  if (data_checksum != number_at(header, 28)) return false;
  const std::uint32_t header_checksum = number_at(header, 24);
  zero_u32_at(header, 24);
  return page_checksum(data_checksum, header) == header_checksum;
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
      if (section_map_found || !system_page(file, address, kSectionMapType)) return false;
      section_map_found = true;
    } else if (!data_page_intact(file, address, *size)) {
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
  zero_u32_at(header, kHeaderCrcAt);
  if (crc32(header) != crc || !page_map_address) return false;
  const auto page_map = system_page(file, *page_map_address, kPageMapType);
  return page_map && pages_intact(file, *page_map, *page_map_address, section_map_number);
}

}  // namespace kavrin_io_dwg::integrity
