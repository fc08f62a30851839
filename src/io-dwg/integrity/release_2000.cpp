#include <array>
#include <vector>

#include "checked.hpp"
#include "checksums.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"
#include "releases.hpp"

namespace kavrin_io_dwg::integrity {
namespace {

constexpr std::uint64_t kLocatorCount = 0x15;
constexpr std::uint16_t kSectionSeed = 0xC0C1;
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

struct Locator {
  std::uint64_t seeker = 0;
  std::uint64_t size = 0;
};

// Records 0 (header variables), 1 (classes) and 2 (object map), the first of each number.
std::optional<std::array<Locator, 3>> read_locators(std::string_view file) {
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
    if (!number || !seeker || !size || std::uint64_t{*seeker} + *size > file.size())
      return std::nullopt;
    if (*number < found.size() && !found[*number]) found[*number] = Locator{*seeker, *size};
  }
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

// A 16-byte sentinel, a 32-bit size, the data, and the CRC of the size and the data.
bool sized_section_intact(std::string_view file, std::uint64_t seeker) {
  Cursor cursor(file, seeker);
  if (!cursor.take(16)) return false;
  const std::uint64_t start = cursor.position();
  const auto size = cursor.u32();
  if (!size || !cursor.take(*size)) return false;
  const std::string_view covered = cursor.since(start);
  const auto crc = cursor.u16();
  return crc && *crc == crc16(kSectionSeed, covered);
}

// The objects named by the map, each checked once however often it is named. Distinct objects
// of a real file do not overlap, so together they cover at most the file; a map whose objects
// would cover more is refused, which keeps the work linear in the file's size.
class ObjectChecker {
 public:
  explicit ObjectChecker(std::string_view file)
      : file_(file), checked_(file.size()), budget_(file.size()) {}

  bool intact(std::uint64_t offset) {
    if (offset >= file_.size()) return false;
    const auto index = static_cast<std::size_t>(offset);
    if (checked_[index]) return true;
    checked_[index] = true;
    Cursor cursor(file_, offset);
    const auto size = cursor.modular_short();
    if (!size) return false;
    const std::uint64_t extent = cursor.position() - offset + *size + 2;
    if (extent > budget_) return false;
    budget_ -= extent;
    if (!cursor.take(*size)) return false;
    const std::string_view covered = cursor.since(offset);
    const auto crc = cursor.u16();
    return crc && *crc == crc16(kSectionSeed, covered);
  }

 private:
  std::string_view file_;
  std::vector<bool> checked_;
  std::uint64_t budget_;
};

// Sections of (handle, location) offset pairs, each with a big-endian size and CRC, until one
// of size 2, which must end exactly at the end of the map's record.
bool object_map_intact(std::string_view file, Locator map) {
  Cursor cursor(file.substr(0, static_cast<std::size_t>(map.seeker + map.size)), map.seeker);
  ObjectChecker objects(file);
  bool listed = false;
  for (;;) {
    const std::uint64_t start = cursor.position();
    const auto size = cursor.u16_be();
    if (!size || *size < kMinMapSection || *size > kMaxMapSection) return false;
    const std::uint64_t end = start + *size;
    std::uint64_t handle = 0;
    std::int64_t location = 0;
    while (cursor.position() < end) {
      const auto handle_offset = cursor.modular_char();
      const auto location_offset = cursor.signed_modular_char();
      if (!handle_offset || !location_offset) return false;
      const auto next_handle = checked_add(handle, *handle_offset);
      const auto next_location = checked_add(location, *location_offset);
      if (!next_handle || *next_handle == 0 || !next_location || *next_location < 0) return false;
      handle = *next_handle;
      location = *next_location;
      if (!objects.intact(static_cast<std::uint64_t>(location))) return false;
      listed = true;
    }
    if (cursor.position() != end) return false;
    const std::string_view covered = cursor.since(start);
    const auto crc = cursor.u16_be();
    if (!crc || *crc != crc16(kSectionSeed, covered)) return false;
    // The cursor ends with the record, so a map that ran on would have failed above.
    if (*size == kMinMapSection) return listed && cursor.position() == map.seeker + map.size;
  }
}

}  // namespace

bool release_2000(std::string_view file) {
  if (file.size() <= 24) return false;
  const auto locators = read_locators(file);
  return locators && sized_section_intact(file, (*locators)[0].seeker) &&
         sized_section_intact(file, (*locators)[1].seeker) &&
         object_map_intact(file, (*locators)[2]);
}

}  // namespace kavrin_io_dwg::integrity
