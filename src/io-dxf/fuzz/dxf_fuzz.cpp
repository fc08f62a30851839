// Fuzz target for the DXF reader: any bytes, text or binary, give a drawing or one error, never a
// crash, a hang or a runaway allocation; read again with the number of entities they gave, they
// give the same entities. The text codes run over the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_io_dxf/read.hpp"
#include "kavrin_io_dxf/text.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto drawing = kavrin_io_dxf::read(bytes);
  if (drawing.ok() && drawing->entities.size() > 2'000'000 + 65'536)
    kavrin_model::fatal("the entity limit was passed by more than one record can give");
  if (drawing.ok()) {
    const auto again = kavrin_io_dxf::read(bytes, drawing->entities.size());
    if (!again.ok() || again->entities.size() != drawing->entities.size())
      kavrin_model::fatal("a drawing read again with its entities' number reads otherwise");
    for (std::size_t k = 0; k < drawing->entities.size(); ++k)
      if (!(again->entities[k].shape() == drawing->entities[k].shape()))
        kavrin_model::fatal("a drawing read again with its entities' number reads otherwise");
  }
  (void)kavrin_io_dxf::text::mtext(bytes);
  (void)kavrin_io_dxf::text::plain(bytes);
  return 0;
}
