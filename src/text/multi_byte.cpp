#include "multi_byte.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "kavrin_text/unicode.hpp"

namespace kavrin_text::detail {
namespace {

struct GbRange {
  std::uint32_t pointer;
  char32_t code_point;
};

#include "cjk_indexes.inc"

// The code point of `pointer` in `index`, 0 when it has none.
template <std::size_t N>
char32_t look_up(const std::uint16_t (&index)[N], std::uint32_t pointer) {
  return pointer < N ? index[pointer] : 0;
}

bool in_range(unsigned value, unsigned first, unsigned last) {
  return value >= first && value <= last;
}

// Decodes the lead byte at `i` (already known to be one) with the byte after it. `append_pair`
// appends the text of (lead, trail) and returns true, or returns false when the pair has none.
// A lead at the end, or a pair without text, gives U+FFFD, and an ASCII trail is read again.
template <typename AppendPair>
void decode_pair(std::string& out, std::string_view bytes, std::size_t& i, AppendPair append_pair) {
  if (i + 1 == bytes.size()) {
    out += kReplacement;
    ++i;
    return;
  }
  const unsigned trail = byte_at(bytes, i + 1);
  if (append_pair(byte_at(bytes, i), trail)) {
    i += 2;
    return;
  }
  out += kReplacement;
  i += trail < 0x80 ? 1 : 2;
}

// Runs `decode_lead` for every byte of 0x80 and above, after ASCII runs copied unchanged.
template <typename DecodeLead>
void decode_runs(std::string& out, std::string_view bytes, DecodeLead decode_lead) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    copy_ascii(out, bytes, i);
    if (i < bytes.size()) decode_lead(i);
  }
}

// The code point of a four-byte gb18030 pointer, 0 when it has none.
char32_t gb18030_ranges_code_point(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  const GbRange* it = std::upper_bound(
      std::begin(kGb18030Ranges), std::end(kGb18030Ranges), pointer,
      [](std::uint32_t p, const GbRange& range) { return p < range.pointer; });
  const GbRange& range = *(it - 1);  // the first range starts at pointer 0
  return range.code_point + (pointer - range.pointer);
}

}  // namespace

void decode_shift_jis(std::string& out, std::string_view bytes) {
  const auto pair = [&](unsigned lead, unsigned trail) {
    if (!in_range(trail, 0x40, 0x7E) && !in_range(trail, 0x80, 0xFC)) return false;
    const std::uint32_t pointer =
        (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
    const char32_t code_point =
        in_range(pointer, 8836, 10715) ? 0xE000 - 8836 + pointer : look_up(kJis0208, pointer);
    if (code_point == 0) return false;
    append_utf8(out, code_point);
    return true;
  };
  decode_runs(out, bytes, [&](std::size_t& i) {
    const unsigned lead = byte_at(bytes, i);
    if (lead == 0x80 || in_range(lead, 0xA1, 0xDF)) {
      append_utf8(out, lead == 0x80 ? 0x80 : 0xFF61 - 0xA1 + lead);
      ++i;
    } else if (in_range(lead, 0x81, 0x9F) || in_range(lead, 0xE0, 0xFC)) {
      decode_pair(out, bytes, i, pair);
    } else {
      out += kReplacement;
      ++i;
    }
  });
}

void decode_gb18030(std::string& out, std::string_view bytes) {
  const auto pair = [&](unsigned lead, unsigned trail) {
    if (!in_range(trail, 0x40, 0x7E) && !in_range(trail, 0x80, 0xFE)) return false;
    const char32_t code_point =
        look_up(kGb18030, (lead - 0x81) * 190 + trail - (trail < 0x7F ? 0x40 : 0x41));
    if (code_point == 0) return false;
    append_utf8(out, code_point);
    return true;
  };
  // A four-byte sequence: the first byte at `i`, a digit after it. A sequence cut off by the end
  // gives one U+FFFD for all of it; a wrong third or fourth byte gives U+FFFD for the first byte
  // and the bytes after it are read again.
  const auto four = [&](std::size_t& i) {
    const std::size_t rest = bytes.size() - i;
    if (rest < 4) {
      const bool third_fits = rest < 3 || in_range(byte_at(bytes, i + 2), 0x81, 0xFE);
      out += kReplacement;
      i = third_fits ? bytes.size() : i + 1;
      return;
    }
    const unsigned b[] = {byte_at(bytes, i), byte_at(bytes, i + 1), byte_at(bytes, i + 2),
                          byte_at(bytes, i + 3)};
    if (!in_range(b[2], 0x81, 0xFE) || !in_range(b[3], 0x30, 0x39)) {
      out += kReplacement;
      ++i;
      return;
    }
    const std::uint32_t pointer =
        ((b[0] - 0x81) * 10 + (b[1] - 0x30)) * 1260 + (b[2] - 0x81) * 10 + (b[3] - 0x30);
    const char32_t code_point = gb18030_ranges_code_point(pointer);
    if (code_point == 0) {
      out += kReplacement;
    } else {
      append_utf8(out, code_point);
    }
    i += 4;
  };
  decode_runs(out, bytes, [&](std::size_t& i) {
    const unsigned lead = byte_at(bytes, i);
    if (lead == 0x80) {
      append_utf8(out, 0x20AC);
      ++i;
    } else if (lead == 0xFF) {
      out += kReplacement;
      ++i;
    } else if (i + 1 < bytes.size() && in_range(byte_at(bytes, i + 1), 0x30, 0x39)) {
      four(i);
    } else {
      decode_pair(out, bytes, i, pair);
    }
  });
}

void decode_euc_kr(std::string& out, std::string_view bytes) {
  const auto pair = [&](unsigned lead, unsigned trail) {
    if (!in_range(trail, 0x41, 0xFE)) return false;
    const char32_t code_point = look_up(kEucKr, (lead - 0x81) * 190 + trail - 0x41);
    if (code_point == 0) return false;
    append_utf8(out, code_point);
    return true;
  };
  decode_runs(out, bytes, [&](std::size_t& i) {
    if (in_range(byte_at(bytes, i), 0x81, 0xFE)) {
      decode_pair(out, bytes, i, pair);
    } else {
      out += kReplacement;
      ++i;
    }
  });
}

void decode_big5(std::string& out, std::string_view bytes) {
  const auto pair = [&](unsigned lead, unsigned trail) {
    if (!in_range(trail, 0x40, 0x7E) && !in_range(trail, 0xA1, 0xFE)) return false;
    const std::uint32_t pointer = (lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
    // Four pointers decode to a letter and a combining mark.
    switch (pointer) {
      case 1133: out += "\xC3\x8A\xCC\x84"; return true;  // U+00CA U+0304
      case 1135: out += "\xC3\x8A\xCC\x8C"; return true;  // U+00CA U+030C
      case 1164: out += "\xC3\xAA\xCC\x84"; return true;  // U+00EA U+0304
      case 1166: out += "\xC3\xAA\xCC\x8C"; return true;  // U+00EA U+030C
      default: break;
    }
    if (pointer < kBig5First) return false;
    const std::uint32_t entry = pointer - kBig5First;
    const char32_t low = look_up(kBig5, entry);
    const bool plane2 = entry < std::size(kBig5) && (kBig5Plane2[entry / 32] >> (entry % 32)) & 1;
    if (!plane2 && low == 0) return false;
    append_utf8(out, plane2 ? 0x20000 | low : low);
    return true;
  };
  decode_runs(out, bytes, [&](std::size_t& i) {
    if (in_range(byte_at(bytes, i), 0x81, 0xFE)) {
      decode_pair(out, bytes, i, pair);
    } else {
      out += kReplacement;
      ++i;
    }
  });
}

}  // namespace kavrin_text::detail
