/*
 * Cuts a face down to the glyphs in use. The list from with_components is what subset expects:
 * sorted, and complete with the parts that composite outlines refer to by id. Since ids do not
 * move, an unused id below the last kept one stays as an empty entry.
 */
#include "subset.hpp"

#include <algorithm>

#include "bytes.hpp"
#include "sfnt.hpp"

namespace kavrin_pdf_out::font {

std::vector<std::uint16_t> with_components(const Face& face, std::vector<std::uint16_t> used) {
  std::vector<bool> seen(face.glyph_count(), false);
  std::vector<std::uint16_t> kept, pending = std::move(used);
  pending.push_back(0);
  while (!pending.empty()) {
    const std::uint16_t glyph = pending.back();
    pending.pop_back();
    // Skipping seen glyphs ends the loop even when composites refer to each other, and ids outside
    // the face are dropped before they index the vector.
    if (glyph >= seen.size() || seen[glyph]) continue;
    seen[glyph] = true;
    kept.push_back(glyph);
    for (std::uint16_t part : face.components(glyph)) pending.push_back(part);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

std::string subset(const Face& face, const std::vector<std::uint16_t>& kept) {
  const std::uint32_t count = kept.empty() ? 1u : kept.back() + 1u;
  std::string glyf, loca;
  std::size_t next = 0;
  for (std::uint32_t glyph = 0; glyph < count; ++glyph) {
    // An entry equal to the next one means no outline. Keeping 0 and 3 gives four glyphs and five
    // entries, with glyphs 1 and 2 empty.
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    while (next < kept.size() && kept[next] < glyph) ++next;
    if (next < kept.size() && kept[next] == glyph) {
      glyf.append(face.outline(static_cast<std::uint16_t>(glyph)));
      glyf.append((4 - glyf.size() % 4) % 4, '\0');
    }
  }
  put32(loca, static_cast<std::uint32_t>(glyf.size()));

  const std::uint32_t metrics = std::min<std::uint32_t>(face.horizontal_metrics(), count);
  const std::string_view old_hmtx = face.table(tag("hmtx"));
  std::string hmtx(old_hmtx.substr(0, metrics * 4u));
  const Bytes old_metrics(old_hmtx);
  // Runs only when glyphs past the full metrics are kept. With 290 metrics, the bearing of glyph
  // 290 is at byte 1160.
  for (std::uint32_t glyph = metrics; glyph < count; ++glyph) {
    // left side bearings of the glyphs past the last full metric
    const std::size_t at = face.horizontal_metrics() * 4u + (glyph - face.horizontal_metrics()) * 2u;
    put16(hmtx, old_metrics.u16(at).value_or(0));
  }

  std::string head(face.table(tag("head")));
  set16(head, 50, 1);  // long loca offsets
  std::string hhea(face.table(tag("hhea")));
  set16(hhea, 34, metrics);
  std::string maxp(face.table(tag("maxp")));
  set16(maxp, 4, count);
  std::string post(face.table(tag("post")).substr(0, 32));
  post.resize(32, '\0');
  set32(post, 0, 0x00030000);  // version 3: no glyph names

  // The entries are views, so the strings above must outlive the write_sfnt call.
  std::vector<TableBytes> tables = {{tag("head"), head}, {tag("hhea"), hhea},
                                    {tag("maxp"), maxp}, {tag("hmtx"), hmtx},
                                    {tag("loca"), loca}, {tag("glyf"), glyf},
                                    {tag("post"), post}};
  for (const Face::Table& table : face.tables()) {
    for (std::string_view keep : {"OS/2", "name", "cvt ", "fpgm", "prep", "gasp"}) {
      if (table.tag == tag(keep)) tables.push_back({table.tag, face.table(table.tag)});
    }
  }
  return write_sfnt(0x00010000, std::move(tables));
}

}  // namespace kavrin_pdf_out::font
