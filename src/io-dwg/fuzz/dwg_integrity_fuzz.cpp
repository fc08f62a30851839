// Fuzz target for the DWG recognition and integrity check: any bytes must give an outcome,
// never a crash, and a file that is not recognised as a checked release is never Damaged.
// The input is tried as it is and behind each checked family's release code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_io_dwg/integrity.hpp"
#include "kavrin_io_dwg/release.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_io_dwg;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)version(input);
  if (integrity::check(input) == Integrity::Damaged && !looks_like_dwg(input))
    kavrin_model::fatal("a file that is not DWG was found damaged");
  for (std::string_view code : {"AC1015", "AC1018"}) {
    std::string file(input);
    file.replace(0, std::min<std::size_t>(6, file.size()), code);
    (void)integrity::check(file);
  }
  return 0;
}
