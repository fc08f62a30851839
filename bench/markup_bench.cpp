// The mark-up of one position with two drawings of 200,000 segments each (lines, arcs, circles
// and curves of 8 points) and a placement that turns and mirrors: reading the views from their
// JSON values, flattening their contours, and writing the SVG and DXF texts. Items are segments
// (points for flatten); the writers report the peak heap beyond the views beside their output.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/markup/writers.hpp"
#include "peak_heap.hpp"

namespace {

namespace json = kavrin_model::json;
using json::Array;
using json::Member;
using json::Value;
using kavrin_report::drawing::View;

// Keep this a multiple of kPerContour. The contour count is a whole division, 200,000 / 100 =
// 2,000, and the item rates count on kSegments segments in each view.
constexpr std::size_t kSegments = 200'000;
constexpr std::size_t kPerContour = 100;

Value object(std::vector<Member> members) { return Value(json::Object::from_members(std::move(members))); }
Value point(double x, double y) { return Value(Array{Value(x), Value(y)}); }

// A view as the engine's view maker writes it.
Value generated_view(unsigned seed) {
  // std::mt19937 gives the same sequence for the same seed on every platform, so each seed stands
  // for one fixed drawing.
  std::mt19937 random(seed);
  // Coordinates run from 0 to 999.999 in steps of 0.001: a draw of 1,234,567 becomes 234,567 and
  // then 234.567.
  auto coordinate = [&] { return static_cast<double>(random() % 1000000) / 1000.0; };
  Array paths;
  for (std::size_t c = 0; c < kSegments / kPerContour; ++c) {
    Array segments;
    for (std::size_t i = 0; i < kPerContour; ++i) {
      const double x = coordinate(), y = coordinate();
      // The four kinds take turns, 25 of each in a contour and so 50,000 of each in a view.
      switch (i % 4) {
        case 0: segments.push_back(object({{"a", point(x, y)}, {"b", point(x + 5, y + 2)}, {"t", "line"}})); break;
        case 1:
          // The end points agree with the angles: centre (x, y), radius 3, start 0 and a quarter
          // turn lead from (x + 3, y) to (x, y + 3).
          segments.push_back(object({{"a", point(x + 3, y)}, {"b", point(x, y + 3)}, {"c", point(x, y)},
                                     {"r", Value(3.0)}, {"start", Value(0.0)}, {"sweep", Value(1.5707963267948966)},
                                     {"t", "arc"}}));
          break;
        case 2: segments.push_back(object({{"c", point(x, y)}, {"r", Value(2.5)}, {"t", "circle"}})); break;
        default: {
          Array points;
          for (int k = 0; k < 8; ++k) points.push_back(point(x + k, y + std::sin(k)));
          segments.push_back(object({{"points", Value(std::move(points))}, {"t", "curve"}}));
        }
      }
    }
    // One contour in five is etched, 400 of the 2,000.
    paths.push_back(object({{"closed", Value(false)}, {"depth", Value(json::Number::of_unsigned(0))},
                            {"layer", "CUT"}, {"process", c % 5 == 0 ? "etch" : "cut"},
                            {"segments", Value(std::move(segments))}}));
  }
  return object({{"bbox_mm", Value(Array{Value(0.0), Value(0.0), Value(1005.0), Value(1005.0)})},
                 {"paths", Value(std::move(paths))}, {"texts", Value(Array{})}, {"unit", "mm"}});
}

// Built on the first call and kept until the program ends, so the benchmarks share one pair. The
// two seeds make the sides differ.
const std::pair<Value, Value>& values() {
  static const std::pair<Value, Value> both{generated_view(1), generated_view(2)};
  return both;
}

const std::pair<View, View>& views() {
  static const std::pair<View, View> both{*View::from_value(values().first), *View::from_value(values().second)};
  return both;
}

// The sheet holds the addresses of the static views, which outlive it, so building one copies no
// drawing.
kavrin_report::markup::Sheet sheet() {
  kavrin_report::markup::Sheet out;
  out.a = &views().first;
  out.b = &views().second;
  out.placement = kavrin_model::contract::Transform{0.3, {5, -7}, true};
  // The two escaped bytes are a middle dot in UTF-8. The space after them also ends the escape,
  // since a hex digit there would be read as part of it.
  out.notes = {"Review drawing made by Kavrin. Not production data.", "P-1 \xC2\xB7 modified"};
  // A fixed window of 2,000 by 2,000, not worked out from the views.
  out.min = {-500, -500};
  out.max = {1500, 1500};
  return out;
}

void BM_ReadViews(benchmark::State& state) {
  values();  // generated before the clock starts
  for (auto _ : state) {
    auto a = View::from_value(values().first);
    auto b = View::from_value(values().second);
    if (!a.ok() || !b.ok()) state.SkipWithError("view refused");
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSegments));
}
BENCHMARK(BM_ReadViews)->Unit(benchmark::kMillisecond);

void BM_Flatten(benchmark::State& state) {
  std::size_t points = 0;
  views();  // read before the clock starts
  for (auto _ : state) {
    // Starts again in each pass, so that after the loop it holds the points of one pass, which the
    // item count multiplies by the iterations.
    points = 0;
    // The list holds pointers because a braced list of views would copy both drawings inside the
    // timed loop.
    for (const View* view : {&views().first, &views().second})
      for (const auto& contour : view->paths)
        for (const auto& line : kavrin_report::drawing::flatten(contour)) points += line.size();
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond);

void BM_Svg(benchmark::State& state) {
  const auto markup = sheet();
  std::size_t size = 0;
  // Must come after sheet(), whose first call may generate the JSON values and read the views.
  // Taken earlier, the baseline would miss them and the peak would include them.
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) {
    auto text = kavrin_report::markup::svg_document(markup);
    size = text ? text->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSegments));
  state.counters["output_MB"] = static_cast<double>(size) / 1e6;
  // The highest point of all passes, not a sum: each text is freed at the end of its pass. The
  // finished text itself is part of it.
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}
BENCHMARK(BM_Svg)->Unit(benchmark::kMillisecond);

void BM_Dxf(benchmark::State& state) {
  const auto markup = sheet();
  std::size_t size = 0;
  // As in BM_Svg, the views must exist before this baseline, also when this benchmark is run
  // alone.
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) {
    auto text = kavrin_report::markup::dxf_document(markup);
    size = text ? text->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSegments));
  state.counters["output_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}
BENCHMARK(BM_Dxf)->Unit(benchmark::kMillisecond);

}  // namespace
