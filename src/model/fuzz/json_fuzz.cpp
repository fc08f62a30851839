// Fuzz target for the JSON text reader: any bytes must give a value or an error, never a crash,
// and a value written compactly must read back equal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/quoted.hpp"
#include "kavrin_model/result.hpp"

namespace {

struct Row {
  std::string name;
  std::optional<double> size;
  std::vector<std::uint32_t> counts;
  std::map<std::string, bool> flags;
  static constexpr std::string_view json_name = "Row";
  static constexpr auto json_fields() {
    using kavrin_model::json::field;
    return std::tuple{field("name", &Row::name), field("size", &Row::size),
                      field("counts", &Row::counts), field("flags", &Row::flags)};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_model;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)json::quoted(text);
  (void)json::from_text<std::vector<Row>>(text);
  auto value = json::parse(text);
  if (value.ok()) {
    (void)json::from_value<std::vector<Row>>(*value);
    std::string written;
    json::write_value(written, *value);
    auto again = json::parse(written);
    if (!again.ok() || !(*again == *value)) fatal("compact text does not read back equal");
  }
  return 0;
}
