// Fuzz target for the decoders: the first byte chooses the encoding, and the bytes after it must
// decode to well-formed UTF-8, with and without byte-order mark sniffing; UTF-8 that is already
// well-formed must decode to itself, and lower-casing and trimming must keep text well-formed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"
#include "kavrin_text/encoding.hpp"
#include "kavrin_text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_text;
  if (size == 0) return 0;
  const auto encoding = static_cast<Encoding>(data[0] % (static_cast<int>(Encoding::Big5) + 1));
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const std::string& text : {decode(encoding, bytes), decode_without_bom(encoding, bytes)}) {
    if (!is_valid_utf8(text)) kavrin_model::fatal("a decoder gave ill-formed UTF-8");
    std::string lower;
    append_lower_full(lower, text);
    if (!is_valid_utf8(lower)) kavrin_model::fatal("lower-casing gave ill-formed UTF-8");
    if (!is_valid_utf8(trim_white_space(text))) kavrin_model::fatal("trimming cut a character");
  }
  if (encoding == Encoding::Utf8 && is_valid_utf8(bytes) &&
      decode_without_bom(Encoding::Utf8, bytes) != bytes) {
    kavrin_model::fatal("well-formed UTF-8 did not decode to itself");
  }
  return 0;
}
