/*
 * Finds the encoding a label names and converts bytes in that encoding to UTF-8. Decoding first
 * looks for a byte-order mark, which overrides the caller's choice, and then switches to one
 * decoder that appends to a single output string. The decoders do not fail: what they cannot map
 * becomes U+FFFD and reading goes on. The only shared data are constant tables, whose order the
 * lookups depend on.
 */
#include "kavrin_text/encoding.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "kavrin_text/unicode.hpp"
#include "multi_byte.hpp"

namespace kavrin_text {
namespace {

using detail::byte_at;
using detail::copy_ascii;
using detail::kReplacement;

// The label has to be in lower case and at most 32 bytes long, because encoding_for_label
// lower-cases its key and rejects longer ones before searching.
struct Label {
  std::string_view label;
  Encoding encoding;
};

// Every label of the encodings above, sorted by bytes.
constexpr Label kLabels[] = {
#include "encoding_labels.inc"
};

// The strict comparison rejects duplicates as well as wrong order. The binary search in
// encoding_for_label needs this, so a misplaced label stops the build.
constexpr bool labels_sorted() {
  for (std::size_t i = 1; i < std::size(kLabels); ++i) {
    if (!(kLabels[i - 1].label < kLabels[i].label)) return false;
  }
  return true;
}
static_assert(labels_sorted());

// Code points of the bytes 0x80 to 0xFF (U+FFFD where there is none), for windows-874 and
// windows-1250 to windows-1258 in the order of Encoding.
constexpr std::uint16_t kSingleByte[10][128] = {
#include "single_byte_indexes.inc"
};

bool ascii_white_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// copy_ascii moves i past a run of ASCII, and read_utf8 then tells how many bytes the next
// character or ill-formed part takes: a cut-off F0 9F 98 is one U+FFFD and three bytes.
void decode_utf8(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    copy_ascii(out, bytes, i);
    if (i == bytes.size()) break;
    const Utf8Char c = read_utf8(bytes.substr(i));
    append_utf8(out, c.code_point);
    i += c.length;
  }
}

void decode_utf16(std::string& out, std::string_view bytes, bool big_endian) {
  out.reserve(out.size() + bytes.size());
  const auto unit = [&](std::size_t i) {
    const unsigned first = byte_at(bytes, i);
    const unsigned second = byte_at(bytes, i + 1);
    return static_cast<char32_t>(big_endian ? first << 8 | second : second << 8 | first);
  };
  std::size_t i = 0;
  // Runs only while a whole unit is left, so i stays on an odd last byte for the check after the
  // loop.
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u < 0xD800 || u > 0xDFFF) {
      append_utf8(out, u);
    } else if (u >= 0xDC00) {
      out += kReplacement;  // a trailing surrogate without a leading one
    } else if (i + 3 >= bytes.size()) {
      out += kReplacement;  // a leading surrogate cut off by the end, with any odd byte after it
      return;
    } else if (const char32_t next = unit(i + 2); next >= 0xDC00 && next <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 and the
      // loop's own skip all four bytes.
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
      i += 2;
    } else {
      out += kReplacement;  // the unit after the leading surrogate is read again
    }
  }
  if (i < bytes.size()) out += kReplacement;  // an odd byte at the end
}

void decode_single_byte(std::string& out, std::string_view bytes,
                        const std::uint16_t (&high)[128]) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    copy_ascii(out, bytes, i);
    if (i == bytes.size()) break;
    // copy_ascii stopped at a byte of 0x80 or above, so the index lies in 0 to 127; byte 0x80
    // reads entry 0.
    append_utf8(out, high[byte_at(bytes, i) - 0x80]);
  }
}

}  // namespace

std::optional<Encoding> encoding_for_label(std::string_view label) {
  while (!label.empty() && ascii_white_space(label.front())) label.remove_prefix(1);
  while (!label.empty() && ascii_white_space(label.back())) label.remove_suffix(1);
  char lower[32];
  // Tested after trimming, so surrounding white space does not count, and before the copy, which
  // would otherwise run past the buffer.
  if (label.size() > sizeof lower) return std::nullopt;
  std::transform(label.begin(), label.end(), lower, [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  });
  const std::string_view key(lower, label.size());
  const Label* it =
      std::lower_bound(std::begin(kLabels), std::end(kLabels), key,
                       [](const Label& l, std::string_view k) { return l.label < k; });
  // lower_bound gives the first label not less than the key, which may be a different label or the
  // end.
  if (it == std::end(kLabels) || it->label != key) return std::nullopt;
  return it->encoding;
}

// Only one mark is dropped: a second one right after it reaches decode_without_bom and becomes
// U+FEFF.
std::string decode(Encoding encoding, std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decode_without_bom(Encoding::Utf8, bytes.substr(3));
  if (bytes.starts_with("\xFE\xFF")) return decode_without_bom(Encoding::Utf16Be, bytes.substr(2));
  if (bytes.starts_with("\xFF\xFE")) return decode_without_bom(Encoding::Utf16Le, bytes.substr(2));
  return decode_without_bom(encoding, bytes);
}

std::string decode_without_bom(Encoding encoding, std::string_view bytes) {
  std::string out;
  switch (encoding) {
    case Encoding::Utf8: decode_utf8(out, bytes); break;
    case Encoding::Utf16Le: decode_utf16(out, bytes, false); break;
    case Encoding::Utf16Be: decode_utf16(out, bytes, true); break;
    case Encoding::ShiftJis: detail::decode_shift_jis(out, bytes); break;
    case Encoding::Gb18030: detail::decode_gb18030(out, bytes); break;
    case Encoding::EucKr: detail::decode_euc_kr(out, bytes); break;
    case Encoding::Big5: detail::decode_big5(out, bytes); break;
    case Encoding::Windows874:
    case Encoding::Windows1250:
    case Encoding::Windows1251:
    case Encoding::Windows1252:
    case Encoding::Windows1253:
    case Encoding::Windows1254:
    case Encoding::Windows1255:
    case Encoding::Windows1256:
    case Encoding::Windows1257:
    case Encoding::Windows1258:
      // The row is the distance from Windows874, so Windows1252 uses row 3. The ten values must
      // stay adjacent in Encoding and in the order of the table's rows.
      decode_single_byte(
          out, bytes,
          kSingleByte[static_cast<int>(encoding) - static_cast<int>(Encoding::Windows874)]);
      break;
  }
  return out;
}

}  // namespace kavrin_text
