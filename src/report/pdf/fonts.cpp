/*
 * Finds for each character the first face that can draw it, and builds measuring, splitting into
 * runs, cleaning and line wrapping on that lookup. load() parses the faces and then fills one
 * table per weight for the low code points; glyph() answers from the tables and searches the faces
 * for the rest. Text is meant to go through clean() before wrap(), because only clean() replaces
 * characters that no face has, while the measuring methods count them as zero wide.
 */
#include "kavrin_report/pdf/fonts.hpp"

#include "kavrin_model/utf8.hpp"

namespace kavrin_report::pdf {

// The font files, compiled in unchanged.
std::string_view font_file_0();
std::string_view font_file_1();
std::string_view font_file_2();
std::string_view font_file_3();
std::string_view font_file_4();
std::string_view font_file_5();

namespace {

using kavrin_model::fail;

// The faces in the order they are tried. Both weights end with faces 2 and 3, so a character found
// only there looks the same in regular and semibold text.
constexpr std::array<std::uint8_t, 4> kRegularOrder = {0, 1, 2, 3};
constexpr std::array<std::uint8_t, 4> kSemiboldOrder = {4, 5, 2, 3};

// Calls `f(code point, its UTF-8)` for each character; a malformed sequence is U+FFFD.
template <class F>
void each_char(std::string_view text, F&& f) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  while (!text.empty()) {
    const auto c = kavrin_model::read_utf8(text);
    f(c.code_point, c.valid ? text.substr(0, c.length) : kReplacement);
    text.remove_prefix(c.length);
  }
}

}  // namespace

kavrin_model::Result<Fonts, std::string> Fonts::load() {
  Fonts fonts;
  for (std::size_t face = 0; face < kFaces; ++face) {
    auto read = kavrin_pdf_out::Face::from_bytes(file(face));
    if (!read) return fail("font: " + read.error());
    fonts.faces_.push_back(std::move(read).value());
  }
  // The faces must all be loaded by now, because look_up() indexes faces_ by the numbers in the
  // order arrays.
  for (int semibold = 0; semibold < 2; ++semibold) {
    auto& table = fonts.tabled_[semibold];
    table.reserve(kTabled);
    for (char32_t c = 0; c < kTabled; ++c) {
      // kNone records that no face has the character, which a zero advance alone could not tell
      // from a real glyph without width.
      table.push_back(fonts.look_up(c, semibold != 0).value_or(Glyph{kNone, 0}));
    }
  }
  return fonts;
}

std::string_view Fonts::file(std::size_t face) {
  constexpr std::array<std::string_view (*)(), kFaces> kFiles = {
      font_file_0, font_file_1, font_file_2, font_file_3, font_file_4, font_file_5};
  // at() throws std::out_of_range for an index of kFaces or more.
  return kFiles.at(face)();
}

std::optional<Glyph> Fonts::glyph(char32_t c, bool semibold) const {
  if (c < kTabled) {
    const Glyph& g = tabled_[semibold ? 1 : 0][c];
    if (g.face == kNone) return std::nullopt;
    return g;
  }
  return look_up(c, semibold);
}

std::optional<Glyph> Fonts::look_up(char32_t c, bool semibold) const {
  for (std::uint8_t face : semibold ? kSemiboldOrder : kRegularOrder) {
    const kavrin_pdf_out::Face& f = faces_[face];
    // Glyph 0 is a font's missing-glyph shape, so it passes the search on to the next face. The
    // advance is kept per unit of font size: 500 at 1000 units per em becomes 0.5, or 5 at size
    // 10.
    if (const std::uint16_t g = f.glyph(c); g != 0) {
      return Glyph{face, static_cast<float>(f.advance(g)) /
                             static_cast<float>(f.metrics().units_per_em)};
    }
  }
  return std::nullopt;
}

// Measures in the regular weight only; semibold text needs the advances from runs() or wrap().
float Fonts::width(std::string_view text, float size) const {
  float sum = 0;
  each_char(text, [&](char32_t c, std::string_view) {
    if (const auto g = glyph(c, false)) sum += g->advance;
  });
  return size * sum;
}

std::vector<Run> Fonts::runs(std::string_view text, bool semibold) const {
  std::vector<Run> runs;
  each_char(text, [&](char32_t c, std::string_view bytes) {
    const auto g = glyph(c, semibold);
    // A character without a face is dropped and does not end the run, so its neighbours stay
    // together if they share a face.
    if (!g) return;
    if (runs.empty() || runs.back().face != g->face) runs.push_back({g->face, {}, 0});
    runs.back().text.append(bytes);
    runs.back().advance += g->advance;
  });
  return runs;
}

std::string Fonts::clean(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  each_char(text, [&](char32_t c, std::string_view bytes) {
    // Tested before the glyph lookup, so these become spaces at which wrap() can break, whatever
    // the faces hold for them.
    if (c == U'\t' || c == U'\n' || c == U'\r') {
      out.push_back(' ');
    } else if (c == 0x202F) {
      // U+00A0 keeps the no-break meaning: wrap() splits at the plain space only, so a grouped
      // number stays in one piece.
      out.append("\xC2\xA0");
    } else if (c == 0x2192) {
      out.append("->");
    } else if (!glyph(c, false)) {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      std::string digits;
      // Pads to four digits and grows beyond them when needed: 1 gives 0001 and 0x1F600 gives
      // 1F600.
      for (std::uint32_t v = c; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kDigits[v & 0xF]);
      out.append("<U+" + digits + ">");
    } else {
      out.append(bytes);
    }
  });
  return out;
}

std::vector<std::string> Fonts::wrap(std::string_view text, bool semibold, float size,
                                     float largest) const {
  const auto space_glyph = glyph(U' ', semibold);
  const float space = size * (space_glyph ? space_glyph->advance : 0.0f);
  std::vector<std::string> lines;
  std::string line;
  float line_width = 0;
  auto advance = [&](char32_t c) {
    const auto g = glyph(c, semibold);
    return g ? g->advance : 0.0f;
  };
  auto finish_line = [&] {
    lines.push_back(std::move(line));
    line.clear();
    line_width = 0;
  };
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Neighbouring spaces yield empty words, so leading, trailing and repeated spaces vanish: "
    // ab  cd " becomes "ab cd".
    if (word.empty()) continue;
    float sum = 0;
    each_char(word, [&](char32_t c, std::string_view) { sum += advance(c); });
    const float word_width = size * sum;
    if (!line.empty() && line_width + space + word_width <= largest) {
      line.push_back(' ');
      // Copied character by character so that malformed bytes enter the line as U+FFFD.
      each_char(word, [&](char32_t, std::string_view bytes) { line.append(bytes); });
      line_width += space + word_width;
      continue;
    }
    if (!line.empty()) finish_line();
    each_char(word, [&](char32_t c, std::string_view bytes) {
      const float w = size * advance(c);
      // The test for an empty line lets at least one character onto each line, so the loop
      // advances even when largest is narrower than any character.
      if (!line.empty() && line_width + w > largest) finish_line();
      line.append(bytes);
      line_width += w;
    });
  }
  // The result has at least one line, also for empty text; layout() calls front() on it without a
  // check.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace kavrin_report::pdf
