// The PDF reader's answer on any bytes, without the sandbox (MuPDF itself is not instrumented).
#include <cstddef>
#include <cstdint>

#include "kavrin_readers/pdf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer =
      kavrin_readers::pdf::answer({reinterpret_cast<const char*>(data), size});
  if (answer.size() < 4) __builtin_trap();
  return 0;
}
