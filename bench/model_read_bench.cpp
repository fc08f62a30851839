// Reading STEP models through the real host: framing, units, open, walk and facts of the
// perforated plates (10 × 10, 30 × 30 and 60 × 60 bores in one planar face) and of OCCT's
// linkrods.step, with the kernel calls made, the host's processor time and its peaks (resident
// and counted); and the length-unit scan over a 64 MiB text. Each read starts a fresh host, so its peak belongs to that file alone.

#include <benchmark/benchmark.h>

#include <chrono>

#include "kavrin_occt/native.hpp"
#include "kavrin_solid/part21.hpp"
#include "kavrin_solid/read.hpp"
#include "step_host.hpp"

namespace {

std::optional<std::string> model(const std::string& name) {
  if (name == "linkrods.step") return step_host::file("/usr/share/opencascade/data/step/" + name);
  return step_host::fixture(name);
}

// The stages one at a time on one host: framing and units in process, then the kernel's open
// alone, then the whole read (open, walk, facts) with its kernel calls.
void read_model(benchmark::State& state, const std::string& name) {
  const auto bytes = model(name);
  if (!bytes) return state.SkipWithError("no such model: run the tests first");
  double open_s = 0, read_s = 0, scan_s = 0, open_cpu = 0, read_cpu = 0;
  std::uint64_t calls = 0;
  double peak = 0, counted = 0;
  for (auto _ : state) {
    auto started = kavrin_occt::Native::start(3'221'225'472);
    if (!started.ok()) return state.SkipWithError(started.error().text.c_str());
    auto& k = *started.value();
    using clock = std::chrono::steady_clock;
    auto t = clock::now();
    benchmark::DoNotOptimize(kavrin_solid::part21::framing(*bytes));
    benchmark::DoNotOptimize(kavrin_solid::part21::length_units(*bytes));
    scan_s = std::chrono::duration<double>(clock::now() - t).count();
    t = clock::now();
    double cpu = step_host::cpu_s(k);
    auto opened = k.open(*bytes);
    if (!opened.ok()) return state.SkipWithError(opened.error().text.c_str());
    open_s = std::chrono::duration<double>(clock::now() - t).count();
    open_cpu = step_host::cpu_s(k) - cpu;
    (void)k.close(opened.value());
    const std::uint64_t before = k.calls();
    t = clock::now();
    cpu = step_host::cpu_s(k);
    auto read = kavrin_solid::read::read(*bytes, k);
    read_s = std::chrono::duration<double>(clock::now() - t).count();
    read_cpu = step_host::cpu_s(k) - cpu;
    if (!read.ok()) return state.SkipWithError(read.error().text.c_str());
    calls = k.calls() - before;
    peak = step_host::peak_mb(k);
    counted = step_host::counted_peak_mb(k);
    (void)k.close(read.value().document);
  }
  state.counters["scan_s"] = scan_s;
  state.counters["open_s"] = open_s;
  state.counters["read_s"] = read_s;
  state.counters["host_open_cpu_s"] = open_cpu;
  state.counters["host_read_cpu_s"] = read_cpu;
  state.counters["kernel_calls"] = static_cast<double>(calls);
  state.counters["host_peak_MB"] = peak;
  state.counters["host_counted_peak_MB"] = counted;
}
BENCHMARK_CAPTURE(read_model, perforated_100_bores, std::string("perforated-10.step"))
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(read_model, perforated_900_bores, std::string("perforated-30.step"))
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(read_model, perforated_3600_bores, std::string("perforated-60.step"))
    ->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(read_model, linkrods, std::string("linkrods.step"))
    ->Unit(benchmark::kSecond)->Iterations(1);

// 64 MiB of points with a millimetre context at the end: the scan reads every statement.
std::string large_text() {
  std::string text = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n";
  for (std::uint64_t n = 100; text.size() < (64u << 20); ++n) {
    text += "#" + std::to_string(n) + "=CARTESIAN_POINT('',(12.5,-3.25,0.));\n";
  }
  text += "#11=( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );\n"
          "#12=( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#11)) "
          "REPRESENTATION_CONTEXT('','') );\nENDSEC;\nEND-ISO-10303-21;\n";
  return text;
}

void BM_LengthUnits64MiB(benchmark::State& state) {
  static const std::string text = large_text();
  for (auto _ : state) benchmark::DoNotOptimize(kavrin_solid::part21::length_units(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LengthUnits64MiB)->Unit(benchmark::kMillisecond);

}  // namespace
