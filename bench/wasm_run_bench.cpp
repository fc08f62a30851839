// The core module against the same layer built natively: the 1,000 + 1,000 part comparison, the
// opening of a 100 MB archive, instantiation with the about record, and the module sizes.
// The module's side runs in node (bench/wasm_run.mjs); build-wasm must hold the modules
// (make wasm-check).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "dxf_plate.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/write.hpp"
#include "kavrin_wasm/state.hpp"
#include "kavrin_zip/writer.hpp"
#include "plate_deliveries.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The native state needs a host to call back into. This one supplies only the clock: progress and
// partial results are dropped, so the native timing carries no cost of showing them.
class Host final : public kavrin_wasm::Host {
 public:
  double now_ms() override {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
  }
  void progress(std::int32_t, std::uint32_t, std::int32_t) override {}
  void partial(std::string_view) override {}
  // The empty optional means no answer, whichever tool is asked for.
  std::optional<std::string> tool(std::string_view, std::string_view) override { return {}; }
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The temporary stream closes at the end of the statement, so the bytes are handed over before
// node is started to read them.
void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Perforated-plate drawings stored until the archive holds 100 MB.
std::string archive() {
  auto drawing = kavrin_inspect::testing::plate(2000, 2000);
  // 95 by 95 gives 9,025 holes at a pitch of 20; the last centre is at 10 + 20 * 94 = 1890, inside
  // the plate of 2000.
  for (int x = 0; x < 95; ++x) {
    for (int y = 0; y < 95; ++y) drawing.hole(10 + 20.0 * x, 10 + 20.0 * y, 6);
  }
  const std::string dxf = drawing.dxf();
  kavrin_zip::Writer writer;
  // Only the drawings' bytes count, not the ZIP headers, and the last entry crosses the mark: at
  // 3,000,000 bytes each, i runs from 0 to 33, giving 34 entries and 102 MB.
  for (std::size_t i = 0; i * dxf.size() < 100'000'000; ++i) {
    if (!writer.add("sheet-" + std::to_string(i) + ".dxf", dxf, kavrin_zip::Method::Stored)) std::abort();
  }
  auto done = std::move(writer).finish();
  if (!done) std::abort();
  return std::move(done).value();
}

}  // namespace

int main() {
  // The process id keeps the folders of two simultaneous runs apart.
  const fs::path work = fs::temp_directory_path() / ("kavrin-wasm-run-" + std::to_string(getpid()));
  fs::create_directories(work / "a");
  fs::create_directories(work / "b");
  Host host;
  kavrin_wasm::ModuleState state(host);
  std::uint32_t handles[2] = {state.open(), state.open()};
  for (int side = 0; side < 2; ++side) {
    const auto package = kavrin_bench::delivery(1000, side == 1, false);
    // Each file goes both to disk for node and into the native state, so the two sides compare the
    // same bytes.
    for (const auto& [name, bytes] : package.files()) {
      write(work / (side ? "b" : "a") / name, bytes);
      state.add(handles[side], name, bytes);
    }
  }
  const std::string proposed = state.propose(handles[0], handles[1]);
  std::string spec;
  // The run takes the value under "spec" alone, so it is cut out of the proposal and written back
  // as JSON text. This happens before the clock starts.
  if (auto parsed = kavrin_model::json::parse(proposed); parsed && parsed->as_object()) {
    if (const auto* found = parsed->as_object()->find("spec")) kavrin_model::json::write_value(spec, *found);
  }
  auto started = Clock::now();
  const std::string result = state.run(spec, handles[0], handles[1], "2026-01-02T03:04:05Z");
  const double native_run = ms_since(started);
  // An accepted run starts with exactly this text. Anything else ends the program here, before a
  // ratio could be formed from a refused run.
  if (result.find(R"({"result":)") != 0) {
    std::fprintf(stderr, "wasm_run_bench: the native run was refused: %.200s\n", result.c_str());
    return 1;
  }

  const std::string zip = archive();
  write(work / "archive.zip", zip);
  started = Clock::now();
  state.unzip(zip);
  const double native_unzip = ms_since(started);

  const fs::path modules = fs::path(KAVRIN_BUILD_WASM) / "bin";
  // The macro is joined to its neighbours at compile time, so it must be a string literal. The
  // single quotes keep spaces in paths from splitting arguments in the shell.
  const std::string command = "node " KAVRIN_SOURCE_DIR "/bench/wasm_run.mjs '" +
                              (modules / "kavrin-core.wasm").string() + "' '" +
                              (work / "a").string() + "' '" + (work / "b").string() + "' '" +
                              (work / "archive.zip").string() + "'";
  std::string line;
  if (FILE* node = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, node)) line += buffer;
    // pclose waits for node to end; the folder whose paths it was given may go only after that.
    pclose(node);
  }
  fs::remove_all(work);

  std::printf("native: run of 1,000 + 1,000 parts %.0f ms; kv_unzip of %.1f MB %.0f ms\n",
              native_run, static_cast<double>(zip.size()) / 1e6, native_unzip);
  std::printf("module: %s", line.empty() ? "node gave no answer\n" : line.c_str());
  double run_ms = 0, warm_ms = 0, unzip_ms = 0, warm_unzip_ms = 0;
  // Fields with %* are skipped and not counted, so 4 means that every wanted figure was found. The
  // keys must come in this order without spaces; otherwise the ratios are left out and only the
  // raw line above is shown.
  if (std::sscanf(line.c_str(),
                  R"({"instantiate_ms":%*f,"run_ms":%lf,"warm_run_ms":%lf,"matches":%*d,)"
                  R"("unzip_ms":%lf,"warm_unzip_ms":%lf)",
                  &run_ms, &warm_ms, &unzip_ms, &warm_unzip_ms) == 4) {
    std::printf("ratio module/native (target <= 2): run %.2f first, %.2f second; unzip %.2f "
                "first, %.2f second\n",
                run_ms / native_run, warm_ms / native_run, unzip_ms / native_unzip,
                warm_unzip_ms / native_unzip);
  }
  for (const char* name : {"kavrin-core.wasm", "kavrin-report.wasm"}) {
    // With an error code, file_size does not throw for an absent module, and the loop goes on to
    // the next.
    std::error_code error;
    const auto size = fs::file_size(modules / name, error);
    if (error) std::printf("%s: missing\n", name);
    else std::printf("%s: %.2f MB (target <= 8)\n", name, static_cast<double>(size) / 1e6);
  }
  return 0;
}
