// Fuzz target for the DXF reader: any bytes, text or binary, give a drawing or one error, never a
// crash, a hang or a runaway allocation. The text codes run over the same bytes.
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
  (void)kavrin_io_dxf::text::mtext(bytes);
  (void)kavrin_io_dxf::text::plain(bytes);
  return 0;
}
