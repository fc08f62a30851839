// The PDF report of generated inputs: 200 listed positions with two drawings of 2,000 segments
// and three findings each; an anonymous report of 5,000 positions with 20,000 Changes rows; a
// table of 10,000 rows laid out alone. Pages per second, file size, layout and writing time and
// the peak heap are reported as counters. The reports are written on one thread, and the
// 200-position one also with its pages drawn and compressed on 8 threads, as the command line
// does (run it under `taskset -c 0-7`). With KAVRIN_PDF_BENCH_OUT set to a folder, each report
// is also written there (as <case>.pdf), to compare the bytes of two builds.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "kavrin_cli/library.hpp"
#include "kavrin_report/pdf/report.hpp"
#include "model/test_fixtures.hpp"

namespace {

using namespace kavrin_report;
namespace contract = kavrin_model::contract;

// A nest of plates of about `segments` segments: outlines of lines and arcs, each with a hole.
drawing::View nest(std::size_t segments, double shift) {
  drawing::View view;
  view.unit = "mm";
  std::size_t made = 0;
  // Stops before a plate would pass the request: 2,000 gives 333 plates, 1,998 segments.
  for (std::size_t part = 0; made + 6 <= segments; ++part) {
    // Twenty plates to a row. The shift moves the whole nest sideways: plate 25 starts at x = 300
    // + shift, y = 40.
    const double x = static_cast<double>(part % 20) * 60 + shift, y = static_cast<double>(part / 20) * 40;
    drawing::Contour outline;
    outline.process = part % 7 == 0 ? "etch" : "cut";
    outline.closed = true;
    outline.segments = {
        drawing::segment::Line{{x, y}, {x + 45, y}},
        drawing::segment::Arc{{x + 45, y + 5}, 5, -1.5707963267948966, 1.5707963267948966, {x + 45, y}, {x + 50, y + 5}},
        drawing::segment::Line{{x + 50, y + 5}, {x + 50, y + 30}},
        drawing::segment::Line{{x + 50, y + 30}, {x, y + 30}},
        drawing::segment::Line{{x, y + 30}, {x, y}},
        drawing::segment::Circle{{x + 15, y + 15}, 6}};
    // Must stay before the move, which leaves the outline's segments unspecified.
    made += outline.segments.size();
    view.paths.push_back(std::move(outline));
  }
  // A full row holds 20 × 6 = 120 segments, so 1,998 segments give 16 + 1 = 17 rows and a height
  // of 680. The width of 1,200 is twenty steps of 60.
  view.bbox_mm = drawing::Box{shift, 0, shift + 1200, static_cast<double>(made / 120 + 1) * 40};
  return view;
}

model::Sheet sheet(std::string name, std::size_t columns) {
  model::Sheet made;
  made.name = std::move(name);
  for (std::size_t i = 0; i < columns; ++i) made.header.push_back("Column " + std::to_string(i + 1));
  return made;
}

// Returns the report and, when drawn is set, also appends two drawings for each position to the
// input. Both must then go to the layout together, since the parts name their drawings by file
// name.
model::Report report_of(std::size_t positions, std::size_t changes, bool drawn, model::Input& input) {
  model::Report report;
  report.locale = "en";
  report.title = "Comparison report";
  report.scope = "All positions are shown.";
  report.result = model::testing::result(model::testing::spec(), {});
  // The order matters below, where rows are put into Summary, Changes and Estimates by the indexes
  // 0, 2 and 6.
  report.sheets = {sheet("Summary", 2), sheet("Parts", 1), sheet("Changes", 13), sheet("Issues", 4),
                   sheet("Sources", 4), sheet("Decisions", 1), sheet("Estimates", 9)};
  report.sheets[0].rows = {{model::Cell::from("Positions"), model::Cell::of_number(static_cast<double>(positions))}};
  for (std::size_t i = 0; i < changes; ++i) {
    // As many cells as the Changes sheet has columns. Those not set below keep their default
    // value.
    std::vector<model::Cell> row(13);
    // The rows go round the positions: 20,000 rows over 5,000 positions give each position four.
    // With any changes, positions must not be zero.
    row[0] = model::Cell::from("P-" + std::to_string(i % positions));
    row[1] = model::Cell::from("Bill of materials");
    row[2] = model::Cell::from("Quantity of the position changed");
    row[3] = model::Cell::of_number(2);
    row[4] = model::Cell::of_number(3.5);
    // The difference of the two quantities before it, 3.5 - 2.
    row[6] = model::Cell::of_number(1.5);
    report.sheets[2].rows.push_back(std::move(row));
  }
  report.sheets[6].rows = {{model::Cell::from("No cost profile was set. Nothing was estimated.")}};
  for (std::size_t i = 0; i < positions; ++i) {
    model::Part part;
    part.key = "P-" + std::to_string(i);
    part.status_text = "changed";
    part.group = model::Group::Changed;
    part.before = "a" + std::to_string(i) + ".dxf";
    part.after = "b" + std::to_string(i) + ".dxf";
    for (int f = 0; f < 3; ++f) {
      model::FindingLine line;
      line.text = "Hole " + std::to_string(f + 1) + " moved by 0.4 mm towards the outline";
      line.category = "geometry";
      line.delta = 0.4;
      line.unit = "mm";
      // Boxes of 20 by 20 that overlap, each 10 further right than the last: 0 to 20, 10 to 30 and
      // 20 to 40. Both sides get the same box.
      line.bbox_a = contract::Box{10.0 * f, 10, 10.0 * f + 20, 30};
      line.bbox_b = line.bbox_a;
      part.findings.push_back(line);
    }
    if (drawn) {
      input.drawings.push_back({contract::Side::A, *part.before, nest(2000, 0)});
      // Side B is the same nest moved by 2 mm, so every plate differs in place but not in shape.
      // The names are read from the part here, before it is moved into the report.
      input.drawings.push_back({contract::Side::B, *part.after, nest(2000, 2)});
    }
    report.parts.push_back(std::move(part));
  }
  return report;
}

void report_pdf(benchmark::State& state, std::size_t positions, std::size_t changes, bool anonymous,
                unsigned threads = 1) {
  // Stays default-constructed for one thread. With more, it hands the page jobs to at most that
  // many threads.
  kavrin_pdf_out::Runner run;
  if (threads > 1) {
    run = [threads](std::size_t count, const std::function<void(std::size_t)>& job) {
      kavrin::library::on_threads_at_most(threads, count, job);
    };
  }
  model::Input input;
  input.anonymous = anonymous;
  input.locale = "en";
  // Fills the input's drawings as well, so it has to run before the layout. An anonymous report
  // gets no drawings.
  const model::Report report = report_of(positions, changes, !anonymous, input);
  std::size_t pages = 0, bytes = 0;
  double laying = 0, writing = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto laid = pdf::layout(input, report, Paper::A4);
    const auto middle = std::chrono::steady_clock::now();
    pages = laid->pages.size();
    auto written = pdf::write(*laid, report, run);
    writing += std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count();
    laying += std::chrono::duration<double>(middle - start).count();
    bytes = written->size();
    // This is outside the layout and writing times but inside the benchmark's own loop, so with
    // the variable set the file output counts towards the total time and pages_per_s.
    if (const char* folder = std::getenv("KAVRIN_PDF_BENCH_OUT")) {
      // The thread count in the name keeps the two reports of 200 positions apart, as
      // positions_200.pdf and positions_200_threads_8.pdf, so one does not overwrite the other.
      const std::string name = (anonymous ? "anonymous_" : "positions_") + std::to_string(positions) +
                               (threads > 1 ? "_threads_" + std::to_string(threads) : "");
      // The stream is a temporary, flushed and closed at the end of this statement. It does not
      // create the folder.
      std::ofstream(std::string(folder) + "/" + name + ".pdf", std::ios::binary)
          .write(written->data(), static_cast<std::streamsize>(written->size()));
    }
  }
  // The page count is that of one pass. This counter kind multiplies it by the iterations before
  // dividing by the time.
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The peak of the whole process so far, so earlier cases of the same run can raise it.
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;  // input included
  state.counters["layout_s"] = laying / static_cast<double>(state.iterations());
  state.counters["write_s"] = writing / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(report_pdf, positions_200, 200, 0, false)->Unit(benchmark::kMillisecond)->Iterations(1);
// Real time is needed here: by default the benchmark counts the processor time of its own thread,
// which would leave out the work of the others and make the rate look too high.
BENCHMARK_CAPTURE(report_pdf, positions_200_threads_8, 200, 0, false, 8)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(report_pdf, anonymous_5000, 5000, 20000, true)->Unit(benchmark::kMillisecond)->Iterations(1);

void table_rows(benchmark::State& state) {
  const pdf::Fonts fonts = *pdf::Fonts::load();
  std::vector<pdf::Cells> rows;
  for (int i = 0; i < 10000; ++i) {
    // Eight cells, one for each width and heading given to the table.
    rows.push_back({"P-" + std::to_string(i), "Hole moved", "12.5", "12.9", "0.4", "a.dxf, layer CUT", "b.dxf", ""});
  }
  for (auto _ : state) {
    // A new flow for each pass, so the pages of earlier passes don't pile up.
    pdf::Flow flow(fonts, pdf::kA4Width, pdf::kA4Height, 80);
    // The widths are shares that add up to 1, so widening one column means narrowing another.
    flow.table({0.09f, 0.15f, 0.10f, 0.10f, 0.10f, 0.155f, 0.155f, 0.15f},
               {"Position", "Finding", "Before", "After", "Difference", "Sources in A", "Sources in B", "Note"},
               rows, 7.5f);
    benchmark::DoNotOptimize(flow.pages);
  }
  // Must match the number of rows built above.
  state.counters["rows_per_s"] = benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(table_rows)->Unit(benchmark::kMillisecond);

}  // namespace
