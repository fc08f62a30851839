// Fuzz target for the text recogniser's answer: any bytes give words or none, never a crash; a
// word holds what its checks promise.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_model/result.hpp"
#include "kavrin_sheets/ocr.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_sheets::ocr;
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const auto words = interpret(answer, 100, 50);
  if (!words) return 0;
  if (words->size() > kMostWords) kavrin_model::fatal("too many words");
  for (const Word& w : *words) {
    const auto [left, top, right, bottom] = w.pixel_box;
    if (w.text.empty() || w.text.size() > 4 * kWordCharacters) kavrin_model::fatal("a bad text");
    if (!(left < right && right <= 100 && top < bottom && bottom <= 50))
      kavrin_model::fatal("a word outside the picture");
    if (!(w.confidence >= 0 && w.confidence <= 1)) kavrin_model::fatal("a bad confidence");
  }
  return 0;
}
