#pragma once
// Small DXF files for the tests: groups written as text lines or as binary groups.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_io_dxf/read.hpp"

namespace kavrin_io_dxf::test {

using Groups = std::vector<std::pair<std::int32_t, std::string>>;

// The groups as a text file, each code and value on a line of its own.
inline std::string text_file(const Groups& groups) {
  std::string out;
  for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
  return out;
}

// An entity section (after a block section when blocks are given) and the end of the file.
inline Groups drawing(const Groups& entities, const Groups& blocks = {}) {
  Groups out;
  if (!blocks.empty()) {
    out.insert(out.end(), {{0, "SECTION"}, {2, "BLOCKS"}});
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.push_back({0, "ENDSEC"});
  }
  out.insert(out.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
  out.insert(out.end(), entities.begin(), entities.end());
  out.insert(out.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return out;
}

// A block definition with its base point at the origin.
inline Groups block(std::string_view name, const Groups& records) {
  Groups out{{0, "BLOCK"}, {2, std::string(name)}, {70, "0"}};
  out.insert(out.end(), records.begin(), records.end());
  out.push_back({0, "ENDBLK"});
  return out;
}

inline Read<kavrin_geom::Drawing> read_entities(const Groups& entities, const Groups& blocks = {}) {
  return read_groups(drawing(entities, blocks));
}

// A binary file written group by group, with 16-bit codes or with 1-byte codes.
class BinaryFile {
 public:
  explicit BinaryFile(bool wide_codes = true) : wide_(wide_codes) {
    bytes_.assign("AutoCAD Binary DXF\r\n\x1a\0", 22);
  }
  BinaryFile& text(std::int32_t code, std::string_view value) {
    put_code(code);
    bytes_ += value;
    bytes_ += '\0';
    return *this;
  }
  BinaryFile& real(std::int32_t code, double value) { return put_code(code).raw(value); }
  BinaryFile& int16(std::int32_t code, std::int16_t value) { return put_code(code).raw(value); }
  BinaryFile& chunk(std::int32_t code, std::string_view data) {
    put_code(code);
    bytes_ += static_cast<char>(data.size());
    bytes_ += data;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  BinaryFile& put_code(std::int32_t code) {
    if (!wide_ && code >= 255) bytes_ += '\xff';
    if (wide_ || code >= 255) return raw(static_cast<std::uint16_t>(code));
    bytes_ += static_cast<char>(code);
    return *this;
  }
  template <class T>
  BinaryFile& raw(T value) {
    char data[sizeof(T)];
    std::memcpy(data, &value, sizeof(T));  // the tests run on little-endian machines
    bytes_.append(data, sizeof(T));
    return *this;
  }
  bool wide_;
  std::string bytes_;
};

}  // namespace kavrin_io_dxf::test
