/*
 * Copies the file header out of the file and undoes the XOR with a generated byte sequence that
 * masks it.
 */
#include "kavrin_io_dwg/format/file_header_2004.hpp"

#include <algorithm>

namespace kavrin_io_dwg::format {

std::string unmasked_file_header(std::string_view file) {
  // substr throws on a start past the end, hence the clamp; a short file gives a short or empty
  // header.
  std::string header(file.substr(std::min<std::size_t>(kFileHeaderAt, file.size()), kFileHeaderSize));
  std::uint32_t x = 1;
  for (char& c : header) {
    x = x * 0x343FDu + 0x269EC3u;
    c = static_cast<char>(static_cast<unsigned char>(c) ^ ((x >> 16) & 0xFF));
  }
  return header;
}

}  // namespace kavrin_io_dwg::format
