/*
 * Unpacks a WOFF file into a plain sfnt. The header is checked first, then each directory entry is
 * read and its table is either taken as stored or sent through unwrap_zlib, and write_sfnt joins
 * the results. The first failure ends the work with its error text.
 */
#include <vector>

#include "bytes.hpp"
#include "kavrin_pdf_out/face.hpp"
#include "kavrin_zip/adler32.hpp"
#include "kavrin_zip/inflate.hpp"
#include "sfnt.hpp"

namespace kavrin_pdf_out {
namespace {

using font::Bytes;
using kavrin_model::fail;

constexpr std::size_t kHeader = 44;
constexpr std::size_t kEntry = 20;
constexpr std::uint64_t kLargestSfnt = 64u << 20;

// The data of a zlib stream (RFC 1950) that must inflate to exactly `length` bytes.
kavrin_model::Result<std::string, FontError> unwrap_zlib(std::string_view stream,
                                                         std::size_t length) {
  const Bytes in(stream);
  const auto cmf = in.u8(0), flg = in.u8(1);
  // Six bytes are the two of the header and the four of the checksum. A header of 0x78 0x9C
  // passes: method 8, window 7, and 0x789C is 31 times 996.
  if (!cmf || !flg || stream.size() < 6 || (*cmf & 0x0F) != 8 || (*cmf >> 4) > 7 ||
      (*cmf << 8 | *flg) % 31 != 0 || (*flg & 0x20) != 0) {
    return fail(FontError("a WOFF table is not a zlib stream"));
  }
  // Inflate gets the bare deflate data, with the claimed length as its output limit.
  auto data = kavrin_zip::inflate(stream.substr(2, stream.size() - 6), length);
  if (!data) {
    return fail("a WOFF table does not inflate: " + std::string(kavrin_zip::describe(data.error())));
  }
  if (data->size() != length) return fail(FontError("a WOFF table has the wrong length"));
  if (kavrin_zip::adler32(*data) != *in.u32(stream.size() - 4)) {
    return fail(FontError("a WOFF table fails its Adler-32 check"));
  }
  return std::move(data).value();
}

}  // namespace

kavrin_model::Result<std::string, FontError> sfnt_from_woff(std::string_view woff) {
  const Bytes in(woff);
  const auto signature = in.u32(0), flavor = in.u32(4), length = in.u32(8);
  const auto count = in.u16(12), reserved = in.u16(14);
  // The reserved field ends at byte 16, so its presence proves that the fields before it can be
  // read.
  if (!signature || *signature != font::tag("wOFF") || !reserved) {
    return fail(FontError("not a WOFF file"));
  }
  if (*length != woff.size() || *reserved != 0 || *count == 0 ||
      !in.has(kHeader, std::size_t{*count} * kEntry)) {
    return fail(FontError("damaged WOFF header"));
  }
  // Sized once up front because the table entries are views into these strings, and growing the
  // vector could move them.
  std::vector<std::string> data(*count);
  std::vector<font::TableBytes> tables;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = kHeader + i * kEntry;
    const std::uint32_t name = *in.u32(at), offset = *in.u32(at + 4);
    const std::uint32_t stored = *in.u32(at + 8), size = *in.u32(at + 12);
    const std::uint32_t checksum = *in.u32(at + 16);
    const auto bytes = in.slice(offset, stored);
    total += size + 3u;
    if (!bytes || stored > size || total > kLargestSfnt) {
      return fail(FontError("damaged WOFF table directory"));
    }
    if (stored == size) {
      tables.push_back({name, *bytes, checksum});
      continue;
    }
    auto inflated = unwrap_zlib(*bytes, size);
    if (!inflated) return fail(std::move(inflated).error());
    data[i] = std::move(inflated).value();
    tables.push_back({name, data[i], checksum});
  }
  // Every entry carries its checksum, so write_sfnt leaves the adjustment in head untouched.
  return font::write_sfnt(*flavor, std::move(tables));
}

}  // namespace kavrin_pdf_out
