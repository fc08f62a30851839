// The most heap a read of the generated drawing (dxf_drawing.hpp) holds beyond its input, as text
// and as binary: peak_extra_MB beside file_MB. Kept apart from dxf_bench, whose times the heap
// counting would slow.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "dxf_drawing.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "peak_heap.hpp"

namespace {

void read_drawing(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    const std::size_t before = peak_heap::reset();
    auto drawing = kavrin_io_dxf::read(bytes);
    state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
    if (!drawing.ok()) {
      state.SkipWithError("the generated drawing does not read");
      break;
    }
    benchmark::DoNotOptimize(drawing);
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void read_text(benchmark::State& state) { read_drawing(state, dxf_drawing::text()); }
void read_binary(benchmark::State& state) { read_drawing(state, dxf_drawing::binary()); }

BENCHMARK(read_text)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(read_binary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
