// Reading DWG files: the real samples of each release read, and a generated R2000 drawing of
// 1,000,000 entities (LINE, ARC, CIRCLE, LWPOLYLINE of 8 vertices with bulges, TEXT) written
// by the test writer, opened with the common data of every object decoded, and described from
// its bytes to the answer. Reports the input's bytes per second, the answer's size against the
// input and the peak memory of the process.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "kavrin_dwg/describe.hpp"
#include "r2000/file.hpp"
#include "testing/dwg_writer.hpp"

namespace {

using namespace kavrin_dwg;
using namespace kavrin_io_dwg::testing;

std::string sample(const std::string& name) {
  std::ifstream in(std::string(KAVRIN_CAD_SAMPLES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string& generated() {
  static const std::string bytes = [] {
    R2000Drawing d;
    d.layers = {"0", "CUT", "TEXT"};
    d.entities.reserve(1000000);
    using Kind = DwgEntity::Kind;
    for (std::size_t i = 0; i < 1000000; ++i) {
      const double x = static_cast<double>(i) * 0.731, y = static_cast<double>(i % 977) * 1.37;
      DwgEntity e;
      e.layer = 1;
      switch (i % 5) {
        case 0: e.points = {{x, y, 0}, {x + 10.25, y + 3.5, 0}}; break;
        case 1: e.kind = Kind::Arc, e.points = {{x, y, 0}}, e.radius = 2.5, e.end_angle = 2.75; break;
        case 2: e.kind = Kind::Circle, e.points = {{x, y, 0}}, e.radius = 4.125; break;
        case 3:
          e.kind = Kind::Polyline, e.closed = true;
          for (int v = 0; v < 8; ++v) e.points.push_back({x + v * 1.5, y + (v % 2) * 2.25, v % 3 ? 0 : 0.4142});
          break;
        default:
          e.kind = Kind::Text, e.layer = 2, e.points = {{x, y, 0}}, e.height = 3.5;
          e.text = "Part 4711-A";
      }
      d.entities.push_back(std::move(e));
    }
    return write_r2000(r2000_drawing(d)).bytes;
  }();
  return bytes;
}

class Silent final : public NoteSink {
 public:
  void note(NoteType, std::string_view) override {}
};

double peak_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Describe(benchmark::State& state, const std::string& bytes) {
  std::uint64_t answer = 0;
  for (auto _ : state) {
    OwnLibrary library;
    const Answer a = describe(bytes, library);
    answer = a.head.size() + a.tail.size();
    for (const std::string& chunk : a.groups) answer += chunk.size();
    benchmark::DoNotOptimize(a.groups.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["answer_per_input"] = static_cast<double>(answer) / static_cast<double>(bytes.size());
  state.counters["peak_MB"] = peak_mb();
}

void Sample(benchmark::State& state, const char* name) {
  const std::string bytes = sample(name);
  if (bytes.empty()) return state.SkipWithError("no sample drawings");
  Describe(state, bytes);
}
BENCHMARK_CAPTURE(Sample, AC1014, "sample_AC1014.dwg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sample, AC1015, "sample_AC1015.dwg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sample, AC1018, "sample_AC1018.dwg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sample, AC1024, "sample_AC1024.dwg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sample, AC1027, "sample_AC1027.dwg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sample, AC1032, "sample_AC1032.dwg")->Unit(benchmark::kMillisecond);

// The frame, the header, the classes, the map and the common data of every object.
void CommonData(benchmark::State& state) {
  const std::string& bytes = generated();
  for (auto _ : state) {
    Silent notes;
    auto file = r2000::File::open(bytes, notes);
    if (!file.ok()) return state.SkipWithError("the generated file does not open");
    for (std::uint64_t handle : file->handles()) benchmark::DoNotOptimize(file->object(handle).ok());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(CommonData)->Unit(benchmark::kMillisecond)->Iterations(3);

void Generated(benchmark::State& state) { Describe(state, generated()); }
BENCHMARK(Generated)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
