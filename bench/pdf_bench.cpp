// The PDF output: loading the six font faces, wrapping 1 MB of mixed Latin, Polish, Greek and
// Cyrillic text (bytes processed are bytes of text), and the single-drawing PDF and SVG of
// generated views of 200,000 and 2,000,000 segments.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "kavrin_report/pdf/fonts.hpp"
#include "kavrin_report/single/single.hpp"

namespace {

using kavrin_report::pdf::Fonts;

void fonts_load(benchmark::State& state) {
  for (auto _ : state) {
    auto fonts = Fonts::load();
    benchmark::DoNotOptimize(fonts);
  }
}
BENCHMARK(fonts_load)->Unit(benchmark::kMicrosecond);

std::string mixed_text(std::size_t size) {
  const char* const words[] = {"Abweichung", "contour", "Zażółć", "gęślą", "jaźń", "Ωμέγα",
                               "Жёлтый", "1 234,5 mm", "Änderung", "différence", "«über»"};
  std::string out;
  // The size is in bytes and is tested before a word is added. The text may therefore run a little
  // past it, but no multi-byte character is cut.
  for (std::size_t i = 0; out.size() < size; ++i) {
    // As 7 and 11 share no factor, any eleven words in a row use the whole list, in the order 0,
    // 7, 3, 10 and so on. The 11 must equal the length of the list.
    out += words[i * 7 % 11];
    out += i % 13 == 0 ? "  " : " ";
  }
  return out;
}

void fonts_wrap(benchmark::State& state) {
  const Fonts fonts = *Fonts::load();
  // Cleaned before the clock starts. The byte rate below uses the size of this cleaned text, which
  // is what wrap receives.
  const std::string text = fonts.clean(mixed_text(1u << 20));
  for (auto _ : state) {
    auto lines = fonts.wrap(text, false, 8.5f, 250.0f);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(fonts_wrap)->Unit(benchmark::kMillisecond);


// A generated view of `segments` segments: rows of plates, each a closed outline of lines and
// arcs with a hole, as a nesting of many parts would give.
kavrin_report::drawing::View generated_view(std::size_t segments) {
  namespace drawing = kavrin_report::drawing;
  drawing::View view;
  view.unit = "mm";
  std::size_t made = 0;
  // Only whole plates of six segments are made, so the view may fall short of the request: 200,000
  // gives 33,333 plates and 199,998 segments.
  for (std::size_t part = 0; made + 6 <= segments; ++part) {
    // A hundred plates to a row, 60 apart across and 40 apart upwards, each 50 by 30. Plate 234
    // starts at x = 34 × 60 = 2040, y = 2 × 40 = 80.
    const double x = static_cast<double>(part % 100) * 60, y = static_cast<double>(part / 100) * 40;
    drawing::Contour outline;
    outline.process = part % 7 == 0 ? "etch" : "cut";
    outline.closed = true;
    // Each segment of the outline starts where the one before it ends, the arc rounding the lower
    // right corner from -90 degrees to 0. Keep the right edge third, since the box below reads it
    // by index.
    outline.segments = {
        drawing::Segment{drawing::segment::Line{{x, y}, {x + 45, y}}},
        drawing::Segment{drawing::segment::Arc{{x + 45, y + 5}, 5, -1.5707963267948966, 1.5707963267948966, {x + 45, y}, {x + 50, y + 5}}},
        drawing::Segment{drawing::segment::Line{{x + 50, y + 5}, {x + 50, y + 30}}},
        drawing::Segment{drawing::segment::Line{{x + 50, y + 30}, {x, y + 30}}},
        drawing::Segment{drawing::segment::Line{{x, y + 30}, {x, y}}},
        drawing::Segment{drawing::segment::Circle{{x + 15, y + 15}, 6}}};
    // Counted before the outline is moved away, after which its segments can't be relied on.
    made += outline.segments.size();
    view.paths.push_back(std::move(outline));
  }
  double max_x = 0, max_y = 0;
  for (const auto& contour : view.paths) {
    // The end of the right edge is the plate's upper right corner, (x + 50, y + 30). std::get
    // throws if another kind of segment stands at this index.
    const auto& corner = std::get<drawing::segment::Line>(contour.segments[2].variant).b;
    max_x = std::max(max_x, corner[0]);
    max_y = std::max(max_y, corner[1]);
  }
  view.bbox_mm = drawing::Box{0, 0, max_x, max_y};
  return view;
}

void single_output(benchmark::State& state, kavrin_report::single::Choice choice) {
  const auto view = generated_view(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto file = kavrin_report::single::write(view, choice);
    bytes = file->bytes.size();
    benchmark::DoNotOptimize(file);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the highest value since the process started, so a
  // case run after a larger one reports at least that one's peak. Run a case alone for its own
  // figure.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;  // the view included
}
BENCHMARK_CAPTURE(single_output, pdf, kavrin_report::single::Choice::Drawing)
    ->Arg(200'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(single_output, svg, kavrin_report::single::Choice::Svg)
    ->Arg(200'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The embedded font bytes of a typical one-page drawing with English labels.
void single_page_size(benchmark::State& state) {
  // Ten plates in one row, 590 by 30.
  auto view = generated_view(60);
  const char* const labels[] = {"Part 4711 rev. B", "Material: 1.4301, 2 mm", "Scale 1:1", "Bend up 90"};
  for (int i = 0; i < 4; ++i) {
    kavrin_report::drawing::Label label;
    // The labels stand 8 apart, at heights 10, 18, 26 and 34.
    label.at = {10.0, 10.0 + 8 * i};
    label.height = 3.5;
    label.content = labels[i];
    view.texts.push_back(label);
  }
  std::size_t bytes = 0;
  for (auto _ : state) bytes = kavrin_report::single::write(view, kavrin_report::single::Choice::A4)->bytes.size();
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(single_page_size)->Unit(benchmark::kMillisecond);

}  // namespace
