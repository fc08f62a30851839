#pragma once
// One TrueType font face read from its bytes (an sfnt or a WOFF 1.0 file): the character map,
// the horizontal metrics, the outlines and what a PDF font descriptor needs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"

namespace kavrin_pdf_out {

// Why a font was refused, as a short text.
using FontError = std::string;

struct FaceMetrics {
  std::uint16_t units_per_em = 1000;
  std::int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // head
  std::int16_t ascender = 0, descender = 0;                  // hhea
  std::int16_t cap_height = 0;        // OS/2 from version 2, else the ascender
  std::uint16_t weight_class = 400;   // OS/2
  std::int32_t italic_angle = 0;      // post, 16.16 fixed point
  bool fixed_pitch = false;           // post
};

class Face {
 public:
  // Reads face `index` of `bytes` (only 0 exists: collections are not read). The face keeps its
  // own copy of the decoded sfnt.
  static kavrin_model::Result<Face, FontError> from_bytes(std::string_view bytes,
                                                          std::uint32_t index = 0);

  // The glyph the character map gives `code_point`, 0 when it gives none.
  std::uint16_t glyph(char32_t code_point) const;
  // The advance of `glyph` in font units: glyphs at or past the last horizontal metric take its
  // advance; 0 when the face has no metric at all.
  std::uint16_t advance(std::uint16_t glyph) const;
  std::uint16_t glyph_count() const { return glyph_count_; }
  const FaceMetrics& metrics() const { return metrics_; }
  const std::string& postscript_name() const { return postscript_name_; }

  // The outline of `glyph` as the glyf table holds it; empty for a glyph without one or with
  // offsets that do not fit the table.
  std::string_view outline(std::uint16_t glyph) const;
  // The glyphs a composite outline is made of (none for a simple one).
  std::vector<std::uint16_t> components(std::uint16_t glyph) const;

  struct Table {
    std::uint32_t tag;
    std::size_t offset, length;
  };
  const std::vector<Table>& tables() const { return tables_; }
  // The bytes of table `tag`, empty when the face has none.
  std::string_view table(std::uint32_t tag) const;
  std::uint16_t horizontal_metrics() const { return h_metrics_; }

 private:
  struct Range {  // code points first..last map to glyph value + (cp - first), or value alone
    char32_t first, last;
    std::uint32_t value;
    bool constant;
  };
  kavrin_model::Status<FontError> read_tables();
  kavrin_model::Status<FontError> read_cmap();

  std::string sfnt_;
  std::vector<Table> tables_;
  std::vector<Range> cmap_;
  FaceMetrics metrics_;
  std::string postscript_name_;
  std::uint16_t glyph_count_ = 0;
  std::uint16_t h_metrics_ = 0;
  bool long_offsets_ = false;
};

// The sfnt a WOFF 1.0 file holds: header and table directory checked, each compressed table
// inflated through its zlib stream with the length and Adler-32 checks; the table checksums are
// the ones the directory gives.
kavrin_model::Result<std::string, FontError> sfnt_from_woff(std::string_view woff);

}  // namespace kavrin_pdf_out
