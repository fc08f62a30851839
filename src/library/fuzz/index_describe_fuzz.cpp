// Fuzz target for describe: any bytes named as a drawing give an entry that holds a shape or a
// problem, never both, and whose document reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_library/index.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_library::index;
  const Entry entry = describe("x.dxf", std::string_view(reinterpret_cast<const char*>(data), size));
  if (entry.shape.has_value() == entry.problem.has_value()) kavrin_model::fatal("shape and problem");
  Index index;
  index.entries.push_back(entry);
  const auto again = read(write(index));
  if (!again.ok() || !(again.value() == index)) kavrin_model::fatal("entry does not read back");
  return 0;
}
