/*
 * Reads the six pinned font files through Face::from_bytes and compares the faces with known
 * numbers: glyph and metric counts, advances, composite glyphs and mapped code points. One test
 * changes copies of a WOFF file, one change per copy, and expects the exact refusal text, so
 * rewording an error message breaks it. The last one decodes a WOFF to its sfnt and expects both
 * to read alike. The expected numbers belong to these very files and change with them.
 */
#include "kavrin_pdf_out/face.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "pdf_testing.hpp"

namespace kavrin_pdf_out {
namespace {

// The index follows kFaceFiles: 0 to 3 are latin, latin-ext, greek and cyrillic at weight 400, 4
// and 5 latin and latin-ext at 600.
Face face_of(int face) {
  auto read = Face::from_bytes(testing::face_file(face));
  if (!read) ADD_FAILURE() << read.error();
  return std::move(read).value();
}

TEST(Face, ReadsTheSixFaces) {
  struct Row {
    std::uint16_t glyphs, metrics;
    const char* name;
  };
  // Faces 1, 2, 3 and 5 have one full metric fewer than glyphs, so their last glyph has no advance
  // of its own.
  const Row rows[6] = {{270, 270, "IBMPlexSans-Regular"}, {291, 290, "IBMPlexSans-Regular"},
                       {103, 102, "IBMPlexSans-Regular"}, {171, 170, "IBMPlexSans-Regular"},
                       {270, 270, "IBMPlexSans-SemiBold"}, {291, 290, "IBMPlexSans-SemiBold"}};
  for (int i = 0; i < 6; ++i) {
    const Face face = face_of(i);
    EXPECT_EQ(face.glyph_count(), rows[i].glyphs) << i;
    EXPECT_EQ(face.horizontal_metrics(), rows[i].metrics) << i;
    EXPECT_EQ(face.postscript_name(), rows[i].name) << i;
    EXPECT_EQ(face.metrics().units_per_em, 1000) << i;
  }
  const Face latin = face_of(0);
  EXPECT_EQ(latin.advance(latin.glyph(U'A')), 641);
  EXPECT_EQ(latin.advance(latin.glyph(U' ')), 236);
  // Glyph 0 is the answer for an unmapped code point, both below 0x10000 and above it.
  EXPECT_EQ(latin.glyph(U'\u4E2D'), 0);
  EXPECT_EQ(latin.glyph(0x1F600), 0);
  EXPECT_EQ(latin.metrics().weight_class, 400);
  EXPECT_EQ(face_of(4).metrics().weight_class, 600);
}

// No-break space is the last glyph of the extended faces, past the last full metric: it takes
// that metric's advance.
TEST(Face, GlyphsPastTheMetricsTakeTheLastAdvance) {
  const Face extended = face_of(1);
  const std::uint16_t nbsp = extended.glyph(0xA0);
  // With 290 metrics for glyphs 0 to 289, glyph 290 is the first one past them.
  EXPECT_EQ(nbsp, extended.horizontal_metrics());
  EXPECT_EQ(extended.advance(nbsp), 236);
  // An id far past the glyph count gets the same advance instead of being refused.
  EXPECT_EQ(extended.advance(0xFFFF), 236);
}

TEST(Face, FindsTheComponentsOfCompositeGlyphs) {
  for (auto [face, composites] : {std::pair{0, 71}, {1, 145}}) {
    const Face f = face_of(face);
    int count = 0;
    for (std::uint32_t g = 0; g < f.glyph_count(); ++g) {
      const auto parts = f.components(static_cast<std::uint16_t>(g));
      // A composite glyph counts once, however many parts it has.
      count += parts.empty() ? 0 : 1;
      for (std::uint16_t part : parts) EXPECT_LT(part, f.glyph_count());
    }
    EXPECT_EQ(count, composites) << face;
  }
  const Face latin = face_of(0);
  EXPECT_TRUE(latin.components(latin.glyph(U'A')).empty());
  EXPECT_FALSE(latin.components(latin.glyph(U'\u00F3')).empty());  // ó is o and an acute
}

// Each face maps exactly the code points its subset was cut for.
TEST(Face, CharacterMapsHoldExactlyTheirCodePoints) {
  // Both ends of a range are included, so a lone code point is a pair of equal values.
  const std::vector<std::pair<char32_t, char32_t>> latin = {
      {0x20, 0x7E},     {0xA0, 0xFF},     {0x131, 0x131},   {0x152, 0x153},   {0x2BB, 0x2BC},
      {0x2C6, 0x2C6},   {0x2DA, 0x2DA},   {0x2DC, 0x2DC},   {0x300, 0x301},   {0x303, 0x304},
      {0x308, 0x309},   {0x323, 0x323},   {0x2002, 0x2002}, {0x2009, 0x2009}, {0x200B, 0x200B},
      {0x2013, 0x2014}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2022, 0x2022}, {0x2026, 0x2026},
      {0x2032, 0x2033}, {0x2039, 0x203A}, {0x2044, 0x2044}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
      {0x2191, 0x2191}, {0x2193, 0x2193}, {0x2212, 0x2212}, {0x2215, 0x2215}, {0xFEFF, 0xFEFF},
      {0xFFFD, 0xFFFD}};
  // The gaps at 0x131 and at 0x152 to 0x153 are code points that the latin list holds.
  const std::vector<std::pair<char32_t, char32_t>> extended = {
      {0x100, 0x130},   {0x132, 0x151},   {0x154, 0x17F},   {0x18F, 0x18F},   {0x192, 0x192},
      {0x1A0, 0x1A1},   {0x1AF, 0x1B0},   {0x1CD, 0x1DC},   {0x1FA, 0x1FF},   {0x218, 0x21B},
      {0x237, 0x237},   {0x259, 0x259},   {0x2BC, 0x2BC},   {0x2C7, 0x2C7},   {0x2DD, 0x2DD},
      {0x300, 0x301},   {0x303, 0x304},   {0x308, 0x309},   {0x323, 0x323},   {0x1E80, 0x1E85},
      {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF9}, {0x2020, 0x2020}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4},
      {0x20A6, 0x20A6}, {0x20A8, 0x20AB}, {0x20AD, 0x20AE}, {0x20B1, 0x20B2}, {0x20B4, 0x20B5},
      {0x20B8, 0x20BA}, {0x20BD, 0x20BD}, {0x20BF, 0x20BF}, {0x2113, 0x2113}};
  const std::vector<std::pair<char32_t, char32_t>> greek = {
      {0x37E, 0x37E}, {0x384, 0x38A}, {0x38C, 0x38C}, {0x38E, 0x3A1}, {0x3A3, 0x3CE}};
  const std::vector<std::pair<char32_t, char32_t>> cyrillic = {
      {0x301, 0x301}, {0x400, 0x45F}, {0x490, 0x491}, {0x4B0, 0x4B1}, {0x2116, 0x2116}};
  const std::vector<std::pair<char32_t, char32_t>>* rows[6] = {&latin, &extended, &greek,
                                                               &cyrillic, &latin, &extended};
  // The repeated spaces and letters of every subset, which lookup order makes harmless.
  const std::u32string repeated = U" \u00A0ab";
  for (int i = 0; i < 6; ++i) {
    const Face face = face_of(i);
    for (char32_t cp = 0; cp < 0x20000; ++cp) {
      bool listed = repeated.find(cp) != std::u32string::npos;
      for (auto [first, last] : *rows[i]) listed = listed || (cp >= first && cp <= last);
      // Fails in both directions: a listed code point without a glyph, and a mapped one that is
      // not listed.
      if ((face.glyph(cp) != 0) != listed) {
        ADD_FAILURE() << "face " << i << " U+" << std::hex << static_cast<std::uint32_t>(cp);
      }
    }
  }
}

// Takes the sample WOFF apart, changes one field and checks the refusal.
TEST(Face, RefusesDamagedWoffFiles) {
  const std::string woff = testing::face_file(2);
  const font::Bytes in(woff);
  // the first compressed table
  std::size_t entry = 44;
  while (*in.u32(entry + 8) == *in.u32(entry + 12)) entry += 20;
  const std::uint32_t offset = *in.u32(entry + 4), stored = *in.u32(entry + 8);
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  std::vector<Case> cases;
  // The length field in the header still gives the old size, which no longer matches.
  cases.push_back({"cut short", woff.substr(0, woff.size() - 1), "damaged WOFF header"});
  cases.push_back({"empty", "", "not a font file"});
  std::string bad = woff;
  // The table now starts where the file ends, so none of its bytes can be sliced.
  font::set32(bad, entry + 4, static_cast<std::uint32_t>(woff.size()));
  cases.push_back({"table past the end", bad, "damaged WOFF table directory"});
  bad = woff;
  // The last byte of the stream belongs to the Adler-32 value, so the data still inflates to the
  // right length and only the final comparison fails.
  bad[offset + stored - 1] ^= 1;
  cases.push_back({"checksum", bad, "a WOFF table fails its Adler-32 check"});
  bad = woff;
  // Inflating stays under the raised limit and succeeds, and the size comparison after it refuses.
  font::set32(bad, entry + 12, *in.u32(entry + 12) + 1);
  cases.push_back({"longer than it inflates", bad, "a WOFF table has the wrong length"});
  bad = woff;
  // The claimed length is also the inflate limit, so here inflating itself fails. The stored
  // length must stay below the lowered value, or the table would count as uncompressed.
  font::set32(bad, entry + 12, *in.u32(entry + 12) - 1);
  cases.push_back({"shorter than it inflates", bad,
                   "a WOFF table does not inflate: more output than the limit"});
  bad = woff;
  // The low four bits become 9 where zlib has 8 for deflate.
  bad[offset] = 0x79;
  cases.push_back({"not zlib", bad, "a WOFF table is not a zlib stream"});
  bad = woff;
  // Only the signature changes, so the refusal rests on these four bytes.
  bad.replace(0, 4, "OTTO");
  cases.push_back({"CFF", bad, "CFF outlines are not supported"});
  for (const Case& c : cases) {
    auto face = Face::from_bytes(c.bytes);
    ASSERT_FALSE(face.ok()) << c.what;
    EXPECT_EQ(face.error(), c.error) << c.what;
  }
  // The file is intact here and only the face index is wrong.
  EXPECT_EQ(Face::from_bytes(woff, 1).error(), "no face 1 in the font");
}

// The decoded sfnt reads as a font of its own, with the same answers.
TEST(Face, ReadsTheSfntAWoffHolds) {
  const std::string woff = testing::face_file(3);
  const auto sfnt = sfnt_from_woff(woff);
  ASSERT_TRUE(sfnt.ok());
  const Face from_woff = *Face::from_bytes(woff), from_sfnt = *Face::from_bytes(*sfnt);
  // The cyrillic face maps U+0416 and U+2116 but neither A nor U+4E2D, so glyph 0 is compared as
  // well.
  for (char32_t cp : {U'A', U'\u0416', U'\u2116', U'\u4E2D'}) {
    EXPECT_EQ(from_woff.glyph(cp), from_sfnt.glyph(cp));
  }
  EXPECT_EQ(from_sfnt.table(font::tag("glyf")), from_woff.table(font::tag("glyf")));
}

}  // namespace
}  // namespace kavrin_pdf_out
