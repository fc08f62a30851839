// Fuzz target for the version tool: any bytes give an object whose "format" is one of the five
// answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_engine/tools/version.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace json = kavrin_model::json;
  const json::Value answer =
      kavrin_engine::tools::version(std::string_view(reinterpret_cast<const char*>(data), size));
  const json::Object* object = answer.as_object();
  const json::Value* format = object ? object->find("format") : nullptr;
  if (!format) kavrin_model::fatal("no format");
  if (format->is_null()) return 0;
  const std::string* name = format->as_string();
  if (!name || (*name != "dwg" && *name != "dxf" && *name != "pdf" && *name != "step"))
    kavrin_model::fatal("unknown format");
  return 0;
}
