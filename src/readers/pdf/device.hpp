#pragma once
// The recording device: receives the page content from MuPDF's interpreter in PDF user space and
// hands texts, painted paths and pictures to the recorder.

#include <cstdint>
#include <vector>

#include "mupdf.hpp"
#include "recorder.hpp"

namespace kavrin_readers::pdf {

// What the device keeps between calls. A fill is held back until the next call, which may be the
// stroke of the same path: the fill-and-stroke operators then give one "B" path.
struct Content {
  Content(Recorder& r, Budget& b) : recorder(r), budget(b) {}

  Recorder& recorder;
  Budget& budget;
  fz_cookie cookie{};
  bool failed = false;  // a recording step failed: the page is unreadable
  int ignored = 0;  // depth of tiling patterns and soft masks: not page content

  bool held = false;
  const fz_path* held_path = nullptr;
  fz_matrix held_ctm{};
  std::vector<float> held_numbers;
  std::vector<float> numbers;  // the path being walked
  fz_matrix walk_ctm{};
  bool walk_failed = false;

  fz_text* last_text = nullptr;  // the text object shown last, kept

  void release() {
    if (!held) return;
    held = false;
    recorder.path('F', held_numbers, 0);
  }
};

// A new device recording into `content`, which outlives it; null on failure.
fz_device* new_recording_device(fz_context* ctx, Content& content);

}  // namespace kavrin_readers::pdf
