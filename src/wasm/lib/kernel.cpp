#include "kavrin_wasm/kernel.hpp"

namespace kavrin_wasm {

namespace wire = kavrin_solid::kernel::wire;

kavrin_solid::kernel::Result<std::string> HostKernel::exchange(std::string_view request,
                                                                std::string_view payload) {
  // No answer stays empty, which the client reads as the reason "none".
  return host_.kernel(request, payload).value_or(std::string());
}

bool HostKernel::ready() {
  auto bytes = exchange(R"(["ready"])", {});
  if (!bytes) return false;
  const wire::Read read = wire::read_answer(*bytes);
  const auto* answer = std::get_if<wire::Answer>(&read.outcome);
  const bool* value = answer ? answer->value.as_bool() : nullptr;
  return value && *value;
}

}  // namespace kavrin_wasm
