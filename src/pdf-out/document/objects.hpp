#pragma once
// The body of a PDF file: numbered objects, their offsets for the cross-reference table, and
// streams compressed with FlateDecode.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_zip/deflate.hpp"

namespace kavrin_pdf_out::objects {

class Body {
 public:
  Body();

  // Starts object `number`, which must be the next one; `end` closes it.
  std::string& begin(std::uint32_t number);
  void end();
  // Object `number` as a stream of `data` compressed with FlateDecode (our deflate in the zlib
  // form); `dictionary` holds the entries besides the filter and the length.
  void stream(std::uint32_t number, std::string_view dictionary, std::string_view data);
  // The same with `compressed` already made by `flate`.
  void flate_stream(std::uint32_t number, std::string_view dictionary, std::string_view compressed);

  // Room for `bytes` more, so that the body is not copied as it grows.
  void reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }

  // The file: body, cross-reference table and trailer, which names objects `root` and `info`.
  std::string finish(std::uint32_t root, std::uint32_t info) &&;

 private:
  std::string out_;
  std::vector<std::size_t> offsets_;
};

// The deflate level of every stream: the fastest. The content of a large drawing is tens of
// megabytes, and level 1 writes it in less than half the time of level 6 for about a tenth more
// bytes.
inline constexpr int kFlateLevel = 1;

// The FlateDecode form of a stream's data; a kavrin_zip::ZlibDeflater at kFlateLevel gives the
// same bytes from the data in pieces.
std::string flate(std::string_view data);

// "n 0 R"
void reference(std::string& out, std::uint32_t number);

}  // namespace kavrin_pdf_out::objects
