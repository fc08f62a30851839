// The measurement of perforated plates: 1,000 to 50,000 round holes in a plain outline, and an
// outline of 100,000 pieces. Each plate is read once from DXF; only analyze is timed.
#include <benchmark/benchmark.h>

#include "dxf_plate.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace {

kavrin_geom::Drawing perforated_plate(std::size_t holes, std::size_t outline_pieces) {
  auto plate = kavrin_inspect::testing::plate(2000, 1100, outline_pieces);
  plate.hole_grid({10, 10}, 250, holes / 250, 5, 3);
  return std::move(kavrin_io_dxf::read(plate.dxf())).value();
}

void measure(benchmark::State& state, const kavrin_geom::Drawing& drawing) {
  const kavrin_inspect::Profile profile = kavrin_inspect::Profile::cut_etch();
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_inspect::analyze(drawing, profile));
}

void analyze_holes(benchmark::State& state) {
  measure(state, perforated_plate(static_cast<std::size_t>(state.range(0)), 4));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(analyze_holes)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void analyze_outline(benchmark::State& state) {
  measure(state, perforated_plate(1'000, static_cast<std::size_t>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(analyze_outline)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
