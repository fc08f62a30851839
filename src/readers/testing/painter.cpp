/*
 * Draws a technical sheet with cairo in millimetres, y downwards, and returns it as PDF bytes or
 * as a grey raster. Both sheet functions take the page size, scale the context to their own unit
 * and then run the same painting code, so the PDF and the picture show the same ink. Rasters are
 * painted as coverage on an A8 surface, copied without row padding and then inverted to grey. Text
 * windows skip the millimetre scale and work directly in pixels, measuring the words first and
 * painting them second. All text shares one font face that is loaded on first use and kept.
 */
#include "painter.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kavrin_readers::testing {
namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 420 mm become about 1190.6 points.
constexpr double kPointsPerMm = 72 / 25.4;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans as a cairo font face, loaded once.
cairo_font_face_t* dejavu() {
  // The initialiser runs on the first call only; if it throws, the next call tries again. The
  // FreeType face must stay open because the cairo face refers to it.
  static cairo_font_face_t* face = [] {
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontFile, 0, &ft) != 0) {
      throw std::runtime_error(std::string("cannot load ") + kFontFile);
    }
    return cairo_ft_font_face_create_for_ft_face(ft, 0);
  }();
  return face;
}

// Text with its baseline starting at (x, y) in mm of a page whose y runs downwards.
void text(cairo_t* cr, double x, double y, double size, const std::string& s) {
  cairo_set_font_face(cr, dejavu());
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// A horizontal dimension from x0 to x1 at height y with its text above the line.
void dimension(cairo_t* cr, double x0, double x1, double y, const std::string& label) {
  cairo_set_line_width(cr, 0.18);
  line(cr, x0, y, x1, y);
  for (double x : {x0, x1}) line(cr, x, y - 2, x, y + 2);
  // The label is not measured: it starts a fixed 6 mm left of the middle. From 40 to 160 the
  // middle is 100 and the text starts at 94.
  text(cr, (x0 + x1) / 2 - 6, y - 1.2, 3.5, label);
}

// The title block's labels in the sheet's language: number, material, thickness, scale, sheet,
// date, revision, name.
const char* const* labels(const std::string& language) {
  // The rows must stay in the order of `languages` below, and the columns in the order of `values`
  // in `title_block`, since both are matched by index alone.
  static const char* const kLabels[][8] = {
      {"Zeichnungsnummer", "Werkstoff", "Blechdicke", "Maßstab", "Blatt", "Datum", "Revision",
       "Benennung"},
      {"Drawing number", "Material", "Thickness", "Scale", "Sheet", "Date", "Revision", "Title"},
      {"Numéro de plan", "Matériau", "Épaisseur", "Échelle", "Feuille", "Date", "Révision",
       "Désignation"},
      {"Numero disegno", "Materiale", "Spessore", "Scala", "Foglio", "Data", "Revisione",
       "Denominazione"},
      {"Número de plano", "Material", "Espesor", "Escala", "Hoja", "Fecha", "Revisión",
       "Denominación"},
      {"Numer rysunku", "Materiał", "Grubość", "Podziałka", "Arkusz", "Data", "Rewizja", "Nazwa"},
  };
  const char* languages[] = {"de", "en", "fr", "it", "es", "pl"};
  for (int i = 0; i < 6; ++i) {
    if (language == languages[i]) return kLabels[i];
  }
  throw std::invalid_argument("no labels in " + language);
}

// (right, bottom) is the block's lower right corner; the block grows left and up from it, as four
// rows of 10 mm in two columns of 90 mm.
void title_block(cairo_t* cr, double right, double bottom, const Sheet& s) {
  const double w = 180, h = 40, x = right - w, y = bottom - h;
  cairo_set_line_width(cr, 0.35);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  for (int row = 1; row < 4; ++row) line(cr, x, y + row * 10, right, y + row * 10);
  line(cr, x + 90, y, x + 90, bottom);
  const char* const* label = labels(s.language);
  const std::string values[] = {s.number, s.material, s.thickness + " mm", s.scale,
                                "1/1",    s.date,     s.revision,          "Halter"};
  for (int i = 0; i < 8; ++i) {
    // Fields fill row by row, left then right. Field 5, the date, has column 5 % 2 = 1 and row 5 /
    // 2 = 2, so it starts at x + 91.5, y + 20.
    const double fx = x + (i % 2) * 90 + 1.5, fy = y + (i / 2) * 10;
    if (s.labels_inline) {
      text(cr, fx, fy + 6.5, 3.5, std::string(label[i]) + ": " + values[i]);
      continue;
    }
    text(cr, fx, fy + 3.2, 2.2, label[i]);
    text(cr, fx, fy + 8.4, 3.5, values[i]);
  }
}

void part(cairo_t* cr, const Sheet& s) {
  const double x = 40, y = 60;
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, x, y, s.width, s.height);
  cairo_stroke(cr);
  // Hole centres lie 20 mm inside the left and right edges: at 60 and 140 for a part 120 mm wide
  // starting at 40.
  for (double cx : {x + 20, x + s.width - 20}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, y + s.height / 2, s.hole / 2, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
  // Hatching of a section at the part's right.
  cairo_save(cr);
  cairo_rectangle(cr, x + s.width + 15, y, 12, s.height);
  // Keeps the rectangle as the current path, so the stroke below can outline it. The clip confines
  // the hatching to the box and lasts until cairo_restore; without that, the dimension and texts
  // after it would be cut away.
  cairo_clip_preserve(cr);
  cairo_set_line_width(cr, 0.35);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 0.18);
  // Each line rises at 45 degrees from the bottom edge to the top. Starting at -height lets lines
  // enter through the left side: with height 80, the line at d = -80 just reaches the top left
  // corner. The clip removes what falls outside.
  for (double d = -s.height; d < 12 + s.height; d += 3) {
    line(cr, x + s.width + 15 + d, y + s.height, x + s.width + 15 + d + s.height, y);
  }
  cairo_restore(cr);
  // The cast drops any fraction, so a width of 122.5 would be labelled 122.
  dimension(cr, x, x + s.width, y - 10, std::to_string(static_cast<int>(s.width)));
  char hole[32];
  // %g prints no needless zeros: 10 gives "Ø10 H7" and 10.5 gives "Ø10.5 H7". The result is cut to
  // fit the buffer.
  std::snprintf(hole, sizeof hole, "\xc3\x98%g %s", s.hole, s.fit.c_str());
  text(cr, x + 12, y + s.height / 2 - s.hole / 2 - 3, 3.5, s.hole_text.empty() ? hole : s.hole_text);
  text(cr, x, y + s.height + 12, 3.5, "M8x1.25");
  text(cr, x + 30, y + s.height + 12, 3.5, "Ra 3.2");
  // The literal is split because a hex escape takes every hex digit that follows; joined, the 0 of
  // "0.1" would become part of \xb1.
  text(cr, x + 60, y + s.height + 12, 3.5, "\xc2\xb1" "0.1");
}

void notes(cairo_t* cr, double y) {
  const char* lines[] = {"Nicht bemaßte Kanten entgratet.", "Tolérances générales ISO 2768-m.",
                         "Tolleranze generali ISO 2768-m.", "Tolerancias generales ISO 2768-m.",
                         "Krawędzie stępione."};
  double at = y;
  for (const char* l : lines) {
    text(cr, 20, at, 2.5, l);
    at += 4.5;
  }
}

// The ink of the whole sheet in mm, y downwards, in the current source.
void paint(cairo_t* cr, const Sheet& s, double w, double h) {
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, 10, 10, w - 20, h - 20);
  cairo_stroke(cr);
  part(cr, s);
  notes(cr, h - 45);
  title_block(cr, w - 10, h - 10, s);
}

void size_of(const Sheet& s, double& w, double& h) {
  w = s.a3 ? 420 : 297;
  h = s.a3 ? 297 : 210;
}

// Cairo may deliver the file in many pieces, in order; `closure` is the string that collects them
// and must outlive the surface's finish.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Grey grey_of(cairo_surface_t* surface) {
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  Grey g;
  g.w = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
  g.h = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  g.pixels.resize(std::size_t{g.w} * g.h);
  for (std::uint32_t y = 0; y < g.h; ++y) {
    // Cairo pads its rows, while Grey has none. An A3 sheet at 200 dpi is 3307 pixels wide with a
    // stride of 3308, so each row is copied on its own.
    std::copy_n(data + static_cast<std::ptrdiff_t>(y) * stride, g.w,
                g.pixels.begin() + static_cast<std::ptrdiff_t>(y) * g.w);
  }
  return g;
}

}  // namespace

std::string sheet_pdf(const Sheet& sheet) {
  double w = 0, h = 0;
  size_of(sheet, w, h);
  std::string out;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append, &out, w * kPointsPerMm, h * kPointsPerMm);
  // A fixed date keeps the output identical between runs; otherwise cairo would write the current
  // time.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kavrin-sample-sheets");
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPointsPerMm, kPointsPerMm);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  paint(cr, sheet, w, h);
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through `append`, so it must come before `out` is
  // returned.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

Grey sheet_picture(const Sheet& sheet, double dpi) {
  double w = 0, h = 0;
  size_of(sheet, w, h);
  const double scale = dpi / 25.4;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_A8, static_cast<int>(std::lround(w * scale)),
      static_cast<int>(std::lround(h * scale)));
  // An A8 surface holds coverage, which starts empty: ink is painted as coverage and then
  // turned into grey.
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  paint(cr, sheet, w, h);
  cairo_destroy(cr);
  Grey g = grey_of(surface);
  cairo_surface_destroy(surface);
  // Full coverage, 255, becomes black 0, and untouched paper, 0, becomes white 255.
  for (auto& p : g.pixels) p = static_cast<unsigned char>(255 - p);
  return g;
}

Window text_window(const std::vector<std::string>& words, double size_mm) {
  // Sizes here are pixels: 3.5 mm at 300 dpi is about 41.3 pixels, with a margin of about 82.7 on
  // each side.
  const double scale = 300 / 25.4, size = size_mm * scale, margin = 2 * size;
  // The picture's width depends on the words' advances, so a one-pixel surface serves just for
  // measuring.
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* measure = cairo_create(probe);
  cairo_set_font_face(measure, dejavu());
  cairo_set_font_size(measure, size);
  cairo_text_extents_t space{};
  cairo_text_extents(measure, " ", &space);
  Window window;
  double x = margin;
  std::vector<double> starts;
  for (const std::string& word : words) {
    cairo_text_extents_t e{};
    cairo_text_extents(measure, word.c_str(), &e);
    starts.push_back(x);
    const double baseline = margin + size;
    // Bearings lead from the pen position to the ink. y_bearing is negative for ink above the
    // baseline, which puts the box's top above it.
    window.boxes.push_back({x + e.x_bearing, baseline + e.y_bearing, x + e.x_bearing + e.width,
                            baseline + e.y_bearing + e.height});
    x += e.x_advance + space.x_advance;
  }
  cairo_destroy(measure);
  cairo_surface_destroy(probe);
  const int w = static_cast<int>(std::ceil(x + margin)), h = static_cast<int>(std::ceil(size + 2 * margin));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, dejavu());
  cairo_set_font_size(cr, size);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Uses the starts, face and size of the measuring pass; a change to one pass alone would move
    // the ink out of its boxes.
    cairo_move_to(cr, starts[i], margin + size);
    cairo_show_text(cr, words[i].c_str());
  }
  cairo_destroy(cr);
  window.picture = grey_of(surface);
  cairo_surface_destroy(surface);
  for (auto& p : window.picture.pixels) p = static_cast<unsigned char>(255 - p);
  window.words = words;
  return window;
}

std::string pgm(const Grey& picture) {
  std::string out = "P5\n" + std::to_string(picture.w) + " " + std::to_string(picture.h) + "\n255\n";
  out.append(picture.pixels.begin(), picture.pixels.end());
  return out;
}

}  // namespace kavrin_readers::testing
