/*
 * Hands the shared font set to the PDF library: one function registers the faces in a new
 * document, the other draws text that may need several faces. Both rely on one numbering, since
 * faces are added in index order and each run names its face by that index.
 */
#include "kavrin_report/pdf/document.hpp"

#include <cmath>
#include <numbers>

namespace kavrin_report::pdf {

model::ReportResult<kavrin_pdf_out::Document> document_with_faces() {
  kavrin_pdf_out::Document document;
  for (std::size_t face = 0; face < kFaces; ++face) {
    if (!document.add_font(Fonts::file(face))) {
      return kavrin_model::fail(model::ReportError::write("font"));
    }
  }
  return document;
}

void draw_runs(kavrin_pdf_out::Canvas& canvas, const Fonts& fonts, kavrin_pdf_out::Point at,
               float size, std::string_view text, bool semibold, kavrin_pdf_out::Rgb colour,
               float rotation_deg) {
  const double turn = static_cast<double>(rotation_deg) * std::numbers::pi / 180.0;
  const auto cos = static_cast<float>(std::cos(turn)), sin = static_cast<float>(std::sin(turn));
  float along = 0;
  for (const Run& run : fonts.runs(text, semibold)) {
    // Each run starts where the widths before it end, along the turned baseline: at 90 degrees,
    // after 20 units of text, the next run starts at y - 20 and practically the same x.
    canvas.draw_text({at.x + along * cos, at.y - along * sin}, run.face, size, run.text, colour,
                       rotation_deg);
    along += size * run.advance;
  }
}

}  // namespace kavrin_report::pdf
