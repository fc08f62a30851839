/*
 * Loads a TrueType font, unpacking WOFF first, and answers lookups on its glyphs. from_bytes runs
 * read_tables, which checks the table directory and fills the metrics and counts, then read_cmap,
 * which flattens one Unicode character map into sorted ranges. glyph searches those ranges, while
 * advance, outline and components read the font's tables on demand. Those lookups depend on the
 * sizes checked during loading, which is why several of them dereference a read without testing
 * it.
 */
#include "kavrin_pdf_out/face.hpp"

#include <algorithm>

#include "bytes.hpp"

namespace kavrin_pdf_out {
namespace {

using font::Bytes;
using font::tag;
using kavrin_model::fail;
using kavrin_model::Ok;

constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::size_t kLargestTables = 256;

// Composite glyph flags.
constexpr std::uint16_t kWordArguments = 0x0001;
constexpr std::uint16_t kScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kXYScale = 0x0040;
constexpr std::uint16_t kTwoByTwo = 0x0080;

// A printable PostScript name from the name table's record 6, Windows Unicode or Macintosh.
std::string read_postscript_name(std::string_view name_table) {
  const Bytes in(name_table);
  const auto count = in.u16(2), strings = in.u16(4);
  if (!count || !strings) return {};
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 6 + i * 12;
    const auto platform = in.u16(at), encoding = in.u16(at + 2), id = in.u16(at + 6);
    const auto length = in.u16(at + 8), offset = in.u16(at + 10);
    // The offset is the record's last field, so if it could be read, the fields before it could
    // too.
    if (!offset || *id != 6) continue;
    const bool wide = *platform == 3 && *encoding == 1;
    if (!wide && !(*platform == 1 && *encoding == 0)) continue;
    const auto text = in.slice(std::size_t{*strings} + *offset, *length);
    if (!text) continue;
    std::string name;
    const std::size_t step = wide ? 2 : 1;
    // In the wide form k stands on the low byte of each pair, hence the start at 1, and k - 1 is
    // the high byte. Characters with a nonzero high byte are dropped.
    for (std::size_t k = step - 1; k < text->size(); k += step) {
      const char c = (*text)[k];
      const bool high = wide && (*text)[k - 1] != 0;
      // PDF delimiters are left out because embed_font writes this name straight after a slash.
      if (!high && c > ' ' && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) {
        name.push_back(c);
      }
    }
    // A record with no usable character does not end the search; a later one may still supply the
    // name.
    if (!name.empty()) return name;
  }
  return {};
}

}  // namespace

kavrin_model::Result<Face, FontError> Face::from_bytes(std::string_view bytes,
                                                       std::uint32_t index) {
  if (index != 0) return fail(FontError("no face " + std::to_string(index) + " in the font"));
  Face face;
  const auto signature = Bytes(bytes).u32(0);
  if (signature && *signature == tag("wOFF")) {
    auto sfnt = sfnt_from_woff(bytes);
    if (!sfnt) return fail(std::move(sfnt).error());
    face.sfnt_ = std::move(sfnt).value();
  } else {
    face.sfnt_ = std::string(bytes);
  }
  // read_cmap finds its data through table(), so the directory must be read first.
  KAVRIN_TRY(face.read_tables());
  KAVRIN_TRY(face.read_cmap());
  return face;
}

kavrin_model::Status<FontError> Face::read_tables() {
  const Bytes in(sfnt_);
  const auto flavor = in.u32(0);
  const auto count = in.u16(4);
  if (!flavor || !count) return fail(FontError("not a font file"));
  if (*flavor == tag("OTTO")) return fail(FontError("CFF outlines are not supported"));
  if (*flavor == tag("ttcf")) return fail(FontError("font collections are not supported"));
  if (*flavor != kTrueType && *flavor != tag("true")) return fail(FontError("not a font file"));
  // The directory is checked as a whole, 16 bytes per entry after a 12-byte header, so the reads
  // in the loop below can be dereferenced.
  if (*count > kLargestTables || !in.has(12, std::size_t{*count} * 16)) {
    return fail(FontError("damaged table directory"));
  }
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t at = 12 + i * 16;
    const Table entry{*in.u32(at), *in.u32(at + 8), *in.u32(at + 12)};
    // table() cuts slices from these offsets without checking again, so every entry has to fit
    // here.
    if (!in.has(entry.offset, entry.length)) return fail(FontError("a table lies past the end"));
    tables_.push_back(entry);
  }
  for (std::string_view name : {"head", "hhea", "maxp", "hmtx", "cmap", "loca", "glyf"}) {
    // An empty required table is treated like an absent one.
    if (table(tag(name)).empty()) {
      return fail("no " + std::string(name) + " table");
    }
  }

  const Bytes head(table(tag("head"))), hhea(table(tag("hhea"))), maxp(table(tag("maxp")));
  const auto upm = head.u16(18);
  const auto format = head.i16(50);
  const auto glyphs = maxp.u16(4), metrics = hhea.u16(34);
  // Reading head at 50 and hhea at 34 succeeds only if the smaller offsets exist as well, which
  // the metrics below rely on.
  if (!upm || !format || !glyphs || !metrics || !hhea.u16(6)) {
    return fail(FontError("head, hhea or maxp is too short"));
  }
  if (*upm < 16 || *upm > 16384) return fail(FontError("units per em out of range"));
  if (*format != 0 && *format != 1) return fail(FontError("unknown loca format"));
  // Each full metric takes four bytes. advance clamps its index to this count, so the check covers
  // its reads.
  if (*metrics > *glyphs || table(tag("hmtx")).size() < std::size_t{*metrics} * 4) {
    return fail(FontError("hmtx is too short"));
  }
  // loca has one more entry than there are glyphs, because outline reads the next glyph's start as
  // the end of this one.
  if (table(tag("loca")).size() < (std::size_t{*glyphs} + 1) * (*format == 1 ? 4 : 2)) {
    return fail(FontError("loca is too short"));
  }
  glyph_count_ = *glyphs;
  h_metrics_ = *metrics;
  long_offsets_ = *format == 1;
  metrics_.units_per_em = *upm;
  metrics_.x_min = *head.i16(36);
  metrics_.y_min = *head.i16(38);
  metrics_.x_max = *head.i16(40);
  metrics_.y_max = *head.i16(42);
  metrics_.ascender = *hhea.i16(4);
  metrics_.descender = *hhea.i16(6);
  // The ascender stands in for the cap height unless an OS/2 table of version 2 or later gives
  // one.
  metrics_.cap_height = metrics_.ascender;
  const Bytes os2(table(tag("OS/2")));
  if (auto weight = os2.u16(4)) metrics_.weight_class = *weight;
  if (auto version = os2.u16(0); version && *version >= 2) {
    if (auto cap = os2.i16(88)) metrics_.cap_height = *cap;
  }
  const Bytes post(table(tag("post")));
  // The cast restores the sign of an angle read as unsigned, as with fonts that lean to the right.
  if (auto angle = post.u32(4)) metrics_.italic_angle = static_cast<std::int32_t>(*angle);
  if (auto fixed = post.u32(12)) metrics_.fixed_pitch = *fixed != 0;
  postscript_name_ = read_postscript_name(table(tag("name")));
  if (postscript_name_.empty()) postscript_name_ = "Font";
  return Ok{};
}

kavrin_model::Status<FontError> Face::read_cmap() {
  const Bytes cmap(table(tag("cmap")));
  const auto count = cmap.u16(2);
  if (!count) return fail(FontError("cmap is too short"));
  // The subtable to use: a Unicode one, preferring the formats that reach past the BMP.
  std::size_t chosen = 0;
  int best = 0;
  for (std::size_t i = 0; i < *count; ++i) {
    const auto platform = cmap.u16(4 + i * 8), encoding = cmap.u16(6 + i * 8);
    const auto offset = cmap.u32(8 + i * 8);
    // Records are consecutive, so once one runs past the table the later ones do too.
    if (!offset) break;
    const auto format = cmap.u16(*offset);
    if (!format || (*format != 4 && *format != 12 && *format != 13)) continue;
    const bool wide = *format != 4;
    const bool unicode = *platform == 0 || (*platform == 3 && *encoding == 1) ||
                         (*platform == 3 && *encoding == 10 && wide);
    // 2 is a Unicode map with 32-bit codes, 1 one limited to the BMP, and 0 is unusable. The
    // strict comparison keeps the first of equal rank.
    const int rank = unicode ? (wide ? 2 : 1) : 0;
    if (rank > best) {
      best = rank;
      chosen = *offset;
    }
  }
  if (best == 0) return fail(FontError("no Unicode character map"));

  const auto format = *cmap.u16(chosen);
  if (format == 4) {
    const auto segments2 = cmap.u16(chosen + 6);
    if (!segments2 || *segments2 % 2 != 0) return fail(FontError("damaged cmap format 4"));
    const std::size_t n = *segments2 / 2;
    // Four arrays of n 16-bit values follow one another, with two padding bytes after the first;
    // hence the 8 * n + 2 bytes checked below.
    const std::size_t ends = chosen + 14, starts = ends + 2 * n + 2, deltas = starts + 2 * n;
    const std::size_t ranges = deltas + 2 * n;
    if (!cmap.has(ends, 8 * n + 2)) return fail(FontError("damaged cmap format 4"));
    for (std::size_t s = 0; s < n; ++s) {
      const std::uint16_t end = *cmap.u16(ends + 2 * s), start = *cmap.u16(starts + 2 * s);
      const std::uint16_t delta = *cmap.u16(deltas + 2 * s);
      const std::uint16_t range = *cmap.u16(ranges + 2 * s);
      if (start > end) continue;
      if (range == 0) {
        // A 32-bit counter lets the loop finish when `end` is 0xFFFF; a 16-bit one would wrap to 0
        // and go on forever.
        for (std::uint32_t cp = start; cp <= end; ++cp) {
          // glyph = cp + delta modulo 65536, kept one code point at a time where it wraps
          const std::uint32_t glyph = (cp + delta) & 0xFFFF;
          // Extends the last range while both code points and glyphs rise by one. Codes 65 to 90
          // with delta 65507 start at (65 + 65507) & 0xFFFF = 36 and become the single range 65 to
          // 90 from glyph 36.
          if (!cmap_.empty() && !cmap_.back().constant && cmap_.back().last + 1 == cp &&
              cmap_.back().value + (cp - cmap_.back().first) == glyph) {
            cmap_.back().last = cp;
          } else {
            cmap_.push_back({cp, cp, glyph, false});
          }
        }
        continue;
      }
      for (std::uint32_t cp = start; cp <= end; ++cp) {
        // The range offset counts from the position of its own entry, not from the start of the
        // table, so that position is part of the sum.
        const auto id = cmap.u16(ranges + 2 * s + range + 2 * (cp - start));
        if (!id || *id == 0) continue;
        // The delta applies only to nonzero ids, as 0 means no glyph. Marking the entry constant
        // also keeps the merge above from extending it.
        cmap_.push_back({cp, cp, (*id + delta) & 0xFFFFu, true});
      }
    }
  } else {
    const auto groups = cmap.u32(chosen + 12);
    if (!groups || !cmap.has(chosen + 16, std::size_t{*groups} * 12)) {
      return fail(FontError("damaged cmap format 12 or 13"));
    }
    for (std::size_t g = 0; g < *groups; ++g) {
      const std::size_t at = chosen + 16 + g * 12;
      const char32_t first = *cmap.u32(at), last = *cmap.u32(at + 4);
      if (first > last || last > 0x10FFFF) continue;
      // Format 13 gives the whole group one glyph; format 12 counts up from the first.
      cmap_.push_back({first, last, *cmap.u32(at + 8), format == 13});
    }
  }
  // glyph() does a binary search on `first`, so the ranges must be sorted, whatever order the font
  // had them in.
  std::stable_sort(cmap_.begin(), cmap_.end(),
                   [](const Range& a, const Range& b) { return a.first < b.first; });
  return Ok{};
}

std::uint16_t Face::glyph(char32_t code_point) const {
  auto it = std::upper_bound(cmap_.begin(), cmap_.end(), code_point,
                             [](char32_t cp, const Range& r) { return cp < r.first; });
  // The search lands one past the last range starting at or before the character. Standing at the
  // beginning means no range does, and glyph 0, the missing glyph, is the answer.
  if (it == cmap_.begin()) return 0;
  --it;
  if (code_point > it->last) return 0;
  // The sum is made in 64 bits because a group's starting glyph may be any 32-bit value and could
  // wrap into a valid number.
  const std::uint64_t glyph =
      it->constant ? it->value : std::uint64_t{it->value} + (code_point - it->first);
  return glyph < glyph_count_ ? static_cast<std::uint16_t>(glyph) : 0;
}

std::uint16_t Face::advance(std::uint16_t glyph) const {
  if (h_metrics_ == 0) return 0;
  // Glyphs past the last full metric share its advance: with 3 metrics, glyph 10 reads entry 2.
  const std::size_t index = std::min<std::size_t>(glyph, h_metrics_ - 1u);
  return *Bytes(table(tag("hmtx"))).u16(index * 4);
}

std::string_view Face::outline(std::uint16_t glyph) const {
  if (glyph >= glyph_count_) return {};
  const Bytes loca(table(tag("loca")));
  // Short offsets are stored halved: 50 means byte 100.
  const std::size_t start = long_offsets_ ? *loca.u32(glyph * 4u) : *loca.u16(glyph * 2u) * 2u;
  const std::size_t end =
      long_offsets_ ? *loca.u32((glyph + 1u) * 4u) : *loca.u16((glyph + 1u) * 2u) * 2u;
  // Equal offsets mark a glyph without an outline, such as a space.
  if (end <= start) return {};
  return Bytes(table(tag("glyf"))).slice(start, end - start).value_or(std::string_view{});
}

std::vector<std::uint16_t> Face::components(std::uint16_t glyph) const {
  const Bytes in(outline(glyph));
  std::vector<std::uint16_t> parts;
  const auto contours = in.i16(0);
  // A negative contour count marks a composite glyph. Simple and empty glyphs have no parts.
  if (!contours || *contours >= 0) return parts;
  // The first component follows the contour count and four bounding box values, two bytes each.
  std::size_t at = 10;
  while (true) {
    const auto flags = in.u16(at), part = in.u16(at + 2);
    if (!flags || !part) break;
    parts.push_back(*part);
    // Flags and glyph number take four bytes, then come the arguments and an optional scale. With
    // word arguments and no scale, the next record is 8 bytes on. Each step moves forward, so even
    // damaged data runs out and ends the loop.
    at += 4 + ((*flags & kWordArguments) ? 4 : 2);
    if (*flags & kScale) at += 2;
    else if (*flags & kXYScale) at += 4;
    else if (*flags & kTwoByTwo) at += 8;
    if (!(*flags & kMoreComponents)) break;
  }
  return parts;
}

// Tables are kept as offsets into sfnt_, so they stay right when the Face is moved; a returned
// view lasts only as long as that string stays in place. Of duplicate tags, the first wins.
std::string_view Face::table(std::uint32_t name) const {
  for (const Table& t : tables_) {
    if (t.tag == name) return std::string_view(sfnt_).substr(t.offset, t.length);
  }
  return {};
}

}  // namespace kavrin_pdf_out
