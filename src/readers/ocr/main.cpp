// kavrin-ocr: a binary PGM picture on standard input, the words found in it as "kavrin.ocr/1" on
// standard output.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kavrin_readers/io.hpp"
#include "kavrin_readers/recognise.hpp"
#include "kavrin_readers/sandbox.hpp"

extern char** environ;

namespace {

// The OpenMP runtime reads its settings before main: recognition runs on one thread only when
// the program is started with OMP_THREAD_LIMIT=1, so it starts itself once more with it.
void run_on_one_thread(char** argv) {
  const char* limit = std::getenv("OMP_THREAD_LIMIT");
  if (limit && std::strcmp(limit, "1") == 0) return;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "OMP_THREAD_LIMIT=", 17) != 0) env.push_back(*e);
  }
  static char one[] = "OMP_THREAD_LIMIT=1";
  env.push_back(one);
  env.push_back(nullptr);
  ::execve("/proc/self/exe", argv, env.data());
  ::_exit(1);
}

}  // namespace

int main(int, char** argv) {
  using namespace kavrin_readers;
  run_on_one_thread(argv);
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
