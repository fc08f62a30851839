// The host's side of the requests: the frame head and the call, without OCCT.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_occt/frame.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto head = kavrin_occt::frame::read_head(bytes);
  if (!head) return 0;
  std::string_view rest = bytes.substr(kavrin_occt::frame::REQUEST_HEAD);
  if (rest.size() > head->json_size) rest = rest.substr(0, head->json_size);
  (void)kavrin_occt::frame::read_call(rest);
  return 0;
}
