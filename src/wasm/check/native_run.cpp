// The core module's comparison run natively, for the check of the module build: two folders,
// the module's own proposal and a start time in; the answer of kv_run on standard output.
// Usage: kavrin_wasm_native_run <folder A> <folder B> <start>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "kavrin_model/json/value.hpp"
#include "kavrin_wasm/state.hpp"

namespace {

class StillHost final : public kavrin_wasm::Host {
 public:
  double now_ms() override { return 0; }
  void progress(std::int32_t, std::uint32_t, std::int32_t) override {}
  void partial(std::string_view) override {}
  std::optional<std::string> tool(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

std::uint32_t delivery(kavrin_wasm::ModuleState& state, const std::filesystem::path& folder) {
  const std::uint32_t handle = state.open();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    state.add(handle, entry.path().lexically_relative(folder).generic_string(), bytes.str());
  }
  return handle;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: kavrin_wasm_native_run <folder A> <folder B> <start>\n";
    return 2;
  }
  StillHost host;
  kavrin_wasm::ModuleState state(host);
  const std::uint32_t a = delivery(state, argv[1]);
  const std::uint32_t b = delivery(state, argv[2]);
  auto proposal = kavrin_model::json::parse(state.propose(a, b));
  const kavrin_model::json::Value* spec = proposal ? proposal->as_object()->find("spec") : nullptr;
  if (!spec) return 1;
  std::string text;
  kavrin_model::json::write_value(text, *spec);
  std::cout << state.run(text, a, b, argv[3]);
  return 0;
}
