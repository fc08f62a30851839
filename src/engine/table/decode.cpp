/*
 * Turns the bytes of a text table into UTF-8 and names the encoding found: a UTF-16 byte order
 * mark decides first, then UTF-8 validity, and Windows-1252 takes the rest.
 */
#include "kavrin_engine/table/text_table.hpp"
#include "kavrin_text/encoding.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::table {

Decoded decode(std::string_view bytes) {
  using kavrin_text::Encoding;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // A trailing odd byte is dropped rather than decoded as a broken unit.
    std::string_view units = bytes.substr(2, (bytes.size() - 2) & ~std::size_t{1});
    Encoding order = bytes[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be;
    return {kavrin_text::decode_without_bom(order, units), "utf-16"};
  }
  // The mark goes before the validity check, so it stays out of the text even when the remaining
  // bytes turn out to be Windows-1252.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (kavrin_text::is_valid_utf8(bytes)) return {std::string(bytes), "utf-8"};
  return {kavrin_text::decode_without_bom(Encoding::Windows1252, bytes), "windows-1252"};
}

}  // namespace kavrin_engine::table
