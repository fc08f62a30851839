// Reads arbitrary bytes as a font (WOFF or sfnt) and, when they read, draws and embeds a text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_pdf_out/document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kavrin_pdf_out::Document document;
  auto font = document.add_font(bytes);
  if (!font) return 0;
  const auto& face = document.face(*font);
  for (std::uint32_t g = 0; g < face.glyph_count(); ++g) {
    (void)face.advance(static_cast<std::uint16_t>(g));
    (void)face.components(static_cast<std::uint16_t>(g));
  }
  (void)document.begin_page(100, 100);
  document.draw_text({10, 10}, *font, 12, "Abc \xC3\xB3\xCE\xA9\xD0\x96", {});
  (void)document.finish();
  return 0;
}
