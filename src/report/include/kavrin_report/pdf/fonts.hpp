#pragma once
// The six font faces of all PDF output, and the text questions the layout asks of them: which
// face draws a character and how wide it is, how a text splits into runs of one face, how it
// breaks into lines, and what replaces the characters no face draws.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_model/result.hpp"
#include "kavrin_pdf_out/face.hpp"

namespace kavrin_report::pdf {

// Faces, by number: 0 Regular Latin, 1 Regular Latin extended, 2 Regular Greek, 3 Regular
// Cyrillic, 4 SemiBold Latin, 5 SemiBold Latin extended.
inline constexpr std::size_t kFaces = 6;

// The face that draws a character and the advance of its glyph in em.
struct Glyph {
  std::uint8_t face;
  float advance;
};

// Consecutive characters set in one face, and the sum of their advances in em, in text order.
struct Run {
  std::uint8_t face;
  std::string text;
  float advance = 0;
  bool operator==(const Run&) const = default;
};

class Fonts {
 public:
  // Parses the six embedded faces; the error is the font reader's reason, "font: " first.
  static kavrin_model::Result<Fonts, std::string> load();
  // The embedded font file of a face, as the font package ships it.
  static std::string_view file(std::size_t face);

  std::optional<Glyph> glyph(char32_t c, bool semibold) const;
  // The width in points of `text` set in the regular faces at `size` points.
  float width(std::string_view text, float size) const;
  // The runs of `text` in order; characters that no face has are left out.
  std::vector<Run> runs(std::string_view text, bool semibold) const;
  // `text` with white-space controls as spaces, the narrow no-break space as a no-break space,
  // the rightwards arrow as "->" and every other character no face has as "<U+XXXX>".
  std::string clean(std::string_view text) const;
  // The lines of the cleaned `text` set at `size` points within `largest` points: at least one.
  std::vector<std::string> wrap(std::string_view text, bool semibold, float size,
                                float largest) const;

  const kavrin_pdf_out::Face& face(std::size_t face) const { return faces_[face]; }

 private:
  std::optional<Glyph> look_up(char32_t c, bool semibold) const;

  std::vector<kavrin_pdf_out::Face> faces_;
  // The answers for the code points of the Latin, Greek and Cyrillic blocks, by weight, looked
  // up once at load (face kNone: no face has the character).
  static constexpr char32_t kTabled = 0x500;
  static constexpr std::uint8_t kNone = 0xFF;
  std::array<std::vector<Glyph>, 2> tabled_;
};

}  // namespace kavrin_report::pdf
