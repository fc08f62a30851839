// kavrin-ocr: a binary PGM picture on standard input, the words found in it as "kavrin.ocr/1" on
// standard output.
#include <omp.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kavrin_readers/io.hpp"
#include "kavrin_readers/recognise.hpp"
#include "kavrin_readers/sandbox.hpp"

int main() {
  using namespace kavrin_readers;
  // Recognition runs on one thread: with no active levels of parallelism allowed, every
  // parallel region of the recogniser is run by the calling thread alone.
  omp_set_max_active_levels(0);
  sandbox::enter({.address_space = 2ull << 30, .cpu_seconds = 300});
  bool too_long = false;
  const auto input = read_input(ocr::kInputLimit, too_long);
  if (!input && !too_long) return 1;
  const std::string tessdata = ocr::tessdata_folder();
  const auto picture = input ? ocr::check_picture(input->bytes()) : std::nullopt;
  if (!picture) {
    const std::string reader = ocr::reader_text(ocr::languages_in(tessdata));
    return sandbox::seal() && write_output(ocr::picture_error(reader)) ? 0 : 1;
  }
  const auto recogniser = ocr::Recogniser::load(tessdata);
  if (!recogniser || !sandbox::seal()) return 1;
  const auto words = ocr::keep_words(recogniser->words(*picture), picture->w, picture->h);
  // The process ends here: the recogniser's tables are left to it rather than taken down.
  std::_Exit(write_output(ocr::ok_answer(recogniser->reader(), words)) ? 0 : 1);
}
