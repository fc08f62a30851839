// Writes the seed answers of the sheets fuzz targets into their folders below the corpus folder
// named on the command line.
#include <string>

#include "kavrin_sheets/testing/answers.hpp"
#include "seed_files.hpp"

int main(int argc, char** argv) {
  using namespace kavrin_sheets::testing;
  // Exit code 2 means wrong usage, while 1 at the end means that a seed failed to be written.
  if (argc != 2) return 2;
  bool ok = true;
  const std::string pdf = std::string(argv[1]) + "/pdf_answer_fuzz";
  const std::string ocr = std::string(argv[1]) + "/ocr_answer_fuzz";
  PdfAnswer drawn;
  // The literal is split after \x98 because a hex escape would otherwise swallow the digits 10.
  // The two bytes are a diameter-like letter Ø in UTF-8.
  drawn.pages[0].texts = {text_at("\xC3\x98" "10 H7", 100, 200), text_record("x", {0, 12, -12, 0, 5, 5})};
  drawn.pages[0].paths = {path_record("S", {0, 0, 0, 1, 10, 0, 2, 1, 2, 3, 4, 5, 6, 3, 1, 1, 2, 2, 4}),
                          path_record("F", {0, 1, 1, 1, 5, 5})};
  drawn.pages[0].skipped = "{\"shading\":3}";
  ok &= kavrin_fuzz::put_seed(pdf, "drawn", drawn.bytes());
  PdfAnswer scan;
  scan.pages[0].rotate = "90";
  // Twelve grey values fill the 4 by 3 raster, and the returned position links the image record to
  // them.
  const GreyAt grey = scan.add_grey(4, 3, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 255});
  scan.pages[0].images = {image_record({595, 0, 0, 842, 0, 0}, grey, 4, 3)};
  ok &= kavrin_fuzz::put_seed(pdf, "scan", scan.bytes());
  PdfAnswer refused;
  refused.status = "error";
  refused.error = "\"encrypted\"";
  ok &= kavrin_fuzz::put_seed(pdf, "error", refused.bytes());
  // Split again, since A and B are hex digits too.
  ok &= kavrin_fuzz::put_seed(ocr, "words", ocr_answer({{"H7", 95, {1, 2, 30, 20}}, {" \x07" "AB ", 40, {0, 0, 100, 50}}}));
  ok &= kavrin_fuzz::put_seed(ocr, "arrays", R"(["kavrin.ocr/1","ok",[["A",95,[0,1,2,3]]]])");
  return ok ? 0 : 1;
}
