// Throughput of the DXF reader on the generated drawing of about 100 MB, as text and as binary
// (dxf_drawing.hpp); dxf_peak_bench gives the memory the same reads hold.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "dxf_drawing.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace {

void read_drawing(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    auto drawing = kavrin_io_dxf::read(bytes);
    if (!drawing.ok()) {
      const std::string message =
          "the generated drawing does not read: line " + std::to_string(drawing.error().line);
      state.SkipWithError(message.c_str());
      break;
    }
    benchmark::DoNotOptimize(drawing);
    // Only the reading is timed, not the freeing of the drawing.
    state.PauseTiming();
    { const auto freed = std::move(drawing); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void read_text(benchmark::State& state) { read_drawing(state, dxf_drawing::text()); }
void read_binary(benchmark::State& state) { read_drawing(state, dxf_drawing::binary()); }

BENCHMARK(read_text)->Unit(benchmark::kMillisecond);
BENCHMARK(read_binary)->Unit(benchmark::kMillisecond);

}  // namespace
