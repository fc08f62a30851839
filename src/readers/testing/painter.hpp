#pragma once
// The sheet painter over cairo: realistic drawing sheets (frame, title block with labels in six
// languages, dimensions, notes, a part outline with holes and hatching) as vector PDFs or as
// grey pictures, and text windows for the recogniser. Text is set in DejaVu Sans loaded from its
// file with FreeType, so the output does not depend on the machine's font configuration.

#include <cstdint>
#include <string>
#include <vector>

namespace kavrin_readers::testing {

// What changes between two versions of a sheet.
struct Sheet {
  std::string number = "KV-1001";
  std::string material = "S235JR";
  std::string thickness = "3";
  std::string revision = "B";
  std::string scale = "1:1";
  std::string date = "2026-01-15";
  double hole = 10;    // diameter of the holes, mm
  double width = 120;  // the part's outline, mm
  double height = 80;
  bool a3 = true;      // A3 landscape, else A4 landscape
  std::string language = "de";  // of the title block's labels: de, en, fr, it, es or pl
  std::string fit = "H7";       // of the holes
  std::string hole_text{};      // the holes' dimension as painted; empty: Ø, the diameter, the fit
  bool labels_inline = false;   // each title-block value on its label's line ("Revision: B")
};

// The sheet as a one-page vector PDF, byte for byte the same on every run.
std::string sheet_pdf(const Sheet& sheet);

// A grey picture, rows from the top, 0 black and 255 white.
struct Grey {
  std::uint32_t w = 0, h = 0;
  std::vector<unsigned char> pixels;
};

// The sheet painted at `dpi`.
Grey sheet_picture(const Sheet& sheet, double dpi);

// One line of words painted at 300 dpi, `size_mm` high, with a margin; the ink box of each
// word in pixels (left, top, right, bottom).
struct Window {
  Grey picture;
  std::vector<std::string> words;
  std::vector<std::vector<double>> boxes;
};
Window text_window(const std::vector<std::string>& words, double size_mm);

// The picture as the recogniser's request: "P5\n" w " " h "\n255\n" and the pixels.
std::string pgm(const Grey& picture);

}  // namespace kavrin_readers::testing
