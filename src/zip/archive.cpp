/*
 * Reads ZIP archives held in memory. The end record is searched for from the back, it or its ZIP64
 * counterpart gives the place of the central directory, and each central header there becomes an
 * Entry. Entry data is then handed out in pieces by a reader that checks size and CRC-32 at the
 * end. Offsets taken from the archive are compared with the bytes present before they are used,
 * mostly by subtracting from a larger known value so that the arithmetic cannot wrap. A reader
 * points into the archive's entries and must not outlive them.
 */
#include "kavrin_zip/archive.hpp"

#include <algorithm>
#include <utility>

#include "kavrin_zip/crc32.hpp"
#include "kavrin_zip/directory.hpp"

namespace kavrin_zip {
namespace {

using kavrin_model::fail;
using kavrin_model::Result;

// Signatures as u32 reads them, lowest byte first: 0x04034b50 stands in the archive as the bytes
// 50 4b 03 04.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64EndRecord = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
// These sizes cover the fixed part of each record; names, extra fields and comments follow it and
// are added where needed.
constexpr std::uint64_t kLocalHeaderSize = 30;
constexpr std::uint64_t kCentralHeaderSize = 46;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kZip64EndRecordSize = 56;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kMaxComment = 0xffff;
constexpr std::uint32_t kZip64Marker = 0xffffffff;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kEncryptedFlag = 1u << 0;
constexpr std::uint16_t kUtf8Flag = 1u << 11;

// Little-endian fields at checked offsets: the caller has made sure the bytes are there.
std::uint64_t le(std::string_view bytes, std::uint64_t at, int size) {
  // Starts at the last byte and shifts it upwards: the bytes 34 12 give 0x12 first and then
  // 0x1234.
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at) + i]);
  return value;
}
std::uint16_t u16(std::string_view b, std::uint64_t at) {
  return static_cast<std::uint16_t>(le(b, at, 2));
}
std::uint32_t u32(std::string_view b, std::uint64_t at) {
  return static_cast<std::uint32_t>(le(b, at, 4));
}
std::uint64_t u64(std::string_view b, std::uint64_t at) { return le(b, at, 8); }

std::string_view slice(std::string_view b, std::uint64_t at, std::uint64_t size) {
  return b.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(size));
}

// The end record nearest the end of the archive whose comment fits in the bytes after it.
std::optional<std::uint64_t> find_end_record(std::string_view bytes) {
  const std::uint64_t size = bytes.size();
  if (size < kEndRecordSize) return std::nullopt;
  const std::uint64_t last = size - kEndRecordSize;
  // A comment is at most 65535 bytes long, so a record further from the end than that cannot be
  // the right one.
  const std::uint64_t first = last > kMaxComment ? last - kMaxComment : 0;
  // Visits last down to first, both included; the test comes before the decrement, so the unsigned
  // counter is not used after wrapping below 0. In 100 bytes, last is 78, and a record at 70 may
  // declare a comment of up to 8 bytes.
  for (std::uint64_t at = last + 1; at-- > first;)
    if (u32(bytes, at) == kEndRecord && u16(bytes, at + 20) <= last - at) return at;
  return std::nullopt;
}

// Replaces the fields that the central header marks 0xFFFFFFFF by those of a ZIP64 extra
// field, in its fixed order. False when the extra field is too short for them.
bool apply_zip64(std::string_view extra, Entry& entry) {
  while (extra.size() >= 4) {
    const std::uint16_t id = u16(extra, 0);
    const std::uint16_t size = u16(extra, 2);
    if (size > extra.size() - 4) return true;  // a damaged tail of other fields: ignored
    if (id == kZip64Extra) {
      std::string_view field = extra.substr(4, size);
      for (std::uint64_t* value :
           {&entry.uncompressed_size, &entry.compressed_size, &entry.local_header_offset}) {
        // A field without the marker has no value in the extra field and consumes nothing: if only
        // the compressed size is marked, the first 8 bytes belong to it.
        if (*value != kZip64Marker) continue;
        if (field.size() < 8) return false;
        *value = u64(field, 0);
        field.remove_prefix(8);
        entry.zip64 = true;
      }
      return true;
    }
    extra.remove_prefix(4 + std::size_t{size});
  }
  // Without a ZIP64 field a marked value stays as it is and counts as an ordinary 32-bit number.
  return true;
}

// Where the central directory lies and how many entries it declares, from the end record and,
// when there is one, the ZIP64 end record.
struct Directory {
  std::uint64_t count;
  std::uint64_t size;
  std::uint64_t at;
};

Result<Directory, ZipError> locate_directory(std::string_view bytes) {
  const std::optional<std::uint64_t> end = find_end_record(bytes);
  if (!end) return fail(ZipError::NotAnArchive);
  Directory d{u16(bytes, *end + 10), u32(bytes, *end + 12), u32(bytes, *end + 16)};
  std::uint64_t directory_limit = *end;  // the directory lies before the end records

  // The ZIP64 locator stands directly before the end record. When its signature is there, the
  // ZIP64 record replaces all three values, whether or not the end record marks them as too large.
  if (*end >= kZip64LocatorSize && u32(bytes, *end - kZip64LocatorSize) == kZip64Locator) {
    const std::uint64_t locator = *end - kZip64LocatorSize;
    const std::uint64_t record = u64(bytes, locator + 8);
    // The first comparison guards the subtraction after it, and the second makes sure that the
    // whole fixed record lies before the locator.
    if (record > locator || locator - record < kZip64EndRecordSize ||
        u32(bytes, record) != kZip64EndRecord)
      return fail(ZipError::NotAnArchive);
    d = {u64(bytes, record + 32), u64(bytes, record + 40), u64(bytes, record + 48)};
    directory_limit = record;
  }
  // Every central header takes at least 46 bytes, so a directory of 460 bytes can declare at most
  // 10 entries. This ties the count to bytes that exist, and Archive::open relies on it when it
  // reserves memory.
  if (d.at > directory_limit || d.size > directory_limit - d.at ||
      d.count > d.size / kCentralHeaderSize)
    return fail(ZipError::NotAnArchive);
  return d;
}

}  // namespace

// Reads the end records without walking the central headers, so a count can be returned for an
// archive that Archive::open then rejects.
std::optional<std::uint64_t> declared_entries(std::string_view bytes) {
  auto directory = locate_directory(bytes);
  if (!directory.ok()) return std::nullopt;
  return directory.value().count;
}

// With no default case, a compiler can warn about an enumerator that is not handled; the last
// return serves values outside the enumeration.
std::string_view describe(ZipError error) {
  switch (error) {
    case ZipError::NotAnArchive:
      return "not a ZIP archive, or its central directory is damaged";
    case ZipError::EntryMissing:
      return "the entry's local header is missing";
    case ZipError::Encrypted:
      return "the entry is encrypted";
    case ZipError::UnsupportedMethod:
      return "the entry's compression method is not supported";
    case ZipError::DamagedData:
      return "the entry's data is damaged or truncated";
    case ZipError::WrongSize:
      return "the entry's data does not have its declared size";
    case ZipError::WrongChecksum:
      return "the entry's data does not match its CRC-32";
    case ZipError::OverLimit:
      return "the entry is larger than the limit";
  }
  return "unknown ZIP error";
}

Result<Archive, ZipError> Archive::open(std::string_view bytes) {
  KAVRIN_TRY_ASSIGN(directory, locate_directory(bytes));
  const auto [count, directory_size, directory_at] = directory;
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::uint64_t at = directory_at;
  const std::uint64_t directory_end = directory_at + directory_size;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The subtraction cannot wrap: the position advances only after the check below has shown that
    // the whole header, with its variable parts, fits.
    if (directory_end - at < kCentralHeaderSize || u32(bytes, at) != kCentralHeader)
      return fail(ZipError::NotAnArchive);
    const std::uint64_t name_size = u16(bytes, at + 28);
    const std::uint64_t extra_size = u16(bytes, at + 30);
    const std::uint64_t comment_size = u16(bytes, at + 32);
    if (directory_end - at - kCentralHeaderSize < name_size + extra_size + comment_size)
      return fail(ZipError::NotAnArchive);
    Entry& entry = entries.emplace_back();
    entry.flags = u16(bytes, at + 8);
    entry.method = u16(bytes, at + 10);
    entry.crc32 = u32(bytes, at + 16);
    entry.compressed_size = u32(bytes, at + 20);
    entry.uncompressed_size = u32(bytes, at + 24);
    entry.local_header_offset = u32(bytes, at + 42);
    entry.utf8_flag = (entry.flags & kUtf8Flag) != 0;
    entry.encrypted = (entry.flags & kEncryptedFlag) != 0;
    entry.raw_name = slice(bytes, at + kCentralHeaderSize, name_size);
    entry.name = decode_name(entry.raw_name);
    // Runs after the 32-bit fields are filled in, since it looks for the marker in them.
    if (!apply_zip64(slice(bytes, at + kCentralHeaderSize + name_size, extra_size), entry))
      return fail(ZipError::NotAnArchive);
    at += kCentralHeaderSize + name_size + extra_size + comment_size;
  }
  return Archive(bytes, std::move(entries));
}

// A bad index is an error of the caller and not of the archive, so it ends in fatal instead of a
// ZipError.
const Entry& Archive::entry(std::size_t index) const {
  if (index >= entries_.size()) kavrin_model::fatal("ZIP entry index out of range");
  return entries_[index];
}

Result<EntryReader, ZipError> Archive::open_entry(std::size_t index, std::uint64_t cap) const {
  const Entry& e = entry(index);
  if (e.encrypted) return fail(ZipError::Encrypted);
  // Method 0 is stored data and 8 is deflate; the reader's constructor counts on no other value
  // reaching it.
  if (e.method != 0 && e.method != 8) return fail(ZipError::UnsupportedMethod);
  const std::uint64_t size = bytes_.size();
  const std::uint64_t at = e.local_header_offset;
  if (at > size || size - at < kLocalHeaderSize || u32(bytes_, at) != kLocalHeader)
    return fail(ZipError::EntryMissing);
  // The name and extra lengths come from the local header, as its extra field may differ in length
  // from the central one.
  const std::uint64_t data_at = at + kLocalHeaderSize + u16(bytes_, at + 26) + u16(bytes_, at + 28);
  // Data that runs past the end is left empty and is no error yet: the reader reports it as
  // DamagedData on its first read.
  std::optional<std::string_view> data;
  if (data_at <= size && e.compressed_size <= size - data_at)
    data = slice(bytes_, data_at, e.compressed_size);
  return EntryReader(e, data, cap);
}

// Returns the text only after the reader's empty piece, which comes once size and checksum have
// matched. A failure on the way drops everything collected.
Result<std::string, ZipError> Archive::read(std::size_t index, std::uint64_t cap) const {
  KAVRIN_TRY_ASSIGN(reader, open_entry(index, cap));
  const std::uint64_t expected = std::min(cap, reader.entry().uncompressed_size);
  std::string out;
  for (;;) {
    KAVRIN_TRY_ASSIGN(piece, reader.next());
    if (piece.empty()) return out;
    append_output(out, piece, expected);
  }
}

// The smaller of cap and declared size is the limit, and the error for passing it depends on which
// one that was. Declared 100 with a cap of 1000: byte 101 contradicts the header, WrongSize.
// Declared 1000 with a cap of 100: OverLimit, as also when both are equal.
EntryReader::EntryReader(const Entry& entry, std::optional<std::string_view> data,
                         std::uint64_t cap)
    : entry_(&entry),
      limit_(std::min(cap, entry.uncompressed_size)),
      past_limit_(entry.uncompressed_size < cap ? ZipError::WrongSize : ZipError::OverLimit) {
  if (!data) {
    error_ = ZipError::DamagedData;
  } else if (entry.method == 0) {
    stored_ = *data;
  } else {
    inflater_.emplace(*data, limit_);
  }
}

Result<std::string_view, ZipError> EntryReader::failed(ZipError error) {
  // The error is kept, so every later call of next repeats it instead of going on with half-read
  // data.
  error_ = error;
  return fail(error);
}

// Pieces are handed out before the checksum is known. A caller has to read until the empty piece
// to learn that the entry is complete and matches.
Result<std::string_view, ZipError> EntryReader::next() {
  if (error_) return fail(*error_);
  if (done_) return std::string_view{};
  std::string_view piece;
  if (inflater_) {
    auto inflated = inflater_->next();
    if (!inflated.ok())
      return failed(inflated.error() == InflateError::OverLimit ? past_limit_
                                                                : ZipError::DamagedData);
    piece = *inflated;
  } else {
    // Stored data comes out as a single piece; the empty view left behind makes the next call go
    // on to the final checks.
    piece = std::exchange(stored_, std::string_view{});
  }
  if (piece.empty()) {
    if (produced_ != entry_->uncompressed_size) return failed(ZipError::WrongSize);
    if (crc_ != entry_->crc32) return failed(ZipError::WrongChecksum);
    done_ = true;
    return piece;
  }
  produced_ += piece.size();
  // Stored data meets its limit here, since no inflater has applied it, and before any time is
  // spent on the checksum.
  if (produced_ > limit_) return failed(past_limit_);
  crc_ = crc32(piece, crc_);
  return piece;
}

}  // namespace kavrin_zip
