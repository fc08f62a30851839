#pragma once
// The text recogniser's request check and answer "kavrin.ocr/1".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_readers::ocr {

// The largest request: the header and 4,000,000 pixels.
inline constexpr std::uint64_t kInputLimit = 4'000'100;
inline constexpr std::uint64_t kPixelLimit = 4'000'000;
inline constexpr std::size_t kWordLimit = 2'000;
inline constexpr std::size_t kWordCharacters = 80;

// A grey picture of the request: its pixels point into the request bytes.
struct Picture {
  std::uint32_t w = 0, h = 0;
  const unsigned char* pixels = nullptr;
};

// The request as a binary PGM picture: "P5", a white-space byte, the width, one, the height, one,
// "255", one, then exactly w·h pixel bytes; 1 ≤ w, h and w·h ≤ 4,000,000. Nothing otherwise.
std::optional<Picture> check_picture(std::string_view request);

// One word as the recogniser reports it, box in pixels of the picture (left, top, right, bottom).
struct Found {
  std::string text;
  float confidence = 0;
  int box[4] = {0, 0, 0, 0};
};

struct Word {
  std::string text;
  double confidence = 0;
  std::uint32_t box[4] = {0, 0, 0, 0};
};

// The words of the answer: control characters removed, trimmed, cut to 80 characters; empty
// texts, boxes empty after clipping to the picture and words past 2,000 left out; confidence
// clamped to 0..100 (not finite: 0) and rounded to one decimal.
std::vector<Word> keep_words(const std::vector<Found>& found, std::uint32_t w, std::uint32_t h);

// The answer texts.
std::string ok_answer(std::string_view reader, const std::vector<Word>& words);
std::string picture_error(std::string_view reader);

}  // namespace kavrin_readers::ocr
