// The geometry kernel through its host (kavrin-occt beside this program): one cheap request,
// the surface of a plane face, a host's start and handshake, and the import of OCCT's
// linkrods.step sample (occt-misc), by the host and by its twin without the counting allocator,
// with the host's processor time and its counted heap peak. The machine is shared with other
// builds: compare runs made together, not figures across days.

#include <benchmark/benchmark.h>

#include "kavrin_occt/native.hpp"
#include "step_host.hpp"

namespace {

using namespace kavrin_solid::kernel;
constexpr std::uint64_t LIMIT = 3'221'225'472;

std::optional<std::string> linkrods() {
  return step_host::file("/usr/share/opencascade/data/step/linkrods.step");
}

std::unique_ptr<kavrin_occt::Native> kernel(benchmark::State& state) {
  auto k = kavrin_occt::Native::start(LIMIT);
  if (!k.ok()) {
    state.SkipWithError(k.error().text.c_str());
    return nullptr;
  }
  return std::move(k).value();
}

void BM_Mark(benchmark::State& state) {
  auto k = kernel(state);
  if (!k) return;
  for (auto _ : state) benchmark::DoNotOptimize(k->mark());
}
BENCHMARK(BM_Mark);

void BM_SurfaceOfAPlaneFace(benchmark::State& state) {
  const auto text = linkrods();
  auto k = kernel(state);
  if (!k || !text) return state.SkipWithError("no kernel or no linkrods.step");
  const auto document = k->open(*text);
  if (!document.ok()) return state.SkipWithError(document.error().text.c_str());
  const auto roots = k->roots(document.value());
  if (!roots.ok()) return state.SkipWithError(roots.error().text.c_str());
  std::optional<Handle> plane;
  for (std::uint32_t root : roots.value()) {
    const auto label = k->label(document.value(), root);
    if (!label.ok() || !label->shape) continue;
    const auto faces = k->subs(*label->shape, ShapeKind::Face);
    if (!faces.ok()) return state.SkipWithError(faces.error().text.c_str());
    for (Handle face : faces.value()) {
      const auto surface = k->surface(face);
      if (!plane && surface.ok() && std::holds_alternative<Surface::Plane>(surface->kind)) {
        plane = face;
      }
    }
  }
  if (!plane) return state.SkipWithError("no plane face");
  for (auto _ : state) benchmark::DoNotOptimize(k->surface(*plane));
}
BENCHMARK(BM_SurfaceOfAPlaneFace);

void BM_StartAndHandshake(benchmark::State& state) {
  for (auto _ : state) {
    auto k = kernel(state);
    benchmark::DoNotOptimize(k);
  }
}
BENCHMARK(BM_StartAndHandshake)->Unit(benchmark::kMillisecond);

// Each import in a fresh host, so the counted peak is that of one import of the file; the
// uncounted twin (state.range(0) == 1) runs the same sources with glibc's allocator alone.
void BM_OpenLinkrods(benchmark::State& state) {
  const auto text = linkrods();
  if (!text) return state.SkipWithError("no linkrods.step");
  const bool uncounted = state.range(0) == 1;
  double cpu = 0, peak = 0, base = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto started = uncounted ? kavrin_occt::Native::start_program(KAVRIN_UNCOUNTED_HOST, LIMIT)
                             : kavrin_occt::Native::start(LIMIT);
    if (!started.ok()) return state.SkipWithError(started.error().text.c_str());
    auto& k = *started.value();
    if (!uncounted) {
      const auto memory = k.host_memory();
      base = memory.ok() ? static_cast<double>(memory.value().in_use) / 1e6 : 0;
    }
    const double before = step_host::cpu_s(k);
    state.ResumeTiming();
    const auto document = k.open(*text);
    state.PauseTiming();
    if (!document.ok()) return state.SkipWithError(document.error().text.c_str());
    cpu += step_host::cpu_s(k) - before;
    if (!uncounted) peak = step_host::counted_peak_mb(k);
    state.ResumeTiming();
  }
  state.counters["host_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  if (!uncounted) {
    state.counters["host_counted_peak_MB"] = peak;
    state.counters["host_counted_at_start_MB"] = base;  // the host's own, before the import
  }
}
BENCHMARK(BM_OpenLinkrods)->ArgName("uncounted")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
