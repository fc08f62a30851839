// The model step of a run: 200 plate models per side through the real host (a tenth changed, the
// rest equal but written at another time, so every pair is compared by booleans), and 5,000
// model names per side paired without a kernel. The STEP fixtures come from the test run
// (build/step-fixtures). The machine is shared: compare runs made together.

#include <benchmark/benchmark.h>

#include "kavrin_engine/solids/solids.hpp"
#include "kavrin_occt/native.hpp"
#include "step_host.hpp"

namespace {

using namespace kavrin_engine;
using step_host::fixture;

solids::Context context(const package::Package& a, const package::Package& b,
                        const kavrin_model::contract::RunSpec& spec) {
  solids::Context c;
  for (const auto& [name, bytes] : a.files()) c.models_a.push_back(name);
  for (const auto& [name, bytes] : b.files()) c.models_b.push_back(name);
  c.spec = &spec;
  c.package_a = &a;
  c.package_b = &b;
  return c;
}

void BM_TwoHundredPlatePairs(benchmark::State& state) {
  const auto plate = fixture("plate.step");
  const auto changed = fixture("plate-bore10.step");
  if (!plate || !changed) return state.SkipWithError("no STEP fixtures: run the tests first");
  auto started = kavrin_occt::Native::start(3'221'225'472);
  if (!started.ok()) return state.SkipWithError(started.error().text.c_str());
  auto& k = *started.value();
  package::Package a, b;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "plate-" + std::to_string(i) + ".step";
    a.add(name, *plate, package::Limits{});
    std::string other = i % 10 == 0 ? *changed : *plate;
    const auto stamp = other.find("2026-01-01T");  // another time stamp, the same model
    if (i % 10 != 0 && stamp != std::string::npos) other[stamp + 3] = '5';
    b.add(name, other, package::Limits{});
  }
  kavrin_model::contract::RunSpec spec;
  spec.tolerance_profile.compare_abs_mm = 0.001;
  for (auto _ : state) benchmark::DoNotOptimize(solids::run(context(a, b, spec), &k));
  state.counters["host_peak_MB"] = step_host::peak_mb(k);
}
BENCHMARK(BM_TwoHundredPlatePairs)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FiveThousandNamesWithoutKernel(benchmark::State& state) {
  package::Package a, b;
  for (int i = 0; i < 5000; ++i) {
    a.add("a/part-" + std::to_string(i) + ".step", "A" + std::to_string(i), package::Limits{});
    b.add("b/Part-" + std::to_string(i) + ".STEP", "B" + std::to_string(i), package::Limits{});
  }
  kavrin_model::contract::RunSpec spec;
  for (auto _ : state) benchmark::DoNotOptimize(solids::run(context(a, b, spec), nullptr));
}
BENCHMARK(BM_FiveThousandNamesWithoutKernel)->Unit(benchmark::kMillisecond);

}  // namespace
