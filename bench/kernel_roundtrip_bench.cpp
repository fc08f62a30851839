// The geometry kernel through its host (kavrin-occt beside this program): one cheap request,
// the surface of a plane face, a host's start and handshake, and the import of OCCT's
// linkrods.step sample (occt-misc). The machine is shared with other builds: compare runs made
// together, not figures across days.

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "kavrin_occt/native.hpp"

namespace {

using namespace kavrin_solid::kernel;
constexpr std::uint64_t LIMIT = 3'221'225'472;

std::optional<std::string> linkrods() {
  std::ifstream file("/usr/share/opencascade/data/step/linkrods.step", std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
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

void BM_OpenLinkrods(benchmark::State& state) {
  const auto text = linkrods();
  auto k = kernel(state);
  if (!k || !text) return state.SkipWithError("no kernel or no linkrods.step");
  for (auto _ : state) {
    const auto document = k->open(*text);
    if (!document.ok()) return state.SkipWithError(document.error().text.c_str());
    (void)k->close(*document);
  }
}
BENCHMARK(BM_OpenLinkrods)->Unit(benchmark::kMillisecond);

}  // namespace
