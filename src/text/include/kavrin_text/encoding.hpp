#pragma once
// Decoders from the legacy character sets of DXF files and text tables to UTF-8, with the
// results of the WHATWG Encoding Standard's decoders in replacement mode: every byte string
// decodes, and each malformed sequence becomes one U+FFFD.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_text {

enum class Encoding : std::uint8_t {
  Utf8,
  Utf16Le,
  Utf16Be,
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  ShiftJis,
  Gb18030,  // also serves the labels of GBK, whose decoder is the same
  EucKr,
  Big5,
};

// The encoding a label names ("latin1", " SJIS ", "ks_c_5601-1987", ...), compared without ASCII
// case and surrounding ASCII white space; none for an unknown label or one whose encoding is not
// listed above (such as "iso-8859-2" or "euc-jp").
std::optional<Encoding> encoding_for_label(std::string_view label);

// Decodes with `encoding` unless `bytes` starts with a byte-order mark (EF BB BF, FF FE, FE FF),
// which selects UTF-8, UTF-16LE or UTF-16BE instead and is dropped.
std::string decode(Encoding encoding, std::string_view bytes);

// Decodes with `encoding` whatever the bytes start with: the bytes of a byte-order mark decode like
// any others (to U+FEFF in UTF-8 and UTF-16).
std::string decode_without_bom(Encoding encoding, std::string_view bytes);

}  // namespace kavrin_text
