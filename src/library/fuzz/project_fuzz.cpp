// Fuzz target for the project file reader: any bytes, under the command line's limits and under
// tiny ones, either refuse or give a project whose packages are the ones it names and which
// writes back to a file that reads as the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_library/project_file.hpp"
#include "kavrin_model/result.hpp"

namespace {

void check(std::string_view bytes, const kavrin_library::project::Limits& limits) {
  using namespace kavrin_library::project;
  const auto opened = read(bytes, limits);
  if (!opened.ok()) return;
  const Opened& o = opened.value();
  if (o.a.has_value() && !o.b.has_value()) kavrin_model::fatal("side a without side b");
  if (o.b && o.b->content_id().text() != o.project.b.content_id) {
    kavrin_model::fatal("package b is not the one the project names");
  }
  const auto file = o.b ? [&] {
    const Deliveries deliveries{o.a ? &*o.a : nullptr, *o.b};
    return write(o.project, &deliveries, limits);
  }()
                        : write(o.project, nullptr, limits);
  if (!file.ok()) return;  // a number that is not finite, or a larger project.json
  const auto again = read(file.value(), limits);
  if (!again.ok() || !(again.value().project == o.project)) kavrin_model::fatal("no round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes, {});
  check(bytes, {2, 100, 100});
  return 0;
}
