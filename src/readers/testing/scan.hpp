#pragma once
// Scans made of painted sheets: a degrader of our own (quarter turns, shift, skew and scale with
// bilinear resampling, specks from a seeded generator, a box blur) and the embedding of the
// picture into a PDF page as one image filling it.

#include <cstdint>
#include <string>

#include "painter.hpp"

namespace kavrin_readers::testing {

struct Degrading {
  int quarter_turns = 0;   // counter-clockwise
  double shift_mm = 0;     // to the right and down
  double skew_degrees = 0;
  double scale = 1;
  int specks = 0;
  std::uint32_t seed = 1;
  int blur = 0;            // box blur radius in pixels
};

Grey degrade(const Grey& picture, double dpi, const Degrading& how);

struct Embedding {
  bool rotate_90 = false;     // the page says /Rotate 90
  bool one_bit = false;       // a 1-bit picture, dark below 128
  std::string invisible_text{};  // a text layer in render mode 3
};

// A one-page PDF whose page is the picture at `dpi`, as one Flate image.
std::string scan_pdf(const Grey& picture, double dpi, const Embedding& how = {});

}  // namespace kavrin_readers::testing
