#pragma once
// Test-only ZIP writer. By default it writes well-formed archives (deflate from zlib); every field
// a reader checks can also be set wrong on purpose. Typical use:
//
//   ZipBuilder zip;
//   zip.add("xl/workbook.xml", workbook_xml);
//   zip.add("bad.dxf", "0123456789A").declare_size(5);  // inflates past its declared size
//   zip.add_stored("raw.bin", bytes).utf8_flag();
//   std::string archive = zip.build();

#include <zlib.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kavrin_zip::testing {

// Raw deflate data (no zlib header or trailer).
inline std::string deflate_raw(std::string_view data, int level = Z_DEFAULT_COMPRESSION,
                               int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK || status == Z_BUF_ERROR) {
    out.resize(out.size() + deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    status = deflate(&z, Z_FINISH);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

// zlib's inflate of a raw deflate stream: the reference decoder for our own encoder.
inline std::string inflate_raw(std::string_view data) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int status = Z_OK;
  char buffer[1 << 16];
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib could not inflate the stream");
  return out;
}

inline std::uint32_t zlib_crc32(std::string_view data) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// One entry; the setters return the entry so that they chain.
struct ZipEntry {
  std::string name;  // raw name bytes
  std::string data;  // the content before compression
  std::uint16_t method = 8;
  int level = Z_DEFAULT_COMPRESSION;
  std::uint16_t flags = 0;
  std::optional<std::string> body;      // bytes written in place of the compressed data
  std::optional<std::uint64_t> size;    // declared uncompressed size
  std::optional<std::uint32_t> crc;     // declared CRC-32
  std::optional<std::uint64_t> offset;  // declared local header offset
  bool zip64 = false;                   // sizes and offset in ZIP64 extra fields
  bool descriptor = false;              // sizes and CRC in a data descriptor after the data
  std::string comment;

  ZipEntry& compression(int zlib_level) { return set(level, zlib_level); }
  ZipEntry& method_code(std::uint16_t code) { return set(method, code); }
  ZipEntry& utf8_flag() { return set(flags, static_cast<std::uint16_t>(flags | 1u << 11)); }
  ZipEntry& encrypted() { return set(flags, static_cast<std::uint16_t>(flags | 1u)); }
  ZipEntry& raw_body(std::string bytes) { return set(body, std::move(bytes)); }
  ZipEntry& declare_size(std::uint64_t n) { return set(size, n); }
  ZipEntry& declare_crc(std::uint32_t value) { return set(crc, value); }
  ZipEntry& declare_offset(std::uint64_t at) { return set(offset, at); }
  ZipEntry& use_zip64() { return set(zip64, true); }
  ZipEntry& data_descriptor() {
    flags = static_cast<std::uint16_t>(flags | 1u << 3);
    return set(descriptor, true);
  }
  ZipEntry& with_comment(std::string_view text) { return set(comment, std::string(text)); }

 private:
  template <class Field, class Value>
  ZipEntry& set(Field& field, Value value) {
    field = std::move(value);
    return *this;
  }
};

class ZipBuilder {
 public:
  // A deflated entry. References stay valid while further entries are added.
  ZipEntry& add(std::string_view name, std::string_view data = {}) {
    ZipEntry& entry = entries_.emplace_back();
    entry.name = name;
    entry.data = data;
    return entry;
  }
  ZipEntry& add_stored(std::string_view name, std::string_view data = {}) {
    return add(name, data).method_code(0);
  }
  // A deflated entry whose compressed bytes are given (made once, reused for many entries).
  ZipEntry& add_deflated(std::string_view name, std::string deflated, std::uint64_t size,
                         std::uint32_t crc) {
    return add(name).raw_body(std::move(deflated)).declare_size(size).declare_crc(crc);
  }

  ZipBuilder& comment(std::string_view text) {
    comment_ = text;
    return *this;
  }
  // ZIP64 end record and locator before the end record, whose fields then say 0xFFFF...
  ZipBuilder& zip64_end() {
    zip64_end_ = true;
    return *this;
  }
  // Bytes before the first entry (the offsets written account for them).
  ZipBuilder& prefix(std::string_view bytes) {
    prefix_ = bytes;
    return *this;
  }

  std::string build() const {
    std::string out = prefix_;
    std::deque<Written> written;
    for (const ZipEntry& entry : entries_) written.push_back(write_local(out, entry));
    const std::uint64_t directory_at = out.size();
    for (std::size_t i = 0; i < entries_.size(); ++i) write_central(out, entries_[i], written[i]);
    const std::uint64_t directory_size = out.size() - directory_at;
    const std::uint64_t count = entries_.size();
    if (zip64_end_) {
      const std::uint64_t record_at = out.size();
      put(out, 0x06064b50, 4);
      put(out, 44, 8);
      put(out, 45, 2);
      put(out, 45, 2);
      put(out, 0, 4);
      put(out, 0, 4);
      put(out, count, 8);
      put(out, count, 8);
      put(out, directory_size, 8);
      put(out, directory_at, 8);
      put(out, 0x07064b50, 4);
      put(out, 0, 4);
      put(out, record_at, 8);
      put(out, 1, 4);
    }
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, zip64_end_ ? 0xffff : count, 2);
    put(out, zip64_end_ ? 0xffff : count, 2);
    put(out, zip64_end_ ? 0xffffffff : directory_size, 4);
    put(out, zip64_end_ ? 0xffffffff : directory_at, 4);
    put(out, comment_.size(), 2);
    out += comment_;
    return out;
  }

 private:
  struct Written {
    std::uint64_t offset;
    std::uint64_t compressed_size;
  };

  static void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  }

  static std::uint64_t declared_size(const ZipEntry& e) { return e.size.value_or(e.data.size()); }
  static std::uint32_t declared_crc(const ZipEntry& e) {
    return e.crc.value_or(zlib_crc32(e.data));
  }

  static Written write_local(std::string& out, const ZipEntry& e) {
    const std::string body = e.body          ? *e.body
                             : e.method == 8 ? deflate_raw(e.data, e.level)
                                             : e.data;
    const Written w{out.size(), body.size()};
    put(out, 0x04034b50, 4);
    put(out, e.zip64 ? 45 : 20, 2);
    put(out, e.flags, 2);
    put(out, e.method, 2);
    put(out, 0, 2);     // time
    put(out, 0x21, 2);  // date: 1980-01-01
    put(out, e.descriptor ? 0 : declared_crc(e), 4);
    put(out, e.zip64 ? 0xffffffff : e.descriptor ? 0 : w.compressed_size, 4);
    put(out, e.zip64 ? 0xffffffff : e.descriptor ? 0 : declared_size(e), 4);
    put(out, e.name.size(), 2);
    put(out, e.zip64 ? 20 : 0, 2);
    out += e.name;
    if (e.zip64) {
      put(out, 0x0001, 2);
      put(out, 16, 2);
      put(out, e.descriptor ? 0 : declared_size(e), 8);
      put(out, e.descriptor ? 0 : w.compressed_size, 8);
    }
    out += body;
    if (e.descriptor) {
      put(out, 0x08074b50, 4);
      put(out, declared_crc(e), 4);
      put(out, w.compressed_size, e.zip64 ? 8 : 4);
      put(out, declared_size(e), e.zip64 ? 8 : 4);
    }
    return w;
  }

  static void write_central(std::string& out, const ZipEntry& e, const Written& w) {
    put(out, 0x02014b50, 4);
    put(out, e.zip64 ? 45 : 20, 2);  // made by
    put(out, e.zip64 ? 45 : 20, 2);  // needed
    put(out, e.flags, 2);
    put(out, e.method, 2);
    put(out, 0, 2);
    put(out, 0x21, 2);
    put(out, declared_crc(e), 4);
    put(out, e.zip64 ? 0xffffffff : w.compressed_size, 4);
    put(out, e.zip64 ? 0xffffffff : declared_size(e), 4);
    put(out, e.name.size(), 2);
    put(out, e.zip64 ? 28 : 0, 2);
    put(out, e.comment.size(), 2);
    put(out, 0, 2);  // disk
    put(out, 0, 2);  // internal attributes
    put(out, 0, 4);  // external attributes
    put(out, e.zip64 ? 0xffffffff : e.offset.value_or(w.offset), 4);
    out += e.name;
    if (e.zip64) {
      put(out, 0x0001, 2);
      put(out, 24, 2);
      put(out, declared_size(e), 8);
      put(out, w.compressed_size, 8);
      put(out, e.offset.value_or(w.offset), 8);
    }
    out += e.comment;
  }

  std::deque<ZipEntry> entries_;
  std::string comment_;
  std::string prefix_;
  bool zip64_end_ = false;
};

}  // namespace kavrin_zip::testing
