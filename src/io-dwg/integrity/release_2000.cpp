#include <array>
#include <vector>

#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/r2000.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"
#include "releases.hpp"

namespace kavrin_io_dwg::integrity {
namespace {

using format::crc16;
using format::kSectionSeed;
using format::Locator;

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

// Every object that the map names is intact, and it names at least one.
class CheckObjects final : public format::MapVisitor {
 public:
  explicit CheckObjects(std::string_view file) : objects(file) {}
  bool entry(std::uint64_t, std::uint64_t location) override {
    listed = true;
    return objects.intact(location);
  }
  ObjectChecker objects;
  bool listed = false;
};

bool object_map_intact(std::string_view file, Locator map) {
  CheckObjects check(file);
  return format::walk_object_map(file, map, check) == format::MapFault::None && check.listed;
}

}  // namespace

bool release_2000(std::string_view file) {
  if (file.size() <= 24) return false;
  const auto locators = format::r2000_locators(file);
  return locators && sized_section_intact(file, (*locators)[0].seeker) &&
         sized_section_intact(file, (*locators)[1].seeker) &&
         object_map_intact(file, (*locators)[2]);
}

}  // namespace kavrin_io_dwg::integrity
