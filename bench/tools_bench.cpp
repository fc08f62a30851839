// The single-drawing tools: facts of a 100 MB DXF beside reading and measuring it; the version
// answer beside one DXF read; duplicates of an ordinary delivery (1,000 plates and 1,000
// renamed copies) and of the worst case (500 plates that pass every cheap test and disagree),
// the latter on one core and on the threads of the machine. Compare figures of one run.

#include <benchmark/benchmark.h>

#include <thread>

#include "kavrin_cli/library.hpp"
#include "kavrin_engine/tools/duplicates.hpp"
#include "kavrin_engine/tools/reading.hpp"
#include "kavrin_engine/tools/version.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "plates.hpp"

namespace {

namespace tools = kavrin_engine::tools;
using kavrin_engine::package::Limits;
using kavrin_engine::package::Package;

// About 100 MB: a plate with a grid of holes until the text is that long.
const Package& large() {
  static const Package package = [] {
    auto plate = kavrin_inspect::testing::plate(20000, 20000);
    plate.hole_grid({10, 10}, 1000, 1600, 12, 5);
    Package p;
    Limits limits;
    limits.file_bytes = std::uint64_t{1} << 30;
    p.add("large.dxf", plate.dxf(), limits);
    return p;
  }();
  return package;
}

// The first benchmark to ask makes the drawing; each is timed without it.
void BM_LargeReadAndMeasure(benchmark::State& state) {
  const std::string& bytes = large().files().begin()->second;
  for (auto _ : state) {
    auto drawing = kavrin_io_dxf::read(bytes);
    benchmark::DoNotOptimize(kavrin_inspect::analyze(*drawing, kavrin_inspect::Profile::cut_etch()));
  }
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_LargeReadAndMeasure)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LargeFacts(benchmark::State& state) {
  benchmark::DoNotOptimize(large().files().size());
  for (auto _ : state) benchmark::DoNotOptimize(tools::facts(large(), "large.dxf", {}));
}
BENCHMARK(BM_LargeFacts)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LargeDxfReadOnly(benchmark::State& state) {
  const std::string& bytes = large().files().begin()->second;
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_io_dxf::read(bytes));
}
BENCHMARK(BM_LargeDxfReadOnly)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LargeVersion(benchmark::State& state) {
  const std::string& bytes = large().files().begin()->second;
  for (auto _ : state) benchmark::DoNotOptimize(tools::version(bytes));
}
BENCHMARK(BM_LargeVersion)->Unit(benchmark::kMillisecond);

Package ordinary() {
  Package p;
  for (std::size_t i = 0; i < 1000; ++i) {
    std::string bytes = plates::plate(i);
    p.add("copy-" + std::to_string(i) + ".dxf", bytes, Limits{});
    p.add("plate-" + std::to_string(i) + ".dxf", std::move(bytes), Limits{});
  }
  return p;
}

// Equal outline, area and hole count; the one hole lies elsewhere in each.
Package worst() {
  Package p;
  for (std::size_t i = 0; i < 500; ++i) {
    const double x = 20 + static_cast<double>(i % 25) * 6, y = 20 + static_cast<double>(i / 25) * 3;
    p.add("plate-" + std::to_string(i) + ".dxf", kavrin_inspect::testing::plate(200, 100).hole(x, y, 8).dxf(),
          Limits{});
  }
  return p;
}

void BM_DuplicatesOrdinary(benchmark::State& state) {
  const Package p = ordinary();
  for (auto _ : state) benchmark::DoNotOptimize(tools::duplicates(p, 0.001));
}
BENCHMARK(BM_DuplicatesOrdinary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DuplicatesWorstOneCore(benchmark::State& state) {
  const Package p = worst();
  for (auto _ : state) benchmark::DoNotOptimize(tools::duplicates(p, 0.001));
}
BENCHMARK(BM_DuplicatesWorstOneCore)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DuplicatesWorstThreads(benchmark::State& state) {
  const Package p = worst();
  for (auto _ : state) benchmark::DoNotOptimize(tools::duplicates(p, 0.001, kavrin::library::on_threads));
  state.counters["threads"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_DuplicatesWorstThreads)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
