/*
 * Builds a ZIP archive in memory. Each added entry appends its local header and body to one buffer
 * and its directory record to a second; finishing joins the two and adds the end record. Sizes and
 * offsets are checked against the 32-bit fields before they are written.
 */
#include "kavrin_zip/writer.hpp"

#include "kavrin_zip/crc32.hpp"
#include "kavrin_zip/deflate.hpp"

namespace kavrin_zip {
namespace {

using kavrin_model::fail;

// 0xFFFFFFFF and 0xFFFF mark a value held in ZIP64 records, which this writer never writes.
constexpr std::uint64_t kMax32 = 0xFFFFFFFEu;
constexpr std::size_t kMaxEntries = 0xFFFF;
constexpr std::size_t kMaxName = 0xFFFF;
constexpr std::uint16_t kDosDate = (1 << 5) | 1;  // 1980-01-01; the time 00:00:00 is 0
constexpr std::uint32_t kUnixRegular0644 = 0100644u << 16;
// The high byte 3 names Unix as the host system, which tells readers to find a file mode in the
// upper half of the external attributes.
constexpr std::uint16_t kMadeByUnix = (3 << 8) | 20;
constexpr std::uint16_t kUtf8Name = 1 << 11;

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Keeps only the low 32 bits without warning, so callers check against kMax32 first.
void put32(std::string& out, std::uint64_t value) {
  put16(out, static_cast<std::uint32_t>(value & 0xFFFF));
  put16(out, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
}

bool ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// The checks and compression precede the first append, so a returned failure leaves the archive as
// it was and the writer usable.
kavrin_model::Status<std::string> Writer::add(std::string_view name, std::string_view data,
                                              Method method) {
  const std::string label(name);
  if (entries_ == kMaxEntries) return fail("ZIP archive of more than 65,535 entries");
  if (name.size() > kMaxName) return fail("ZIP entry name longer than 65,535 bytes: " + label);
  if (data.size() > kMax32) return fail("ZIP entry of 4 GiB or more: " + label);
  if (archive_.size() > kMax32) return fail("ZIP archive past 4 GiB at entry " + label);
  const std::string deflated = method == Method::Deflate ? deflate(data) : std::string();
  const std::string_view body = method == Method::Deflate ? std::string_view(deflated) : data;
  // Checked again because deflate can enlarge data that does not compress.
  if (body.size() > kMax32) return fail("ZIP entry of 4 GiB or more: " + label);

  const std::uint32_t crc = crc32(data);
  const std::uint16_t version = method == Method::Deflate ? 20 : 10;
  const std::uint16_t flags = ascii(name) ? 0 : kUtf8Name;
  // Must be read before the header is appended, since the directory points at the header's first
  // byte.
  const std::uint64_t offset = archive_.size();

  // The fields the local header and the directory entry share, from "version needed" on.
  std::string common;
  // These 26 bytes follow the signature directly in the local header, but come after "made by" in
  // the directory.
  put16(common, version);
  put16(common, flags);
  put16(common, static_cast<std::uint16_t>(method));
  put16(common, 0);  // time
  put16(common, kDosDate);
  put32(common, crc);
  put32(common, body.size());
  put32(common, data.size());
  put16(common, static_cast<std::uint32_t>(name.size()));
  put16(common, 0);  // extra field length

  put32(archive_, 0x04034b50);
  archive_ += common;
  archive_ += name;
  archive_ += body;

  put32(directory_, 0x02014b50);
  put16(directory_, kMadeByUnix);
  directory_ += common;
  put16(directory_, 0);  // comment length
  put16(directory_, 0);  // disk
  put16(directory_, 0);  // internal attributes
  put32(directory_, kUnixRegular0644);
  put32(directory_, offset);
  directory_ += name;
  ++entries_;
  return kavrin_model::Ok{};
}

kavrin_model::Result<std::string, std::string> Writer::finish() && {
  const std::uint64_t start = archive_.size();
  // Tested before the move, so a failure leaves the buffers intact. With no entries the result is
  // just the 22-byte end record.
  if (start > kMax32 || start + directory_.size() > kMax32)
    return fail(std::string("ZIP archive past 4 GiB"));
  std::string out = std::move(archive_);
  out += directory_;
  put32(out, 0x06054b50);
  put16(out, 0);  // this disk
  put16(out, 0);  // the directory's disk
  put16(out, static_cast<std::uint32_t>(entries_));
  put16(out, static_cast<std::uint32_t>(entries_));
  put32(out, directory_.size());
  put32(out, start);
  put16(out, 0);  // comment length
  return out;
}

}  // namespace kavrin_zip
