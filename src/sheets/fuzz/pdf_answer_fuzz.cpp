// Fuzz target for the PDF reader's answer: any bytes give a document or one error, never a
// crash, a hang or an allocation beyond the budget; a document holds what its records promise.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_model/result.hpp"
#include "kavrin_sheets/answer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_sheets;
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  const auto document = answer::interpret("%PDF-1.7\n", answer);
  if (!document.ok()) return 0;
  if (document->pages.empty()) kavrin_model::fatal("a document without pages");
  for (const Page& page : document->pages) {
    if (!(page.width > 0) || !(page.height > 0)) kavrin_model::fatal("a page without size");
    for (const Text& t : page.texts)
      if (t.text.empty() || !(t.angle >= 0 && t.angle <= 360)) kavrin_model::fatal("a bad text");
    for (const Stroke& s : page.strokes)
      if (s.x1 == s.x2 && s.y1 == s.y2) kavrin_model::fatal("a stroke of no length");
    for (const Image& image : page.images) {
      if (image.grey && image.grey->bytes.size() != std::size_t{image.grey->w} * image.grey->h)
        kavrin_model::fatal("a raster of the wrong size");
    }
    if (answer::kind(page) != page.kind) kavrin_model::fatal("a page of another kind");
  }
  return 0;
}
