/*
 * Writes the five PDF objects that embed one font face. embed_font turns the table of drawn glyphs
 * into a list of used ones, has it widened with composite parts, and tags the font's name from the
 * result. It then writes the Type 0 font, the CID font with its widths, the descriptor, the subset
 * program and the ToUnicode map, in that order because Body accepts only consecutive numbers.
 * Glyph numbers serve as character codes throughout, so the same number indexes the widths, the
 * text map and the font program.
 */
#include "font_objects.hpp"

#include "../font/subset.hpp"
#include "kavrin_model/sha256.hpp"
#include "syntax.hpp"

namespace kavrin_pdf_out::objects {
namespace {

// Six capitals from the font number and the glyphs kept.
std::string subset_tag(std::uint32_t font, const std::vector<std::uint16_t>& glyphs) {
  kavrin_model::Sha256 hash;
  std::string bytes;
  // The number and each glyph go in high byte first, so the tag does not depend on the machine's
  // byte order.
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(font >> shift));
  for (std::uint16_t g : glyphs) {
    bytes.push_back(static_cast<char>(g >> 8));
    bytes.push_back(static_cast<char>(g & 0xFF));
  }
  hash.update(bytes);
  const auto digest = hash.finish();
  std::string tag;
  // A digest byte of 200 gives 200 % 26 = 18, the letter S.
  for (int i = 0; i < 6; ++i) tag.push_back(static_cast<char>('A' + digest[i] % 26));
  return tag;
}

// Font units in the thousandths of an em that PDF glyph space uses.
float thousandths(const Face& face, int units) {
  // With 2048 units per em, 1024 units become 500. Face::read_tables refuses fewer than 16 units
  // per em, so the divisor is not zero.
  return static_cast<float>(units) * 1000.0f / static_cast<float>(face.metrics().units_per_em);
}

// Groups consecutive drawn glyphs under one starting number: glyphs 3, 4 and 7 give the form "3
// [500 600] 7 [250]". An unused glyph closes the open group.
void widths(std::string& out, const Face& face, const std::vector<char32_t>& text_of) {
  out.append(" /W [");
  bool open = false;
  for (std::size_t g = 0; g < text_of.size(); ++g) {
    if (text_of[g] == kUnused) {
      if (open) out.append("]");
      open = false;
      continue;
    }
    if (!open) {
      out.push_back(' ');
      out.append(std::to_string(g));
      out.append(" [");
      open = true;
    } else {
      out.push_back(' ');
    }
    syntax::number(out, thousandths(face, face.advance(static_cast<std::uint16_t>(g))));
  }
  if (open) out.append("]");
  out.append(" ]");
}

std::string to_unicode(const std::vector<char32_t>& text_of) {
  std::vector<std::uint16_t> glyphs;
  for (std::size_t g = 0; g < text_of.size(); ++g) {
    if (text_of[g] != kUnused) glyphs.push_back(static_cast<std::uint16_t>(g));
  }
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A CMap allows at most 100 entries in one bfchar block, so 250 glyphs are split into blocks of
  // 100, 100 and 50.
  for (std::size_t start = 0; start < glyphs.size(); start += 100) {
    const std::size_t end = std::min(glyphs.size(), start + 100);
    out.append(std::to_string(end - start));
    out.append(" beginbfchar\n");
    for (std::size_t i = start; i < end; ++i) {
      const char32_t cp = text_of[glyphs[i]];
      out.push_back('<');
      syntax::hex(out, glyphs[i], 4);
      out.append("> <");
      // The target text is UTF-16, so characters past the BMP need a surrogate pair: U+1F600
      // leaves 0xF600 after the subtraction and becomes D83D DE00.
      if (cp > 0xFFFF) {
        syntax::hex(out, 0xD800 + ((cp - 0x10000) >> 10), 4);
        syntax::hex(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), 4);
      } else {
        syntax::hex(out, cp, 4);
      }
      out.append(">\n");
    }
    out.append("endbfchar\n");
  }
  out.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
  return out;
}

}  // namespace

void embed_font(Body& body, std::uint32_t first, const Face& face, std::uint32_t font,
                const std::vector<char32_t>& text_of) {
  std::vector<std::uint16_t> used;
  for (std::size_t g = 0; g < text_of.size(); ++g) {
    if (text_of[g] != kUnused) used.push_back(static_cast<std::uint16_t>(g));
  }
  // The widened list feeds the tag and the subset program; widths and ToUnicode use text_of, since
  // text does not show the added parts directly.
  const auto kept = font::with_components(face, used);
  const std::string name = subset_tag(font, kept) + "+" + face.postscript_name();
  const FaceMetrics& m = face.metrics();

  std::string& type0 = body.begin(first);
  type0.append("<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
               " /Encoding /Identity-H /DescendantFonts [");
  // References may point forward: the numbers are fixed offsets from `first`, and the
  // cross-reference table resolves them later.
  reference(type0, first + 1);
  type0.append("] /ToUnicode ");
  reference(type0, first + 4);
  type0.append(" >>");
  body.end();

  std::string& cid = body.begin(first + 1);
  cid.append("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
             " /FontDescriptor ");
  reference(cid, first + 2);
  // Identity here and in the encoding makes a two-byte code the glyph number itself, so the subset
  // program must keep the face's numbering.
  cid.append(" /CIDToGIDMap /Identity");
  widths(cid, face, text_of);
  cid.append(" >>");
  body.end();

  std::string& descriptor = body.begin(first + 2);
  const bool italic = m.italic_angle != 0;
  descriptor.append("<< /Type /FontDescriptor /FontName /" + name + " /Flags ");
  // 32 marks a nonsymbolic font, 1 fixed pitch and 64 italic; a fixed-pitch italic gets 97.
  descriptor.append(std::to_string(32 + (m.fixed_pitch ? 1 : 0) + (italic ? 64 : 0)));
  descriptor.append(" /FontBBox [");
  for (int v : {m.x_min, m.y_min, m.x_max, m.y_max}) {
    descriptor.push_back(' ');
    syntax::number(descriptor, thousandths(face, v));
  }
  descriptor.append(" ] /ItalicAngle ");
  // The angle is 16.16 fixed point: -786432 is written as -12.
  syntax::number(descriptor, static_cast<float>(m.italic_angle) / 65536.0f);
  descriptor.append(" /Ascent ");
  syntax::number(descriptor, thousandths(face, m.ascender));
  descriptor.append(" /Descent ");
  syntax::number(descriptor, thousandths(face, m.descender));
  descriptor.append(" /CapHeight ");
  syntax::number(descriptor, thousandths(face, m.cap_height));
  // The stem width is not in the font; this estimate from the weight class is the usual one.
  descriptor.append(" /StemV ");
  // Integer division: weight 400 gives 10 + 220 * 350 / 900 = 95. Raising weights below 50 to 50
  // keeps the result from dropping under 10.
  descriptor.append(std::to_string(10 + 220 * (std::max(m.weight_class, std::uint16_t{50}) - 50) / 900));
  descriptor.append(" /FontFile2 ");
  reference(descriptor, first + 3);
  descriptor.append(" >>");
  body.end();

  const std::string program = font::subset(face, kept);
  // Length1 is the size before compression; Body::stream adds the compressed Length itself.
  body.stream(first + 3, " /Length1 " + std::to_string(program.size()), program);
  body.stream(first + 4, "", to_unicode(text_of));
}

}  // namespace kavrin_pdf_out::objects
