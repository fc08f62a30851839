#pragma once
// The frame of an R13 to 2000 file as the integrity check and the DWG reader both read it: the
// section locators after the file's first bytes, and the object map with its handle and
// location pairs.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kavrin_io_dwg::format {

inline constexpr std::uint16_t kSectionSeed = 0xC0C1;  // the CRC-16 seed of every section

struct Locator {
  std::uint64_t seeker = 0;
  std::uint64_t size = 0;
};

// Records 0 (header variables), 1 (classes) and 2 (object map), the first of each number, when
// the count at 0x15 is one of 3 to 6, every record lies in the file and the locators' CRC,
// masked by the count, holds.
std::optional<std::array<Locator, 3>> r2000_locators(std::string_view file);

enum class MapFault { None, Truncated, BadChecksum, Malformed };

// Receives the map's entries in order; returning false stops the walk as Malformed.
class MapVisitor {
 public:
  virtual ~MapVisitor() = default;
  virtual bool entry(std::uint64_t handle, std::uint64_t location) = 0;
};

// Walks the object map of `map`: sections of at most 2040 bytes, each a big-endian size, pairs
// of a handle offset (modular char) and a location offset (signed modular char) that start from
// 0 again in every section, and a big-endian CRC; the section of size 2 ends it, exactly at the
// end of the record. Handles are positive and locations not negative; nothing wraps.
MapFault walk_object_map(std::string_view file, Locator map, MapVisitor& visitor);

}  // namespace kavrin_io_dwg::format
