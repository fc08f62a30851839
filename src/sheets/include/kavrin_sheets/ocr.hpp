#pragma once
// Text recognition of scans: a window of a picture's grey raster is sent to the outside text
// recogniser as a raw PGM picture; its answer "kavrin.ocr/1" is checked and the words placed on
// the page, where the words at a place and their line are found.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_sheets/model.hpp"

namespace kavrin_sheets::ocr {

// The outside text recogniser: answer bytes for a PGM picture, or none.
class Recogniser {
 public:
  virtual ~Recogniser() = default;
  virtual std::optional<std::string> read(std::string_view pgm) = 0;
};

// The largest window sent, in pixels.
inline constexpr std::uint64_t kMostWindowPixels = 4'000'000;
// The most words one answer may hold.
inline constexpr std::size_t kMostWords = 2000;
// Characters kept of one word.
inline constexpr std::size_t kWordCharacters = 80;

struct Window {
  std::vector<std::uint8_t> bytes;  // w × h, rows from the top
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  Box box{};  // on the page, mm
};

// One word of an answer as written: text, confidence in percent, [left, top, right, bottom].
struct RawWord {
  std::string t;
  double c = 0;
  std::array<double, 4> b{};
};

struct Word {
  std::string text;   // 1 to 80 characters, no control characters, trimmed
  double confidence;  // 0 to 1
  std::array<double, 4> pixel_box;  // left, top, right, bottom in pixels of the window
};

struct PlacedWord {
  Word word;
  Box box;  // on the page, mm
};

struct Reading {
  std::vector<std::string> line_words;  // left to right
  std::vector<std::string> words;       // those over the target, left to right
  double confidence = 0;                // the least of the line's words
  Box line_box{};
  Box words_box{};
};

// The part of a picture (its grey raster filling `picture` unturned) under `region`.
std::optional<Window> window(const Grey& grey, const Box& picture, const Box& region);

// The request for a window: "P5\n<w> <h>\n255\n" and the grey bytes.
std::string request(const Window& window);

// The words of a window as the recogniser reads them, placed on the page; none when it gives
// no answer or an unusable one.
std::optional<std::vector<PlacedWord>> read(Recogniser& recogniser, const Window& window);

// The checked words of an answer for a picture of width × height pixels; none when unusable.
std::optional<std::vector<Word>> interpret(std::string_view answer, std::uint64_t width,
                                           std::uint64_t height);

// The words over `target` and the line they stand on; none without a hit or with a hit less
// sure than `least_confidence`.
std::optional<Reading> line_at(const std::vector<PlacedWord>& words, const Box& target,
                               double least_confidence);

}  // namespace kavrin_sheets::ocr
