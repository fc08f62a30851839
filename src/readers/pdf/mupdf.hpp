#pragma once
// The small C-like layer over MuPDF. MuPDF reports errors by longjmp (fz_try/fz_catch): every
// call that may throw is wrapped here, in functions that hold no C++ object across the jump, and
// no C++ exception ever passes through MuPDF's frames.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>
#include <cstdint>

namespace kavrin_readers::pdf {

// Bytes allocated through MuPDF, within a budget; while a picture is decoded its own allocations
// are bounded too.
struct Budget {
  std::uint64_t used = 0;
  std::uint64_t limit = 0;
  bool exhausted = false;
  bool decoding = false;
  std::int64_t picture_used = 0;
  std::int64_t picture_limit = 0;
  bool picture_exhausted = false;
};

// A context allocating through `budget`, warnings and error messages silenced; null on failure.
fz_context* new_context(Budget& budget);

// The advance of a glyph in units of the font size; 0 when MuPDF cannot tell.
float glyph_advance(fz_context* ctx, fz_font* font, int glyph, int wmode);

// The picture's pixels, decoded at no less than w × h where MuPDF can reduce while decoding;
// null when it cannot be decoded within the budget.
fz_pixmap* decode_image(fz_context* ctx, Budget& budget, fz_image* image, int w, int h);

// The pixmap converted to RGB without alpha; null on failure.
fz_pixmap* to_rgb(fz_context* ctx, Budget& budget, fz_pixmap* pixmap);

}  // namespace kavrin_readers::pdf
