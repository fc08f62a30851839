// libFuzzer target of the workbook reader. Each input is read twice: as the bytes of an archive,
// and cut at "\n--\n" into the sheet, shared strings and styles of an otherwise well-formed
// workbook, so that the XML of the parts is reached without first having to form an archive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_engine/table/table.hpp"
#include "kavrin_zip/crc32.hpp"

namespace {

// Appends the low bytes of value, lowest first, as ZIP stores its numbers: 0x04034b50 in 4 bytes
// is written as 50 4b 03 04.
void put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// An archive of stored entries.
std::string stored_archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  std::string directory;
  for (const auto& [name, data] : entries) {
    std::uint32_t crc = kavrin_zip::crc32(data);
    auto size = static_cast<std::uint32_t>(data.size());
    auto name_size = static_cast<std::uint32_t>(name.size());
    // Taken before the local header is written, because the directory record must point to the
    // start of that header.
    auto offset = static_cast<std::uint32_t>(out.size());
    put(out, 0x04034b50, 4);
    for (std::uint32_t field : {20u, 0u, 0u, 0u, 0x21u}) put(out, field, 2);
    put(out, crc, 4);
    put(out, size, 4);
    // Stored data is not compressed, so the compressed and uncompressed sizes are the same number.
    put(out, size, 4);
    put(out, name_size, 2);
    put(out, 0, 2);
    out += name;
    out += data;
    // The directory record repeats the checksum and sizes. It is gathered in a string of its own
    // because the directory follows after the last entry.
    put(directory, 0x02014b50, 4);
    for (std::uint32_t field : {20u, 20u, 0u, 0u, 0u, 0x21u}) put(directory, field, 2);
    put(directory, crc, 4);
    put(directory, size, 4);
    put(directory, size, 4);
    put(directory, name_size, 2);
    for (int field = 0; field < 4; ++field) put(directory, 0, 2);
    put(directory, 0, 4);
    put(directory, offset, 4);
    directory += name;
  }
  // Must be read before the directory is appended, while the size still marks where the directory
  // begins.
  auto directory_at = static_cast<std::uint32_t>(out.size());
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, static_cast<std::uint32_t>(entries.size()), 2);
  // The count is written twice, for this disk and for the whole archive.
  put(out, static_cast<std::uint32_t>(entries.size()), 2);
  put(out, static_cast<std::uint32_t>(directory.size()), 4);
  put(out, directory_at, 4);
  put(out, 0, 2);
  return out;
}

std::string workbook_of(std::string_view input) {
  std::string parts[3];
  for (std::string& part : parts) {
    std::size_t cut = input.find("\n--\n");
    part = input.substr(0, cut);
    // The separator has four bytes. Without one the whole rest is used up and later parts are
    // empty: one separator between x and y gives sheet x, shared strings y and empty styles. Text
    // after a third separator is dropped.
    input.remove_prefix(cut == std::string_view::npos ? input.size() : cut + 4);
  }
  // Serves as the namespace and as the start of the three relationship types. The sheet's r:id a
  // must match a Relationship, whose target s.xml is relative to xl and so leads to the entry
  // xl/s.xml.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  return stored_archive({
      {"xl/workbook.xml", "<workbook xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"a\" Type=\"" + rel +
           "/worksheet\" Target=\"s.xml\"/><Relationship Id=\"b\" Type=\"" + rel +
           "/sharedStrings\" Target=\"t.xml\"/><Relationship Id=\"c\" Type=\"" + rel +
           "/styles\" Target=\"u.xml\"/></Relationships>"},
      {"xl/s.xml", parts[0]},
      {"xl/t.xml", parts[1]},
      {"xl/u.xml", parts[2]},
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  using kavrin_engine::table::Kind;
  (void)kavrin_engine::table::read(Kind::Workbook, input);
  (void)kavrin_engine::table::read(Kind::Workbook, workbook_of(input));
  // What read returns is ignored, as refusing an input is a normal outcome; libFuzzer notices
  // crashes and hangs by itself.
  return 0;
}
