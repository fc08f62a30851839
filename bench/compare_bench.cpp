// Comparison of a perforated plate with n holes against a copy of it turned by 30° and shifted
// (registration over the outline's candidates, the contour differences and the verdict), and
// against a copy scaled by 2 (where the mirror and scale checks and the hole pairing run too).
// And grids of n x n small shapes against the same grid of shapes grown by 1 % (every contour
// differs: the coincidence and the comparison measure every one): slots (a line and a half
// round) in a plate, squares, circles; and the same grids as the pairing verifies them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "dxf_plate.hpp"
#include "kavrin_compare/coincidence.hpp"
#include "kavrin_compare/compare.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "peak_heap.hpp"

namespace {

using kavrin_inspect::testing::Plate;
using kavrin_inspect::testing::Xy;

struct Measured {
  kavrin_geom::Drawing drawing;
  kavrin_inspect::Analysis analysis;
};

Measured measured(const std::string& dxf) {
  Measured m{std::move(kavrin_io_dxf::read(dxf)).value(), {}};
  m.analysis = kavrin_inspect::analyze(m.drawing, kavrin_inspect::Profile::cut_etch());
  return m;
}

// A plate with holes of 4 mm (times `size`) on a 10 mm pitch, one larger hole in a corner, laid
// by `place`.
template <class Place>
std::string perforated(std::size_t holes, Place place, double size = 1) {
  const auto columns = static_cast<std::size_t>(std::ceil(std::sqrt(double(holes))));
  const double w = 10.0 * double(columns + 1);
  const double h = 10.0 * double((holes + columns - 1) / columns + 1);
  Plate p;
  std::vector<kavrin_inspect::testing::Bulged> corners;
  for (const Xy c : {Xy{0, 0}, Xy{w, 0}, Xy{w, h}, Xy{0, h}}) corners.push_back({place(c).x, place(c).y, 0});
  p.polyline(corners, true);
  for (std::size_t i = 0; i < holes; ++i) {
    const Xy c = place({10.0 * double(i % columns + 1), 10.0 * double(i / columns + 1)});
    p.hole(c.x, c.y, (i == 0 ? 6 : 4) * size);
  }
  return p.dxf();
}

void BM_CompareTurnedCopy(benchmark::State& state) {
  const auto holes = static_cast<std::size_t>(state.range(0));
  const double cos = std::cos(std::numbers::pi / 6), sin = std::sin(std::numbers::pi / 6);
  const Measured a = measured(perforated(holes, [](Xy p) { return p; }));
  const Measured b = measured(perforated(holes, [&](Xy p) { return Xy{cos * p.x - sin * p.y + 40, sin * p.x + cos * p.y - 15}; }));
  for (auto _ : state) {
    const auto c = kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, {});
    if (c.verdict != kavrin_compare::verdicts::equivalent) state.SkipWithError("the copy did not match");
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CompareTurnedCopy)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CompareScaledCopy(benchmark::State& state) {
  const auto holes = static_cast<std::size_t>(state.range(0));
  const Measured a = measured(perforated(holes, [](Xy p) { return p; }));
  const Measured b = measured(perforated(holes, [](Xy p) { return Xy{2 * p.x, 2 * p.y}; }, 2));
  for (auto _ : state) {
    const auto c = kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, {});
    if (c.possible_scale != 2.0) state.SkipWithError("the scale was not found");
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CompareScaledCopy)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A grid of n x n shapes of size `size` on a pitch of 5 (slots inside a plate outline), 3
// (squares) or 3 (circles).
std::string grown_grid(int kind, std::size_t n, double size) {
  Plate p;
  if (kind == 0) {
    const double far = 5.0 * double(n) + 10;
    p.polyline({{-10, -10, 0}, {far, -10, 0}, {far, far, 0}, {-10, far, 0}}, true);
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      if (kind == 0) {
        const double x = 5.0 * double(i), y = 5.0 * double(j);
        p.line({x, y}, {x + 2, y}).arc({x + 2, y + size}, size, -90, 90);
      } else if (kind == 1) {
        const double x = 3.0 * double(i), y = 3.0 * double(j);
        p.polyline({{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}}, true);
      } else {
        p.circle({3.0 * double(i), 3.0 * double(j)}, size);
      }
    }
  return p.dxf();
}

// The grid of the benchmark's kind and size, and the grid of the shapes grown.
std::pair<Measured, Measured> grown_pair(const benchmark::State& state) {
  const auto kind = static_cast<int>(state.range(0));
  const auto n = static_cast<std::size_t>(state.range(1));
  return {measured(grown_grid(kind, n, 1)), measured(grown_grid(kind, n, 1.01))};
}

// Kinds: 0 slots, 1 squares, 2 circles; the last as many circles as the array case of 600 x 600
// has, for the memory of a large comparison.
void grown_grids(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({0, 150})->Args({1, 150})->Args({2, 150})->Args({2, 600})->Unit(benchmark::kMillisecond);
}

void BM_CompareGrownGrid(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(1));
  const auto [a, b] = grown_pair(state);
  double peak_mb = 0;
  for (auto _ : state) {
    const std::size_t before = peak_heap::reset();
    const double share = kavrin_compare::coincidence(a.analysis, b.analysis, kavrin_compare::Rigid::identity(), 0.001);
    const auto c = kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, {});
    peak_mb = peak_heap::extra_mb(before);
    if (c.differences.size() < n * n) state.SkipWithError("the grown shapes were not all told apart");
    benchmark::DoNotOptimize(share);
    benchmark::DoNotOptimize(c);
  }
  state.counters["peak_extra_MB"] = peak_mb;
}
BENCHMARK(BM_CompareGrownGrid)->Apply(grown_grids);

// What the pairing's verification of the pair makes: the verdict class and placement alone, then,
// the shapes differing, the coincidence within the notice tolerance.
void BM_VerifyGrownGrid(benchmark::State& state) {
  const auto [a, b] = grown_pair(state);
  double peak_mb = 0;
  for (auto _ : state) {
    const std::size_t before = peak_heap::reset();
    const auto assessment = kavrin_compare::assess(a.drawing, a.analysis, b.drawing, b.analysis, {});
    if (assessment.equivalent) state.SkipWithError("the grown shapes were not told apart");
    const double share = kavrin_compare::coincidence(a.analysis, b.analysis, assessment.placement, 0.01);
    peak_mb = peak_heap::extra_mb(before);
    benchmark::DoNotOptimize(share);
  }
  state.counters["peak_extra_MB"] = peak_mb;
}
BENCHMARK(BM_VerifyGrownGrid)->Apply(grown_grids);

}  // namespace
