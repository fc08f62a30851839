/*
 * Checks the archive reader against ZIP files that ZipBuilder assembles in memory. The first tests
 * cover name decoding, the listing of the central directory and which byte strings open at all;
 * the later ones read entries whole and then piece by piece. Bad input comes from builder settings
 * that contradict the data, from patching a field of finished bytes or from cutting them short.
 * The tables for opening and reading hold a Result per case, so a single loop compares both values
 * and errors.
 */
#include "kavrin_zip/archive.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zip_builder.hpp"

namespace kavrin_zip {
namespace {

using kavrin_model::fail;
using kavrin_model::Result;
using testing::ZipBuilder;

// 1 TiB, far above the real output of any case here. One case also declares exactly this size:
// that is not over the cap, so the error it expects is WrongSize and not OverLimit.
constexpr std::uint64_t kNoCap = std::uint64_t{1} << 40;

// `bytes` with the little-endian field of `size` bytes at `at` replaced.
std::string patched(std::string bytes, std::size_t at, std::uint64_t value, int size) {
  // Lowest byte first: value 3 with size 2 stores 03 00. The length does not change, so offsets
  // worked out before the patch still hold; `at + size` must lie within the bytes.
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// Repeatable text of exactly `size` bytes that compresses well without being one repeated line:
// the numbers run 0, 919, 838 and so on, and start over after 1000 lines.
std::string text(std::size_t size) {
  std::string out;
  for (std::size_t i = 0; out.size() < size; ++i)
    out += "line " + std::to_string(i * 7919 % 1000) + "\n";
  // The loop adds whole lines and may overshoot, so the last line can be cut in the middle.
  out.resize(size);
  return out;
}

TEST(ZipNames, Decoding) {
  // Raw bytes on the left, the expected UTF-8 on the right. A name that is not valid UTF-8 is read
  // as code page 437 from its first byte, which leaves ASCII unchanged: in the last case `a` stays
  // and only the stray byte is translated.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"drawings/part1.dxf", "drawings/part1.dxf"},
      {"", ""},
      {"\xc3\xbc.dxf", "\xc3\xbc.dxf"},                  // UTF-8 stays
      {"\xf0\x9f\x94\xa9", "\xf0\x9f\x94\xa9"},          // four bytes, U+1F529
      {"\x81.dxf", "\xc3\xbc.dxf"},                      // code page 437: u with diaeresis
      {"\xe1\x9e\xff", "\xc3\x9f\xe2\x82\xa7\xc2\xa0"},  // sharp s, peseta sign, no-break space
      {"\xc0\x80", "\xe2\x94\x94\xc3\x87"},              // overlong NUL is not UTF-8
      {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},      // nor is a surrogate
      {"\xf4\x90\x80\x80", "\xe2\x8c\xa0\xc3\x89\xc3\x87\xc3\x87"},  // nor is U+110000
      {"a\xc3", "a\xe2\x94\x9c"},                                    // a cut sequence
  };
  for (const auto& [raw, name] : cases) EXPECT_EQ(decode_name(raw), name) << raw;
}

TEST(ZipArchive, ListsTheCentralDirectory) {
  ZipBuilder zip;
  zip.add("a.txt", "hello hello hello").utf8_flag();
  zip.add_stored("\x81.dxf", "xyz");
  // The listing reports the declared size as it stands. 2^40 does not fit the 32-bit field, hence
  // ZIP64, and the four real bytes do not matter until the entry is read.
  zip.add("big.bin", "data").use_zip64().declare_size(std::uint64_t{1} << 40);
  zip.add_stored("secret", "s").encrypted();
  zip.add("streamed", "later").data_descriptor();
  const std::string bytes = zip.build();
  auto archive = Archive::open(bytes);
  ASSERT_TRUE(archive.ok());
  ASSERT_EQ(archive->size(), 5u);

  const Entry& a = archive->entry(0);
  EXPECT_EQ(a.raw_name, "a.txt");
  EXPECT_TRUE(a.utf8_flag);
  // In ZIP, method 8 is deflate and method 0 is stored.
  EXPECT_EQ(a.method, 8);
  EXPECT_EQ(a.uncompressed_size, 17u);
  EXPECT_EQ(a.compressed_size, testing::deflate_raw("hello hello hello").size());
  EXPECT_EQ(a.crc32, testing::zlib_crc32("hello hello hello"));
  EXPECT_EQ(a.local_header_offset, 0u);
  EXPECT_FALSE(a.zip64);

  const Entry& cp437 = archive->entry(1);
  EXPECT_EQ(cp437.raw_name, "\x81.dxf");
  EXPECT_EQ(cp437.name, "\xc3\xbc.dxf");
  EXPECT_FALSE(cp437.utf8_flag);
  EXPECT_EQ(cp437.method, 0);

  EXPECT_TRUE(archive->entry(2).zip64);
  EXPECT_EQ(archive->entry(2).uncompressed_size, std::uint64_t{1} << 40);
  EXPECT_TRUE(archive->entry(3).encrypted);
  // The size comes from the central directory, which has it even when a data descriptor follows
  // the data.
  EXPECT_EQ(archive->entry(4).uncompressed_size, 5u);
}

TEST(ZipArchive, Opening) {
  ZipBuilder two;
  two.add("a", "1");
  two.add("b", "2");
  const std::string good = two.build();
  // Without a comment the end record is the last 22 bytes. The patches below use its fields: total
  // entries at +10, directory offset at +16 and comment length at +20.
  const std::size_t end = good.size() - 22;
  const std::string zip64 = ZipBuilder(two).zip64_end().build();
  struct Case {
    const char* title;
    std::string bytes;
    Result<std::size_t, ZipError> entries;
  };
  // Variants start from a copy of `two`, so no setting leaks into the next case. In the ZIP64 case
  // the 20-byte locator sits just before the 22-byte end record, and its field at +8 is the offset
  // of the ZIP64 end record.
  const Case cases[] = {
      {"empty bytes", "", fail(ZipError::NotAnArchive)},
      {"not an archive", "this is not a ZIP archive at all", fail(ZipError::NotAnArchive)},
      {"only the end record", ZipBuilder().build(), std::size_t{0}},
      {"two entries", good, std::size_t{2}},
      {"with a comment", ZipBuilder(two).comment("made by hand").build(), std::size_t{2}},
      {"bytes after the comment", good + "trailing", std::size_t{2}},
      {"bytes before the first entry", ZipBuilder(two).prefix("#!/bin/sh\n").build(),
       std::size_t{2}},
      {"ZIP64 end records", zip64, std::size_t{2}},
      {"end record cut short", good.substr(0, good.size() - 1), fail(ZipError::NotAnArchive)},
      {"comment longer than the bytes left", patched(good, end + 20, 1, 2),
       fail(ZipError::NotAnArchive)},
      {"directory past the end record", patched(good, end + 16, end, 4),
       fail(ZipError::NotAnArchive)},
      {"more entries than the directory holds", patched(good, end + 10, 3, 2),
       fail(ZipError::NotAnArchive)},
      {"damaged central header", patched(good, good.find("PK\x01\x02"), 0, 1),
       fail(ZipError::NotAnArchive)},
      {"ZIP64 locator pointing nowhere", patched(zip64, zip64.size() - 22 - 20 + 8, 3, 8),
       fail(ZipError::NotAnArchive)},
  };
  for (const Case& c : cases) {
    auto archive = Archive::open(c.bytes);
    // Has to stop the test on a mismatch: the branches below take the value or the error from both
    // sides, which is valid only if both are of the same kind.
    ASSERT_EQ(archive.ok(), c.entries.ok()) << c.title;
    if (archive.ok()) {
      EXPECT_EQ(archive->size(), *c.entries) << c.title;
    } else {
      EXPECT_EQ(archive.error(), c.entries.error()) << c.title;
    }
  }
}

TEST(ZipArchive, ReadingEntries) {
  const std::string body = text(300000);
  const std::string eleven = "0123456789A";
  // An entry whose compressed size says it runs past the central directory and the end.
  std::string past_end = [] {
    ZipBuilder zip;
    zip.add_stored("a", "abc");
    std::string bytes = zip.build();
    // The compressed size is at +20 in a central header. The whole archive is much shorter than
    // 1000 bytes, while the uncompressed size still says 3.
    return patched(bytes, bytes.find("PK\x01\x02") + 20, 1000, 4);
  }();
  struct Case {
    const char* title;
    std::string archive;
    std::uint64_t cap;
    Result<std::string, ZipError> expected;
  };
  const auto one = [](auto&& configure) {
    ZipBuilder zip;
    configure(zip);
    return zip.build();
  };
  // Caps of 11 and 10 around the 11-byte body pin the limit as inclusive. The body 0x07 sets the
  // final bit and block type 3, which DEFLATE reserves, so it cannot be inflated. Offset 1 points
  // into the local header, past the start of its signature.
  const Case cases[] = {
      {"deflated", one([&](ZipBuilder& z) { z.add("a", body); }), kNoCap, body},
      {"stored", one([&](ZipBuilder& z) { z.add_stored("a", body); }), kNoCap, body},
      {"empty, stored", one([](ZipBuilder& z) { z.add_stored("a"); }), kNoCap, std::string()},
      {"empty, deflated", one([](ZipBuilder& z) { z.add("a"); }), kNoCap, std::string()},
      {"data descriptor", one([&](ZipBuilder& z) { z.add("a", body).data_descriptor(); }), kNoCap,
       body},
      {"ZIP64 sizes and offset", one([&](ZipBuilder& z) { z.add("a", body).use_zip64(); }), kNoCap,
       body},
      {"output exactly at the cap", one([&](ZipBuilder& z) { z.add("a", eleven); }), 11, eleven},
      {"deflated output over the cap", one([&](ZipBuilder& z) { z.add("a", eleven); }), 10,
       fail(ZipError::OverLimit)},
      {"stored output over the cap", one([&](ZipBuilder& z) { z.add_stored("a", eleven); }), 10,
       fail(ZipError::OverLimit)},
      {"64 MiB of zeros against a 1 MiB cap",
       one([](ZipBuilder& z) { z.add("a", std::string(64u << 20, '\0')).compression(9); }),
       1u << 20, fail(ZipError::OverLimit)},
      {"declares 5, inflates to 11",
       one([&](ZipBuilder& z) { z.add("a", eleven).declare_size(5); }), kNoCap,
       fail(ZipError::WrongSize)},
      {"declares 12, inflates to 11",
       one([&](ZipBuilder& z) { z.add("a", eleven).declare_size(12); }), kNoCap,
       fail(ZipError::WrongSize)},
      {"declares 1 TiB, holds 11",
       one([&](ZipBuilder& z) { z.add("a", eleven).use_zip64().declare_size(kNoCap); }), kNoCap,
       fail(ZipError::WrongSize)},
      {"stored, declares 5", one([&](ZipBuilder& z) { z.add_stored("a", eleven).declare_size(5); }),
       kNoCap, fail(ZipError::WrongSize)},
      {"wrong CRC-32", one([&](ZipBuilder& z) { z.add("a", body).declare_crc(1); }), kNoCap,
       fail(ZipError::WrongChecksum)},
      {"damaged deflate data", one([](ZipBuilder& z) { z.add("a", "x").raw_body("\x07"); }), kNoCap,
       fail(ZipError::DamagedData)},
      {"data past the end of the archive", past_end, kNoCap, fail(ZipError::DamagedData)},
      {"encrypted", one([](ZipBuilder& z) { z.add("a", "x").encrypted(); }), kNoCap,
       fail(ZipError::Encrypted)},
      {"bzip2", one([](ZipBuilder& z) { z.add("a", "x").method_code(12); }), kNoCap,
       fail(ZipError::UnsupportedMethod)},
      {"no local header at the offset",
       one([](ZipBuilder& z) { z.add("a", "x").declare_offset(1); }), kNoCap,
       fail(ZipError::EntryMissing)},
  };
  for (const Case& c : cases) {
    auto archive = Archive::open(c.archive);
    // Even the bad archives must open: these faults are reported when the entry is read, not
    // before.
    ASSERT_TRUE(archive.ok()) << c.title;
    auto out = archive->read(0, c.cap);
    ASSERT_EQ(out.ok(), c.expected.ok())
        << c.title << ": " << (out.ok() ? "" : describe(out.error()));
    if (out.ok()) {
      // A plain comparison keeps a failure from printing 300,000 characters.
      EXPECT_TRUE(*out == *c.expected) << c.title;
      // Grown to exactly the declared size (or within the string's own small buffer).
      EXPECT_LE(out->capacity(), std::max(out->size(), std::string().capacity())) << c.title;
    } else {
      EXPECT_EQ(out.error(), c.expected.error()) << c.title << ": " << describe(out.error());
    }
  }
}

TEST(ZipArchive, StreamingReaderChecksTheCrcAtTheEnd) {
  const std::string body = text(1u << 20);
  ZipBuilder zip;
  zip.add("good", body);
  zip.add("bad", body).declare_crc(0);
  const std::string bytes = zip.build();
  auto archive = Archive::open(bytes);
  ASSERT_TRUE(archive.ok());
  for (std::size_t index : {0u, 1u}) {
    auto reader = archive->open_entry(index, kNoCap);
    ASSERT_TRUE(reader.ok());
    std::string joined;
    std::size_t pieces = 0;
    // Declared outside the loop because the result that ends it is examined afterwards.
    Result<std::string_view, ZipError> piece = std::string_view();
    // An empty piece marks the end of the data, an error the failure; either one stops the loop.
    while ((piece = reader->next()).ok() && !piece->empty()) {
      joined += *piece;
      ++pieces;
    }
    EXPECT_GT(pieces, 1u);
    // Holds for the bad entry too: all its data is handed out before the checksum fails, so a
    // caller may rely on the pieces only after the final empty one.
    EXPECT_TRUE(joined == body);
    EXPECT_EQ(reader->produced(), body.size());
    if (index == 0) {
      EXPECT_TRUE(piece.ok());
    } else {
      ASSERT_FALSE(piece.ok());
      EXPECT_EQ(piece.error(), ZipError::WrongChecksum);
    }
  }
}

}  // namespace
}  // namespace kavrin_zip
