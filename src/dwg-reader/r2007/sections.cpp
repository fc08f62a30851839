/*
 * Reads the container of a 2007 drawing, whose header, maps and coded section pages are protected
 * by Reed-Solomon codes, and returns the same four sections as the 2004 reader. file_header
 * decodes the header and gives the sizes and places of both maps; system_page decodes and expands
 * each map, the page map first because it locates the section map. named_sections then has
 * assemble build each wanted section from its pages. Sizes taken from the file are checked against
 * the file, the page or the budget before memory or offsets depend on them.
 */
#include "sections.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kavrin_io_dwg/format/expand_2007.hpp"
#include "kavrin_io_dwg/format/reed_solomon.hpp"
#include "kavrin_io_dwg/integrity/cursor.hpp"
#include "kavrin_text/encoding.hpp"

namespace kavrin_dwg::r2007 {
namespace {

namespace format = kavrin_io_dwg::format;
using kavrin_io_dwg::integrity::Cursor;

constexpr std::uint64_t kHeaderAt = 0x80;
constexpr std::uint64_t kHeaderCoded = 0x3D8;
constexpr std::size_t kHeaderBlocks = 3;
constexpr std::size_t kHeaderSize = 0x110;  // expanded
constexpr std::uint64_t kPagesStart = 0x480;
constexpr std::uint64_t kMaxPageSize = 0x100000;  // real files use at most 0xF800
constexpr std::uint64_t kMaxFactor = 64;          // real files repeat system data 4 or 6 times
constexpr std::uint64_t kStored = 1, kCoded = 4;  // the encodings of a section's pages

// Little-endian and without a bounds check; callers make sure that eight bytes follow `at`.
std::uint64_t u64_at(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 8; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The fields of the expanded file header the reading uses.
struct Header {
  std::uint64_t page_map_offset, page_map_compressed, page_map_size, page_map_factor;
  std::uint64_t section_map_id, section_map_compressed, section_map_size, section_map_factor;
};

Read<Header> file_header(std::string_view file) {
  // The coded header ends at 0x80 + 0x3D8 = 0x458, so this length also covers the substr below.
  if (file.size() < kPagesStart) return failure(FailureKind::Truncated, "the file header ends too early");
  auto coded = format::rs_decode(file.substr(kHeaderAt, kHeaderCoded), kHeaderBlocks, format::kSystemCode);
  if (!coded) return failure(FailureKind::BadChecksum, "the file header's code");
  // A CRC, a key and the CRC of the data (8 bytes each), the data's size (negative: stored as
  // it is), a second size, then the data.
  Cursor in(*coded, 24);
  const auto size = in.u32();
  in.u32();
  const auto signed_size = static_cast<std::int32_t>(*size);
  // Widening to 64 bits before negating keeps even the lowest 32-bit value right: -0x110 gives
  // 0x110, and -0x80000000 gives 0x80000000.
  const std::uint64_t length = signed_size < 0 ? 0ull - static_cast<std::int64_t>(signed_size)
                                               : static_cast<std::uint64_t>(signed_size);
  const auto data = in.take(length);
  if (!data) return failure(FailureKind::BadSection, "the file header's size");
  std::optional<std::string> header;
  if (signed_size < 0) header = std::string(*data);
  else header = format::expand_2007(*data, kHeaderSize);
  // The last field read below ends at 0xD8 + 8 = 0xE0, so a header of this size covers every
  // u64_at call.
  if (!header || header->size() < kHeaderSize)
    return failure(FailureKind::BadCompression, "the file header");
  const auto at = [&](std::size_t offset) { return u64_at(*header, offset); };
  // The values fill Header by position, in the order of its declaration and not of their offsets.
  // As all are 64-bit numbers, a swapped pair would still compile.
  return Header{at(0x38), at(0x50), at(0x58), at(0x18),
                at(0xC0), at(0xB0), at(0xC8), at(0xD8)};
}

// A system page: its compressed data aligned to 8 bytes and repeated `factor` times, coded in
// codewords of 239 data bytes; then expanded to `size`. `room` is the page's size in the file.
Read<std::string> system_page(std::string_view file, std::uint64_t at, std::uint64_t room,
                              std::uint64_t compressed, std::uint64_t size, std::uint64_t factor,
                              std::uint64_t cap, const char* what) {
  const std::string name(what);
  if (size > cap) return failure(FailureKind::TooLarge, "the " + name + " outgrows the file");
  // These limits come before the arithmetic below, so that neither the aligned size times the
  // factor nor the block count times 255 can wrap.
  if (factor == 0 || factor > kMaxFactor || compressed > kMaxPageSize || size > kMaxPageSize * 16)
    return failure(FailureKind::BadSection, "the sizes of the " + name);
  // Rounds up to whole codewords: 100 compressed bytes align to 104, four copies make 416, and
  // these need 2 codewords, or 510 bytes in the file.
  const std::uint64_t blocks = (((compressed + 7) & ~7ull) * factor + 238) / 239;
  if (blocks * 255 > room) return failure(FailureKind::BadPage, "the code of the " + name + " does not fit its page");
  // Testing `at` first keeps the subtraction from wrapping.
  if (at > file.size() || file.size() - at < blocks * 255)
    return failure(FailureKind::Truncated, "the " + name + " ends past the file");
  // The decoded data holds every repetition; only the first `compressed` bytes, one copy, are used
  // below.
  const auto data = format::rs_decode(file.substr(at, blocks * 255), blocks, format::kSystemCode);
  if (!data) return failure(FailureKind::BadChecksum, "the code of the " + name);
  // Data that does not compress is stored as it is, at its own size.
  auto expanded = compressed != size
                      ? format::expand_2007(std::string_view(*data).substr(0, compressed), size)
                      : std::optional<std::string>(data->substr(0, size));
  if (!expanded) return failure(FailureKind::BadCompression, "the " + name);
  return std::move(*expanded);
}

struct Place {
  std::uint64_t address, size;
};

// The page map: pairs of size and number; the addresses run on from 0x480 over every entry,
// the gaps (negative numbers) included.
Read<std::unordered_map<std::int64_t, Place>> page_map(std::string_view map) {
  std::unordered_map<std::int64_t, Place> pages;
  std::uint64_t address = kPagesStart;
  // Fewer than 16 bytes left at the end are ignored. Entries of 0x400 for page 1, 0x200 for a gap
  // and 0x400 for page 2 put page 1 at 0x480 and page 2 at 0xA80.
  for (std::size_t at = 0; at + 16 <= map.size(); at += 16) {
    const std::uint64_t size = u64_at(map, at);
    const auto number = static_cast<std::int64_t>(u64_at(map, at + 8));
    if (number >= 0 && !pages.emplace(number, Place{address, size}).second)
      return failure(FailureKind::BadPage, "a page listed twice in the page map");
    if (__builtin_add_overflow(address, size, &address))
      return failure(FailureKind::BadPage, "the page map's addresses wrap");
  }
  return pages;
}

struct PageEntry {
  std::uint64_t start, number, size, compressed;
};

struct Description {
  std::string name;
  std::uint64_t size = 0, encrypted = 0, encoding = 0;
  std::vector<PageEntry> pages;
};

Read<std::vector<Description>> section_map(std::string_view map) {
  std::vector<Description> out;
  std::unordered_set<std::uint64_t> numbers;
  Cursor in(map);
  // The fixed part of a description is eight numbers of 8 bytes, so this test is what allows the
  // reads below to be dereferenced unchecked. A shorter rest ends the map.
  while (map.size() - in.position() >= 64) {
    Description d;
    d.size = *in.u64();
    in.u64();  // the nominal page size
    d.encrypted = *in.u64();
    in.u64();  // a hash of the name
    const std::uint64_t name_size = *in.u64();
    in.u64();
    d.encoding = *in.u64();
    const std::uint64_t page_count = *in.u64();
    const auto name = in.take(name_size);
    // UTF-16 has two bytes to a unit, so an odd length cannot be a whole name.
    if (!name || name_size % 2 != 0) return failure(FailureKind::Truncated, "a section's name");
    // An entry is seven numbers of 8 bytes. The check comes after the name is taken, so it counts
    // only what is left for the entries, and it makes their unchecked reads valid.
    if (page_count > (map.size() - in.position()) / 56)
      return failure(FailureKind::Truncated, "more pages than the section map holds");
    std::string utf8 = kavrin_text::decode_without_bom(kavrin_text::Encoding::Utf16Le, *name);
    d.name = utf8.substr(0, utf8.find('\0'));
    for (std::uint64_t p = 0; p < page_count; ++p) {
      PageEntry e;
      e.start = *in.u64();
      in.u64();  // a size the page map gives again
      e.number = *in.u64();
      e.size = *in.u64();
      e.compressed = *in.u64();
      in.u64();  // checksum
      in.u64();  // CRC
      // The set spans all sections, so two of them cannot share a page either.
      if (!numbers.insert(e.number).second)
        return failure(FailureKind::BadPage, "a page named twice in the section map");
      d.pages.push_back(e);
    }
    out.push_back(std::move(d));
  }
  return out;
}

// A section's pages, decoded, expanded and placed at their offsets.
Read<std::string> assemble(std::string_view file, const Description& d,
                           const std::unordered_map<std::int64_t, Place>& pages, std::uint64_t& cap) {
  if (d.encrypted != 0) return failure(FailureKind::Encrypted, "the section " + d.name);
  if (d.encoding != kStored && d.encoding != kCoded)
    return failure(FailureKind::BadSection, "the encoding of the section " + d.name);
  // Pages may expand beyond the section's nominal page size; their own sizes must cover it.
  std::uint64_t covered = 0;
  // Capping each term keeps one huge stated size from wrapping the sum or justifying a large
  // allocation; a page above the cap is refused in the loop below.
  for (const PageEntry& e : d.pages) covered += std::min(e.size, kMaxPageSize);
  if (d.size > covered) return failure(FailureKind::BadSection, "the size of the section " + d.name);
  if (d.size > cap) return failure(FailureKind::TooLarge, "the sections outgrow the file");
  // `cap` belongs to the caller, so what this section takes is gone for the sections after it.
  cap -= d.size;
  std::string out(static_cast<std::size_t>(d.size), '\0');
  std::vector<std::pair<std::uint64_t, std::uint64_t>> placed;
  for (const PageEntry& e : d.pages) {
    // A number above the signed range turns negative here and is never found, as the page map
    // keeps no negative numbers.
    const auto found = pages.find(static_cast<std::int64_t>(e.number));
    if (found == pages.end()) return failure(FailureKind::BadPage, "a page the page map lacks");
    const Place place = found->second;
    // The order matters: once start is known to be below the section's size, the difference cannot
    // wrap. A page must fit whole; it is not cut at the section's end.
    if (e.start >= d.size || e.size > d.size - e.start || e.size > kMaxPageSize)
      return failure(FailureKind::BadPage, "a page past its section");
    if (e.compressed > place.size) return failure(FailureKind::BadPage, "a page larger than its place");
    if (place.address > file.size() || file.size() - place.address < std::min(place.size, e.compressed))
      return failure(FailureKind::Truncated, "a data page of the section " + d.name);
    // This view runs on to the end of the file, so the steps below take only the lengths they have
    // checked.
    std::string_view data = file.substr(place.address);
    std::string decoded;
    if (d.encoding == kCoded) {
      // Codewords here carry 251 data bytes, not the 239 of system pages, and the data is not
      // repeated. 500 compressed bytes align to 504 and need 3 codewords, 765 bytes, though 2
      // would hold 502.
      const std::uint64_t blocks = (((e.compressed + 7) & ~7ull) + 250) / 251;
      if (blocks * 255 > place.size)
        return failure(FailureKind::BadPage, "the code of a page does not fit the page");
      if (file.size() - place.address < blocks * 255)
        return failure(FailureKind::Truncated, "a data page of the section " + d.name);
      auto coded = format::rs_decode(data, blocks, format::kDataCode);
      if (!coded) return failure(FailureKind::BadChecksum, "a data page of the section " + d.name);
      decoded = std::move(*coded);
      data = decoded;
    }
    std::string expanded;
    // Equal sizes mark a page stored without compression, whose bytes are then copied as they are.
    if (e.compressed != e.size) {
      auto x = format::expand_2007(data.substr(0, e.compressed), e.size);
      if (!x) return failure(FailureKind::BadCompression, "a data page of the section " + d.name);
      expanded = std::move(*x);
      data = expanded;
    }
    // Covers both paths, so the copy below cannot read past the data, whether it was expanded or
    // only stored.
    if (data.size() < e.size) return failure(FailureKind::Truncated, "a data page of the section " + d.name);
    std::copy_n(data.data(), e.size, out.data() + e.start);
    placed.emplace_back(e.start, e.start + e.size);
  }
  if (r2004::overlap(placed))
    return failure(FailureKind::BadPage, "two pages overlap in the section " + d.name);
  return out;
}

}  // namespace

Read<r2004::Sections> read_sections(std::string_view file, std::uint64_t cap) {
  KAVRIN_TRY_ASSIGN(header, file_header(file));
  std::uint64_t map_at = 0;
  if (__builtin_add_overflow(header.page_map_offset, kPagesStart, &map_at))
    return failure(FailureKind::Truncated, "the page map's address");
  // No map gives the page map's own size yet, so its room is the rest of the file. The min makes
  // that zero for an address past the end, where the difference would otherwise wrap.
  KAVRIN_TRY_ASSIGN(map, system_page(file, map_at, file.size() - std::min<std::uint64_t>(map_at, file.size()),
                                     header.page_map_compressed, header.page_map_size,
                                     header.page_map_factor, cap, "page map"));
  KAVRIN_TRY_ASSIGN(pages, page_map(map));
  const auto section_map_place = pages.find(static_cast<std::int64_t>(header.section_map_id));
  if (section_map_place == pages.end()) return failure(FailureKind::BadPage, "no section map");
  // Now the page map can give the room. system_page takes `cap` by value, so the two maps are
  // measured against the budget but do not use it up.
  KAVRIN_TRY_ASSIGN(smap, system_page(file, section_map_place->second.address,
                                      section_map_place->second.size, header.section_map_compressed,
                                      header.section_map_size, header.section_map_factor, cap,
                                      "section map"));
  KAVRIN_TRY_ASSIGN(descriptions, section_map(smap));

  // `cap` is captured by reference, so the sections are limited together and not one by one.
  return r2004::named_sections(descriptions, [&](const Description& d) {
    return assemble(file, d, pages, cap);
  });
}

}  // namespace kavrin_dwg::r2007
