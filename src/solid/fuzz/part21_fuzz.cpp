// The frame test and the unit scan of STEP files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_model/utf8.hpp"
#include "kavrin_solid/part21.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)kavrin_solid::part21::framing(bytes);
  (void)kavrin_solid::part21::length_units(kavrin_model::lossy_utf8(bytes));
  return 0;
}
