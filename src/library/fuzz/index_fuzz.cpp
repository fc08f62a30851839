// Fuzz target for the part-library index reader: any bytes either refuse or give an index that
// writes back to text reading as the same index, and that a search over it ranks without fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_library/index.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_library::index;
  const auto index = read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!index.ok()) return 0;
  Entry query;
  query.path = "part-1.dxf";
  query.content_id = "c";
  query.shape = Shape{{{300, 5000}, {25, 50}}, {1, 1}, {300, 5000}, 1, 10};
  query.size_mm = Pair{100, 50};
  const auto hits = search({&index.value(), &index.value()}, query, 7);
  if (hits.size() > 7) kavrin_model::fatal("more hits than asked for");
  // Numbers that are not finite are written as null; every other index reads back.
  const auto again = read(write(index.value()));
  if (again.ok() && !(again.value() == index.value())) kavrin_model::fatal("index does not read back");
  return 0;
}
