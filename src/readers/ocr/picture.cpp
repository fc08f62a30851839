/*
 * Checks a binary PGM request and gives back its size with a view of its pixels. check_picture
 * moves one offset through the header: number reads the width and then the height, each time
 * leaving the offset after the white-space byte, and past the maximum value it marks the first
 * pixel. Nothing is copied, so the request must outlive the Picture.
 */
#include "kavrin_readers/ocr.hpp"

namespace kavrin_readers::ocr {
namespace {

bool white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// 1 to 5 digits at `at`, followed by one white-space byte, which is passed over too.
std::optional<std::uint32_t> number(std::string_view text, std::size_t& at) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (++digits > 5) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(text[at++] - '0');
  }
  if (digits == 0 || at >= text.size() || !white(text[at])) return std::nullopt;
  ++at;
  return value;
}

}  // namespace

std::optional<Picture> check_picture(std::string_view request) {
  if (request.size() > kInputLimit || request.size() < 3) return std::nullopt;
  if (request[0] != 'P' || request[1] != '5' || !white(request[2])) return std::nullopt;
  std::size_t at = 3;
  const auto w = number(request, at);
  if (!w) return std::nullopt;
  const auto h = number(request, at);
  if (!h) return std::nullopt;
  if (request.substr(at, 3) != "255" || at + 3 >= request.size() || !white(request[at + 3])) {
    return std::nullopt;
  }
  at += 4;
  // Multiplied in 64 bits: two numbers of five digits reach 9,999,800,001, which 32 bits cannot
  // hold.
  const std::uint64_t pixels = std::uint64_t{*w} * *h;
  if (*w == 0 || *h == 0 || pixels > kPixelLimit || request.size() - at != pixels) {
    return std::nullopt;
  }
  return Picture{*w, *h, reinterpret_cast<const unsigned char*>(request.data() + at)};
}

}  // namespace kavrin_readers::ocr
