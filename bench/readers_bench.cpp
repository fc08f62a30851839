// The reader programs as kavrin runs them (a child process per file, its start included):
// kavrin-pdf on a one-page A3 vector sheet, a 100-page A1 vector drawing (50,000 line segments
// and 2,000 texts a page) and a 20-page A4 scan at 300 dpi; kavrin-ocr on one text window with
// every language loaded. "children_rss_MB" is the largest resident size of any child so far;
// "child_cpu_s" the CPU time (user and system) of one call's child, less hurt by a busy machine
// than the wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "kavrin_cli/sidecar.hpp"
#include "painter.hpp"
#include "pdf_writer.hpp"

namespace {

namespace t = kavrin_readers::testing;

std::string vector_drawing() {
  t::Document document;
  for (int p = 0; p < 100; ++p) {
    std::string content = "BT /F1 10 Tf 1 0 0 1 20 20 Tm (Page " + std::to_string(p + 1) + ") Tj ET 0.5 w\n";
    char chunk[96];
    for (int s = 0; s < 50'000; ++s) {
      const double x = 20 + (s % 500) * 4.5, y = 40 + (s / 500) * 16.0;
      std::snprintf(chunk, sizeof chunk, "%.2f %.2f m %.2f %.2f l%s", x, y, x + 3.5, y + 12,
                    s % 100 == 99 ? " S\n" : " ");
      content += chunk;
    }
    for (int k = 0; k < 2'000; ++k) {
      std::snprintf(chunk, sizeof chunk, "BT /F1 6 Tf 1 0 0 1 %.1f %.1f Tm (M%d) Tj ET\n",
                    30 + (k % 50) * 45.0, 50 + (k / 50) * 40.0, k % 97);
      content += chunk;
    }
    document.pages.push_back({"/MediaBox [0 0 2384 1684]", content, ""});
  }
  return t::write(document);
}

std::string scan_document() {
  const t::Grey page = t::sheet_picture({.a3 = false}, 300);
  t::PdfWriter writer;
  const std::string samples(page.pixels.begin(), page.pixels.end());
  t::Document document;
  for (int p = 0; p < 20; ++p) {
    const int im = t::image(writer, static_cast<int>(page.w), static_cast<int>(page.h), "/DeviceGray",
                            8, samples);
    document.pages.push_back({"/MediaBox [0 0 842 595]", "q 842 0 0 595 0 0 cm /Im1 Do Q",
                              "/XObject << /Im1 " + std::to_string(im) + " 0 R >>"});
  }
  return t::write(writer, document);
}

double children_cpu_s() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ask(benchmark::State& state, const char* program, const std::string& input, std::uint64_t seconds) {
  const double cpu_before = children_cpu_s();
  for (auto _ : state) {
    const auto answer = kavrin::sidecar::ask(program, input, {seconds, 0}, 64 * input.size() + (256u << 20));
    if (!answer) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(answer);
  }
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
  state.counters["children_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  state.counters["child_cpu_s"] = (children_cpu_s() - cpu_before) / static_cast<double>(state.iterations());
}

void BM_PdfVectorSheetA3(benchmark::State& state) {
  static const std::string pdf = t::sheet_pdf({});
  ask(state, KAVRIN_PDF_PROGRAM, pdf, 60);
}
BENCHMARK(BM_PdfVectorSheetA3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OcrWindowSixLanguages(benchmark::State& state) {
  static const std::string request =
      t::pgm(t::text_window({"\xc3\x98" "10", "H7", "-0.1", "Ra", "3.2", "M8x1.25"}, 3.5).picture);
  ask(state, KAVRIN_OCR_PROGRAM, request, 30);
}
BENCHMARK(BM_OcrWindowSixLanguages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PdfScan20PagesA4At300Dpi(benchmark::State& state) {
  static const std::string pdf = scan_document();
  ask(state, KAVRIN_PDF_PROGRAM, pdf, 120);
}
BENCHMARK(BM_PdfScan20PagesA4At300Dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PdfVectorDrawing100PagesA1(benchmark::State& state) {
  static const std::string pdf = vector_drawing();
  ask(state, KAVRIN_PDF_PROGRAM, pdf, 300);
}
BENCHMARK(BM_PdfVectorDrawing100PagesA1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
