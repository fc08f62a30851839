// The recogniser's request check on any bytes: a picture it accepts lies wholly in the request.
#include <cstddef>
#include <cstdint>

#include "kavrin_readers/ocr.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  if (const auto picture = kavrin_readers::ocr::check_picture(request)) {
    const auto* end = reinterpret_cast<const unsigned char*>(data + size);
    if (picture->pixels + std::uint64_t{picture->w} * picture->h != end) __builtin_trap();
  }
  return 0;
}
