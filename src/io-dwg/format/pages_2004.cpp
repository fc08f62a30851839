/*
 * Reads the two kinds of page found at a given address: system pages, which are checked and
 * expanded, and data pages, whose header is unmasked and whose data is returned as stored. Both
 * take the header first, then as many bytes as it declares, and compare checksums before handing
 * anything out. Failures come back as a PageFault with empty data.
 */
#include "kavrin_io_dwg/format/pages_2004.hpp"

#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/expand.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"

namespace kavrin_io_dwg::format {
namespace {

using integrity::Cursor;

constexpr std::uint32_t kDataPageMask = 0x4164536B;
constexpr std::uint32_t kMaxSystemPage = 0x4000000;
constexpr std::uint32_t kStored = 1;
constexpr std::uint32_t kCompressed = 2;

// The little-endian number at `at` of a header whose size the caller has checked.
std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void zero_u32_at(std::string& bytes, std::size_t at) { bytes.replace(at, 4, 4, '\0'); }

}  // namespace

SystemPage system_page(std::string_view file, std::uint64_t address, std::uint32_t type) {
  Cursor cursor(file, address);
  const auto header = cursor.take(20);
  if (!header) return {PageFault::Truncated, {}};
  const std::uint32_t size = u32_at(*header, 4);
  const std::uint32_t compressed_size = u32_at(*header, 8);
  const std::uint32_t compression = u32_at(*header, 12);
  if (u32_at(*header, 0) != type) return {PageFault::BadPage, {}};
  const auto data = cursor.take(compressed_size);
  if (!data) return {PageFault::Truncated, {}};
  // The checksum covers its own header with the checksum field as zero, so the field is cleared in
  // a copy.
  std::string zeroed(*header);
  zero_u32_at(zeroed, 16);
  // Header first, then data seeded with the result; data_page chains them the other way round.
  if (page_checksum(page_checksum(0, zeroed), *data) != u32_at(*header, 16))
    return {PageFault::BadChecksum, {}};
  // The size comes from the file, so it is limited before expand may build output of that length.
  if (size > kMaxSystemPage) return {PageFault::BadPage, {}};
  if (compression == kStored) {
    if (compressed_size != size) return {PageFault::BadPage, {}};
    return {PageFault::None, std::string(*data)};
  }
  if (compression != kCompressed) return {PageFault::BadPage, {}};
  auto expanded = expand(*data, size);
  if (!expanded) return {PageFault::BadCompression, {}};
  return {PageFault::None, std::move(*expanded)};
}

DataPage data_page(std::string_view file, std::uint64_t address, std::uint64_t entry_size) {
  Cursor cursor(file, address);
  const auto masked = cursor.take(32);
  if (!masked) return {PageFault::Truncated, 0, {}};
  // The mask depends on the page's address, so the same header reads differently elsewhere; only
  // the low 32 bits of the address count.
  const std::uint32_t mask = kDataPageMask ^ static_cast<std::uint32_t>(address);
  std::string header(32, '\0');
  for (std::size_t at = 0; at < header.size(); at += 4) {
    const std::uint32_t word = u32_at(*masked, at) ^ mask;
    for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<char>(word >> (8 * i));
  }
  const std::uint32_t size = u32_at(header, 8);
  // Added in 64 bits, since a size near 2^32 would wrap and pass. The 32 is the header, which the
  // entry size has to cover too.
  if (u32_at(header, 0) != kDataPageType || std::uint64_t{size} + 32 > entry_size)
    return {PageFault::BadPage, 0, {}};
  const auto data = cursor.take(size);
  if (!data) return {PageFault::Truncated, 0, {}};
  const std::uint32_t data_checksum = page_checksum(0, *data);
  if (data_checksum != u32_at(header, 28)) return {PageFault::BadChecksum, 0, {}};
  const std::uint32_t header_checksum = u32_at(header, 24);
  // Must come after the stored value is read and before the header is summed.
  zero_u32_at(header, 24);
  if (page_checksum(data_checksum, header) != header_checksum)
    return {PageFault::BadChecksum, 0, {}};
  return {PageFault::None, u32_at(header, 4), *data};
}

}  // namespace kavrin_io_dwg::format
