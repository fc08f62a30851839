/*
 * Reads the locator records near the start of the file and walks the object map that a locator
 * points to. Both check ranges against the file and compare a CRC-16 over the bytes just read. The
 * map is a chain of sections ended by an empty one, and its entries go to the caller's visitor as
 * they are decoded.
 */
#include "kavrin_io_dwg/format/r2000.hpp"

#include "../integrity/checked.hpp"
#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"

namespace kavrin_io_dwg::format {
namespace {

using integrity::checked_add;
using integrity::Cursor;

constexpr std::uint64_t kLocatorCount = 0x15;
constexpr std::uint16_t kMinMapSection = 2;
constexpr std::uint16_t kMaxMapSection = 2040;

// What the locator CRC is XORed with, by the number of locator records.
std::optional<std::uint16_t> locator_crc_mask(std::uint32_t count) {
  switch (count) {
    case 3: return 0xA598;
    case 4: return 0x8101;
    case 5: return 0x3CC4;
    case 6: return 0x8461;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::array<Locator, 3>> r2000_locators(std::string_view file) {
  Cursor cursor(file, kLocatorCount);
  const auto count = cursor.u32();
  if (!count) return std::nullopt;
  const auto mask = locator_crc_mask(*count);
  if (!mask) return std::nullopt;
  std::array<std::optional<Locator>, 3> found;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto number = cursor.u8();
    const auto seeker = cursor.u32();
    const auto size = cursor.u32();
    // The 64-bit sum keeps two large 32-bit values from wrapping past the check.
    if (!number || !seeker || !size || std::uint64_t{*seeker} + *size > file.size())
      return std::nullopt;
    // Records numbered 3 and up are checked but not kept; of duplicates, the first wins.
    if (*number < found.size() && !found[*number]) found[*number] = Locator{*seeker, *size};
  }
  // Taken before the CRC is read, so that the CRC does not cover itself.
  const std::string_view records = cursor.since(0);
  const auto crc = cursor.u16();
  if (!crc || *crc != (crc16(0, records) ^ *mask)) return std::nullopt;
  std::array<Locator, 3> locators;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!found[i]) return std::nullopt;
    locators[i] = *found[i];
  }
  return locators;
}

MapFault walk_object_map(std::string_view file, Locator map, MapVisitor& visitor) {
  // Subtracting after the first test avoids a sum that could overflow.
  if (map.seeker > file.size() || map.size > file.size() - map.seeker) return MapFault::Truncated;
  Cursor cursor(file.substr(0, static_cast<std::size_t>(map.seeker + map.size)), map.seeker);
  for (;;) {
    const std::uint64_t start = cursor.position();
    const auto size = cursor.u16_be();
    if (!size) return MapFault::Truncated;
    if (*size < kMinMapSection || *size > kMaxMapSection) return MapFault::Malformed;
    // The size counts its own two bytes but not the CRC, so an empty section has size 2.
    const std::uint64_t end = start + *size;
    // Entries hold differences, and the running values restart at zero in each section.
    std::uint64_t handle = 0;
    std::int64_t location = 0;
    while (cursor.position() < end) {
      const auto handle_offset = cursor.modular_char();
      const auto location_offset = cursor.signed_modular_char();
      if (!handle_offset || !location_offset) return MapFault::Truncated;
      const auto next_handle = checked_add(handle, *handle_offset);
      const auto next_location = checked_add(location, *location_offset);
      // Locations may step backwards but not below zero; a first handle difference of 0 fails.
      if (!next_handle || *next_handle == 0 || !next_location || *next_location < 0)
        return MapFault::Malformed;
      handle = *next_handle;
      location = *next_location;
      // Entries arrive before their section's CRC is compared, so what the visitor gathers holds
      // only once the walk returns None.
      if (!visitor.entry(handle, static_cast<std::uint64_t>(location))) return MapFault::Malformed;
    }
    // The last pair may run past the section's end, which the loop condition alone does not catch.
    if (cursor.position() != end) return MapFault::Malformed;
    const std::string_view covered = cursor.since(start);
    const auto crc = cursor.u16_be();
    if (!crc) return MapFault::Truncated;
    if (*crc != crc16(kSectionSeed, covered)) return MapFault::BadChecksum;
    // The cursor ends with the record, so a map that ran on would have failed above.
    if (*size == kMinMapSection)
      return cursor.position() == map.seeker + map.size ? MapFault::None : MapFault::Malformed;
  }
}

}  // namespace kavrin_io_dwg::format
