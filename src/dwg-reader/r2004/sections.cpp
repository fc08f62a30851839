/*
 * Reads the container of a 2004-family drawing and returns four named sections as strings of
 * bytes. read_sections checks the file header, follows its address to the page map, finds the
 * section map through it, and hands the descriptions to named_sections. That helper calls assemble
 * for each wanted section, which looks its pages up by number, expands them where needed and
 * copies them to their offsets. Each stage needs the result of the one before, so the first
 * failure ends the reading. The byte budget `cap` is shared by reference and shrinks from section
 * to section.
 */
#include "sections.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kavrin_io_dwg/format/checksums.hpp"
#include "kavrin_io_dwg/format/expand.hpp"
#include "kavrin_io_dwg/format/file_header_2004.hpp"
#include "kavrin_io_dwg/format/pages_2004.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"

namespace kavrin_dwg::r2004 {
namespace {

namespace format = kavrin_io_dwg::format;
using format::PageFault;
using kavrin_io_dwg::integrity::Cursor;

constexpr std::string_view kSignature = "AcFssFcAJMB";
constexpr std::size_t kHeaderCrcAt = 0x68;
constexpr std::size_t kPageMapAddressAt = 0x54;
constexpr std::size_t kSectionMapNumberAt = 0x5C;
constexpr std::size_t kSecurityFlagsAt = 0x18;  // in the plain header before 0x80
constexpr std::uint32_t kDataEncrypted = 1;
constexpr std::uint32_t kCompressed = 2;
constexpr std::uint32_t kMaxPageSize = 0x100000;  // real files use 0x7400
constexpr std::size_t kDescriptionSize = 32 + 64;
constexpr std::size_t kPageEntrySize = 16;

// Works from the last byte down, so the byte at `at` ends up lowest: 34 12 00 00 gives 0x1234.
// Nothing is bounds-checked here; the caller must know that at + sizeof(T) lies within `bytes`.
template <class T = std::uint32_t>
T number_at(std::string_view bytes, std::size_t at) {
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<T>(value << 8 | static_cast<unsigned char>(bytes[at + i]));
  return value;
}

// None would also fall to BadPage, so callers test for it before they ask for the kind.
FailureKind kind_of(PageFault fault) {
  switch (fault) {
    case PageFault::Truncated: return FailureKind::Truncated;
    case PageFault::BadChecksum: return FailureKind::BadChecksum;
    case PageFault::BadCompression: return FailureKind::BadCompression;
    default: return FailureKind::BadPage;
  }
}

struct Place {
  std::uint64_t address;
  std::uint32_t size;
};

// The page map: each page's number to its address; the addresses run on over every entry, the
// gaps (negative numbers) included.
Read<std::unordered_map<std::uint32_t, Place>> page_map(std::string_view entries) {
  std::unordered_map<std::uint32_t, Place> pages;
  Cursor in(entries);
  std::uint64_t address = format::kPagesStart;
  while (in.position() < entries.size()) {
    const auto number = in.u32();
    const auto size = in.u32();
    if (!number || !size) return failure(FailureKind::Truncated, "the page map");
    // A gap's entry is 16 bytes longer than a page's; without skipping them the next entry would
    // be read from the wrong place. Its size still counts below: a page of 0x100 followed by a gap
    // of 0x40 puts the next page 0x140 after the first.
    if (static_cast<std::int32_t>(*number) < 0) {
      if (!in.take(16)) return failure(FailureKind::Truncated, "the page map");
    } else if (!pages.emplace(*number, Place{address, *size}).second) {
      return failure(FailureKind::BadPage, "a page listed twice in the page map");
    }
    if (__builtin_add_overflow(address, std::uint64_t{*size}, &address))
      return failure(FailureKind::BadPage, "the page map's addresses wrap");
  }
  return pages;
}

struct PageEntry {
  std::uint32_t number;
  std::uint64_t start;  // in the section
};

struct Description {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t max_page_size = 0;
  bool compressed = false;
  std::uint32_t encrypted = 0;
  std::uint32_t number = 0;
  std::vector<PageEntry> pages;
};

Read<std::vector<Description>> section_map(std::string_view map) {
  Cursor in(map);
  const auto count = in.u32();
  if (!count || !in.take(16)) return failure(FailureKind::Truncated, "the section map");
  // A description takes at least 96 bytes, so a map of 960 bytes can hold 10 at most. This bounds
  // the loop before the count is relied on.
  if (*count > map.size() / kDescriptionSize) return failure(FailureKind::BadSection, "the section map");
  std::vector<Description> out;
  // Kept across all descriptions, so a page can belong to one section only, and to that one only
  // once.
  std::unordered_set<std::uint32_t> numbers;
  for (std::uint32_t i = 0; i < *count; ++i) {
    Description d;
    const auto size = in.u64();
    const auto page_count = in.u32();
    const auto max_page_size = in.u32();
    in.u32();
    const auto compressed = in.u32();
    const auto number = in.u32();
    const auto encrypted = in.u32();
    const auto name = in.take(64);
    if (!size || !page_count || !max_page_size || !compressed || !number || !encrypted || !name)
      return failure(FailureKind::Truncated, "the section map");
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from wrapping
    // past the check.
    if (*page_count > (map.size() - in.position()) / kPageEntrySize)
      return failure(FailureKind::Truncated, "more pages than the section map holds");
    // A name that fills all 64 bytes has no NUL; find then gives npos and min falls back to the
    // full length.
    d.name = std::string(name->substr(0, std::min(name->find('\0'), name->size())));
    d.size = *size;
    d.max_page_size = *max_page_size;
    d.compressed = *compressed == kCompressed;
    d.encrypted = *encrypted;
    d.number = *number;
    for (std::uint32_t p = 0; p < *page_count; ++p) {
      const auto page = in.u32();
      in.u32();  // its compressed size, which the page's own header gives again
      const auto start = in.u64();
      if (!page || !start) return failure(FailureKind::Truncated, "the section map");
      if (!numbers.insert(*page).second)
        return failure(FailureKind::BadPage, "a page named twice in the section map");
      d.pages.push_back({*page, *start});
    }
    out.push_back(std::move(d));
  }
  return out;
}

// A section's pages, expanded and placed at their offsets.
Read<std::string> assemble(std::string_view file, const Description& d,
                           const std::unordered_map<std::uint32_t, Place>& pages,
                           std::uint64_t& cap) {
  if (d.encrypted != 0) return failure(FailureKind::Encrypted, "the section " + d.name);
  // The limit on max_page_size keeps the product within 64 bits, and the product bounds the
  // allocation below. Three pages of at most 0x40 bytes can carry 0xC0, so a stated size of 0xC1
  // is refused.
  if (d.max_page_size == 0 || d.max_page_size > kMaxPageSize ||
      d.size > std::uint64_t{d.max_page_size} * d.pages.size())
    return failure(FailureKind::BadSection, "the size of the section " + d.name);
  // The budget is charged before the memory is taken, and comparing first keeps the subtraction
  // from wrapping.
  if (d.size > cap) return failure(FailureKind::TooLarge, "the sections outgrow the file");
  cap -= d.size;
  // Filled with zeros, so a stretch that no page covers reads as zeros.
  std::string out(static_cast<std::size_t>(d.size), '\0');
  std::vector<std::pair<std::uint64_t, std::uint64_t>> placed;
  for (const PageEntry& entry : d.pages) {
    const auto found = pages.find(entry.number);
    if (found == pages.end()) return failure(FailureKind::BadPage, "a page the page map lacks");
    if (entry.start >= d.size) return failure(FailureKind::BadPage, "a page past its section");
    const auto page = format::data_page(file, found->second.address, found->second.size);
    if (page.fault != PageFault::None)
      return failure(kind_of(page.fault), "a data page of the section " + d.name);
    if (page.section != d.number) return failure(FailureKind::BadPage, "a page of another section");
    std::string expanded;
    std::string_view data = page.data;
    if (d.compressed) {
      auto e = format::expand(page.data, d.max_page_size);
      if (!e) return failure(FailureKind::BadCompression, "a data page of the section " + d.name);
      expanded = std::move(*e);
      data = expanded;
    } else if (data.size() > d.max_page_size) {
      return failure(FailureKind::BadPage, "a page larger than its section's pages");
    }
    // The last page may expand past the section's end and is cut there: in a section of 0x90
    // bytes, a page at 0x80 that expands to 0x40 gives only 0x10. The check of entry.start above
    // keeps the difference from wrapping.
    const std::uint64_t length = std::min<std::uint64_t>(data.size(), d.size - entry.start);
    std::copy_n(data.data(), length, out.data() + entry.start);
    placed.emplace_back(entry.start, entry.start + length);
  }
  // Can wait until after the copying, because each copy stays inside `out` and an overlap discards
  // the whole result.
  if (overlap(placed))
    return failure(FailureKind::BadPage, "two pages overlap in the section " + d.name);
  return out;
}

}  // namespace

Read<Sections> read_sections(std::string_view file, std::uint64_t cap) {
  if (file.size() < format::kFileHeaderAt + format::kFileHeaderSize)
    return failure(FailureKind::Truncated, "the file header ends too early");
  if (number_at(file, kSecurityFlagsAt) & kDataEncrypted)
    return failure(FailureKind::Encrypted, "the drawing's data is encrypted");
  std::string header = format::unmasked_file_header(file);
  if (!header.starts_with(kSignature)) return failure(FailureKind::BadSection, "the file header");
  const std::uint32_t crc = number_at(header, kHeaderCrcAt);
  // The checksum is computed with its own field zeroed, so the stored value has to be read out
  // first.
  header.replace(kHeaderCrcAt, 4, 4, '\0');
  if (format::crc32(header) != crc) return failure(FailureKind::BadChecksum, "the file header");
  std::uint64_t map_address = 0;
  // The header counts this address from kPagesStart, not from the start of the file.
  if (__builtin_add_overflow(number_at<std::uint64_t>(header, kPageMapAddressAt),
                             format::kPagesStart, &map_address))
    return failure(FailureKind::Truncated, "the page map's address");
  auto map_page = format::system_page(file, map_address, format::kPageMapType);
  if (map_page.fault != PageFault::None) return failure(kind_of(map_page.fault), "the page map");
  KAVRIN_TRY_ASSIGN(pages, page_map(map_page.data));
  const auto section_map_place = pages.find(number_at(header, kSectionMapNumberAt));
  if (section_map_place == pages.end()) return failure(FailureKind::BadPage, "no section map");
  auto map = format::system_page(file, section_map_place->second.address, format::kSectionMapType);
  if (map.fault != PageFault::None) return failure(kind_of(map.fault), "the section map");
  KAVRIN_TRY_ASSIGN(descriptions, section_map(map.data));

  // Capturing `cap` by reference makes the four calls draw on one budget; a copy would give each
  // section the full amount.
  return named_sections(descriptions, [&](const Description& d) {
    return assemble(file, d, pages, cap);
  });
}

}  // namespace kavrin_dwg::r2004
