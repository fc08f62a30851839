// Comparison of a perforated plate with n holes against a copy of it turned by 30° and shifted
// (registration over the outline's candidates, the contour differences and the verdict), and
// against a copy scaled by 2 (where the mirror and scale checks and the hole pairing run too).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "dxf_plate.hpp"
#include "kavrin_compare/compare.hpp"
#include "kavrin_io_dxf/read.hpp"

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

}  // namespace
