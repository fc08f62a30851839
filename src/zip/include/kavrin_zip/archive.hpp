#pragma once
// ZIP archives held in memory: the central directory (ZIP64 included) with every entry's raw
// name bytes, and entries read stored or deflated, capped, and checked against the size and the
// CRC-32 the directory declares. Nothing is allocated on the strength of a declared size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_zip/inflate.hpp"

namespace kavrin_zip {

enum class ZipError : std::uint8_t {
  NotAnArchive,       // no end record, or the central directory it points at is damaged
  EntryMissing,       // no local header where the directory says the entry starts
  Encrypted,          // the entry needs a password
  UnsupportedMethod,  // neither stored (0) nor deflated (8)
  DamagedData,        // the deflate data is damaged, or the data runs past the archive's end
  WrongSize,          // the output is longer or shorter than the declared size
  WrongChecksum,      // the output's CRC-32 differs from the declared one
  OverLimit,          // the output passes the caller's cap
};

std::string_view describe(ZipError error);

// One entry as the central directory describes it.
struct Entry {
  std::string_view raw_name;  // the name bytes exactly as stored (a view into the archive)
  std::string name;           // raw_name when it is valid UTF-8, else decoded as code page 437
  bool utf8_flag = false;     // general-purpose flag bit 11 (not consulted for `name`)
  bool encrypted = false;     // general-purpose flag bit 0
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;  // declared, not trusted
  std::uint64_t local_header_offset = 0;
  bool zip64 = false;  // a ZIP64 extra field supplied a size or the offset
};

// The name rule of ZIP readers without a declared encoding: valid UTF-8 stays as it is, anything
// else is code page 437 (bytes below 0x80 as ASCII).
std::string decode_name(std::string_view raw);

// Pulls the output of one entry piece by piece. The archive must outlive the reader.
class EntryReader {
 public:
  // The next piece of output, valid until the next call. An empty piece means the end, reached
  // only when the output had exactly the declared size and CRC-32. The first byte past the cap
  // or past the declared size fails the read (OverLimit when the declared size is at least the
  // cap, else WrongSize); no more than one piece beyond that point is ever decoded.
  kavrin_model::Result<std::string_view, ZipError> next();

  const Entry& entry() const { return *entry_; }
  std::uint64_t produced() const { return produced_; }

 private:
  friend class Archive;
  EntryReader(const Entry& entry, std::optional<std::string_view> data, std::uint64_t cap);
  kavrin_model::Result<std::string_view, ZipError> failed(ZipError error);

  const Entry* entry_;
  std::uint64_t limit_;  // the smaller of the cap and the declared size
  ZipError past_limit_;
  std::optional<ZipError> error_;
  std::string_view stored_;
  std::optional<Inflater> inflater_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool done_ = false;
};

class Archive {
 public:
  // Reads the central directory; the bytes must outlive the archive. Refused when no end record
  // lies in the last 64 KiB + 22 bytes, or the directory it names is out of range or damaged.
  static kavrin_model::Result<Archive, ZipError> open(std::string_view bytes);

  std::size_t size() const { return entries_.size(); }
  const Entry& entry(std::size_t index) const;
  std::span<const Entry> entries() const { return entries_; }

  // Locates entry `index` for reading at most `cap` bytes of output. Refused when it is
  // encrypted, uses another method, or has no local header.
  kavrin_model::Result<EntryReader, ZipError> open_entry(std::size_t index,
                                                         std::uint64_t cap) const;

  // The whole output of entry `index`, at most `cap` bytes.
  kavrin_model::Result<std::string, ZipError> read(std::size_t index, std::uint64_t cap) const;

 private:
  Archive(std::string_view bytes, std::vector<Entry> entries)
      : bytes_(bytes), entries_(std::move(entries)) {}

  std::string_view bytes_;
  std::vector<Entry> entries_;
};

}  // namespace kavrin_zip
