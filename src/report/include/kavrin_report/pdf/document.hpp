#pragma once
// What every PDF of the reports starts from: a document with the six faces, and text drawn as
// runs of one face placed one after another at their advances.

#include <string_view>

#include "kavrin_pdf_out/document.hpp"
#include "kavrin_report/model/error.hpp"
#include "kavrin_report/pdf/fonts.hpp"

namespace kavrin_report::pdf {

// A document with the six faces registered in face order, so a run's face is its font; the
// error is "font" when the writer refuses one.
model::ReportResult<kavrin_pdf_out::Document> document_with_faces();

// Draws the runs of the cleaned `text` from its baseline start `at`, each where the one before
// ended along the baseline turned by `rotation_deg` degrees counter-clockwise.
void draw_runs(kavrin_pdf_out::Canvas& canvas, const Fonts& fonts, kavrin_pdf_out::Point at,
               float size, std::string_view text, bool semibold, kavrin_pdf_out::Rgb colour,
               float rotation_deg = 0);

}  // namespace kavrin_report::pdf
