// Whole comparison runs. Two deliveries of n small plate drawings each, with a parts list per
// side: once with the same file names on both sides, once with side B's files renamed (the lists
// still share their keys); every tenth part of B has one hole moved. The same deliveries without
// parts lists (the drawings paired by likeness alone). And one perforated plate per side: an
// n x n grid of round holes at pitch 10 in a square outline, one hole moved 0.5 mm on side B.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dxf_plate.hpp"
#include "plate_deliveries.hpp"
#include "kavrin_engine/package/package.hpp"
#include "kavrin_engine/run/run.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace {

using kavrin_engine::package::Package;
using kavrin_inspect::testing::plate;
using kavrin_bench::delivery;

class Silent : public kavrin_engine::Observer {
 public:
  void progress(std::uint8_t, std::uint64_t, std::optional<std::uint64_t>) override {}
  void partial(const kavrin_model::contract::Match&) override {}
};

void run_deliveries(benchmark::State& state, bool renamed, bool listed = true) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const Package a = delivery(n, false, renamed, listed);
  const Package b = delivery(n, true, renamed, listed);
  const kavrin_model::contract::RunSpec spec = kavrin_engine::default_spec(&a, b);
  Silent observer;
  for (auto _ : state) {
    kavrin_model::contract::RunResult result;
    kavrin_engine::run_with(result, spec, &a, b, {"2026-01-02T03:04:05Z", 0}, observer, {});
    if (result.matches.size() != n || result.issue_counts.modified != (n + 9) / 10)
      state.SkipWithError("the parts did not pair one to one with the moved holes found");
    benchmark::DoNotOptimize(result);
  }
}

void BM_RunSameNames(benchmark::State& state) { run_deliveries(state, false); }
void BM_RunRenamed(benchmark::State& state) { run_deliveries(state, true); }
void BM_RunKeylessSameNames(benchmark::State& state) { run_deliveries(state, false, false); }
void BM_RunKeylessRenamed(benchmark::State& state) { run_deliveries(state, true, false); }

std::string perforated(int n, bool moved) {
  const double side = 10.0 * n;
  auto p = plate(side, side);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      p.hole(5 + 10.0 * i + (moved && i == n / 2 && j == n / 3 ? 0.5 : 0), 5 + 10.0 * j, 6);
  return p.dxf();
}

void BM_RunPerforatedPlate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Package a, b;
  a.add("plate.dxf", perforated(n, false), {});
  b.add("plate.dxf", perforated(n, true), {});
  const kavrin_model::contract::RunSpec spec = kavrin_engine::default_spec(&a, b);
  Silent observer;
  for (auto _ : state) {
    kavrin_model::contract::RunResult result;
    kavrin_engine::run_with(result, spec, &a, b, {"2026-01-02T03:04:05Z", 0}, observer, {});
    if (result.matches.size() != 1 || result.issue_counts.modified != 1)
      state.SkipWithError("the plates did not pair with the moved hole found");
    benchmark::DoNotOptimize(result);
  }
  state.counters["holes"] = n * n;
}
BENCHMARK(BM_RunPerforatedPlate)->Arg(50)->Arg(150)->Arg(212)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RunSameNames)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunSameNames)->Arg(1000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RunRenamed)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunRenamed)->Arg(1000)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RunKeylessSameNames)->Arg(1000)->Arg(4999)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RunKeylessRenamed)->Arg(1000)->Arg(4999)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
