// Reading DWG files: the real samples of each release read, and a generated drawing of
// 1,000,000 entities (LINE, ARC, CIRCLE, LWPOLYLINE of 8 vertices with bulges, TEXT, INSERT of
// block definitions) written by the test writer in 2000 and in the 2018 encoding (500,000 in
// the 2007 container), opened with the common data of every object decoded, and described from
// its bytes to the answer. Reports the input's bytes per second, the answer's size against the
// input and the peak memory of the process. For 2007: the real sample, the syndrome check of
// data pages and a generated 2007 container of about 50 MB assembled into its sections; for the
// 2004 family the expansion of the real samples' compressed data pages.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "kavrin_dwg/describe.hpp"
#include "kavrin_io_dwg/format/expand.hpp"
#include "kavrin_io_dwg/format/file_header_2004.hpp"
#include "kavrin_io_dwg/format/pages_2004.hpp"
#include "kavrin_io_dwg/format/reed_solomon.hpp"
#include "r2000/file.hpp"
#include "r2007/sections.hpp"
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

// `total` entities: 100 blocks of 4 (a circle, two lines, an arc), and in the model space LINE,
// ARC, CIRCLE, LWPOLYLINE of 8 vertices with bulges, TEXT and INSERT of those blocks in turn.
R2000Drawing drawing(std::size_t total) {
  constexpr std::size_t kBlocks = 100, kPerBlock = 4;
  const std::size_t model = total - kBlocks * kPerBlock;
  R2000Drawing d;
  d.layers = {"0", "CUT", "TEXT"};
  using Kind = DwgEntity::Kind;
  for (std::size_t b = 0; b < kBlocks; ++b) {
    const double r = 1.0 + static_cast<double>(b) * 0.125;
    DwgBlock block{"HOLES_" + std::to_string(b), {0, 0, 0}, {}};
    DwgEntity circle, across, down, arc;
    circle.kind = Kind::Circle, circle.layer = 1, circle.points = {{0, 0, 0}}, circle.radius = r;
    across.points = {{-r - 1, 0, 0}, {r + 1, 0, 0}};
    down.points = {{0, -r - 1, 0}, {0, r + 1, 0}};
    arc.kind = Kind::Arc, arc.layer = 1, arc.points = {{0, 0, 0}}, arc.radius = r + 0.5;
    arc.start_angle = 0.25, arc.end_angle = 1.75;
    block.entities = {circle, across, down, arc};
    d.blocks.push_back(std::move(block));
  }
  d.entities.reserve(model);
  for (std::size_t i = 0; i < model; ++i) {
    const double x = static_cast<double>(i) * 0.731, y = static_cast<double>(i % 977) * 1.37;
    DwgEntity e;
    e.layer = 1;
    switch (i % 6) {
      case 0: e.points = {{x, y, 0}, {x + 10.25, y + 3.5, 0}}; break;
      case 1: e.kind = Kind::Arc, e.points = {{x, y, 0}}, e.radius = 2.5, e.end_angle = 2.75; break;
      case 2: e.kind = Kind::Circle, e.points = {{x, y, 0}}, e.radius = 4.125; break;
      case 3:
        e.kind = Kind::Polyline, e.closed = true;
        for (int v = 0; v < 8; ++v)
          e.points.push_back({x + v * 1.5, y + (v % 2) * 2.25, v % 2 ? -0.25 : 0.4142});
        break;
      case 4:
        e.kind = Kind::Text, e.layer = 2, e.points = {{x, y, 0}}, e.height = 3.5;
        e.text = "Part 4711-A, 3 mm S235JR";
        break;
      default:
        e.kind = Kind::Insert, e.block = i % kBlocks, e.points = {{x, y, 0}};
        e.rotation = static_cast<double>(i % 8) * 0.785398;
        if (i % 4 == 1) e.scale = {2, 2, 2};
    }
    d.entities.push_back(std::move(e));
  }
  return d;
}

// The drawing of 1,000,000 entities in 2000 and in the 2018 encoding, and of 500,000 in 2007's.
const std::string& generated() {
  static const std::string bytes = write_r2000(r2000_drawing(drawing(1000000))).bytes;
  return bytes;
}
const std::string& generated_2018() {
  static const std::string bytes = write_r2004(r2004_drawing(drawing(1000000), "AC1032")).bytes;
  return bytes;
}
const std::string& generated_2007() {
  static const std::string bytes = write_r2007(r2007_drawing(drawing(500000))).bytes;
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

// `expected`, when given: what the answer's head must hold, else the figures stand for nothing.
void Describe(benchmark::State& state, const std::string& bytes, std::string_view expected = {}) {
  std::uint64_t answer = 0;
  for (auto _ : state) {
    OwnLibrary library;
    const Answer a = describe(bytes, library);
    answer = a.head.size() + a.tail.size();
    for (const std::string& chunk : a.groups) answer += chunk.size();
    benchmark::DoNotOptimize(a.groups.data());
    if (a.head.find(expected) == std::string::npos) {
      static std::string error;
      error = "the answer is not the drawing's: " + a.head.substr(0, 300);
      return state.SkipWithError(error.c_str());
    }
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
BENCHMARK_CAPTURE(Sample, AC1021, "sample_AC1021.dwg")->Unit(benchmark::kMillisecond);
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

// KAVRIN_DWG_GENERATED=path also writes the drawing there (and the 2018 and 2007 ones to
// path.2018.dwg and path.2007.dwg), for timing the program on it.
void Generated(benchmark::State& state, const std::string& (*bytes)(), const char* suffix,
               const char* expected) {
  if (const char* path = std::getenv("KAVRIN_DWG_GENERATED"))
    std::ofstream(std::string(path) + suffix, std::ios::binary) << bytes();
  Describe(state, bytes(), expected);
}

// The compressed data pages of a 2004-family file, each with the size it expands to: the page
// map gives their addresses, the section map which sections are compressed and their pages.
struct CompressedPage {
  std::string_view data;
  std::uint32_t size;
};

std::vector<CompressedPage> compressed_pages(std::string_view file) {
  namespace format = kavrin_io_dwg::format;
  const auto u32 = [](std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  const std::string header = format::unmasked_file_header(file);
  const std::uint64_t page_map_at =
      format::kPagesStart + (std::uint64_t{u32(header, 0x58)} << 32 | u32(header, 0x54));
  const auto page_map = format::system_page(file, page_map_at, format::kPageMapType);
  std::unordered_map<std::uint32_t, std::pair<std::uint64_t, std::uint32_t>> places;
  std::uint64_t address = format::kPagesStart;
  for (std::size_t at = 0; at + 8 <= page_map.data.size();) {
    const std::uint32_t number = u32(page_map.data, at), size = u32(page_map.data, at + 4);
    at += static_cast<std::int32_t>(number) < 0 ? 24 : 8;
    places[number] = {address, size};
    address += size;
  }
  const std::uint64_t map_at = places[u32(header, 0x5C)].first;
  const std::string map = format::system_page(file, map_at, format::kSectionMapType).data;
  std::vector<CompressedPage> out;
  std::size_t at = 20;
  for (std::uint32_t section = 0, count = u32(map, 0); section < count; ++section) {
    const std::uint32_t pages = u32(map, at + 8), page_size = u32(map, at + 12);
    const bool compressed = u32(map, at + 20) == 2;
    at += 32 + 64;
    for (std::uint32_t p = 0; p < pages; ++p, at += 16) {
      const auto& [page_at, entry_size] = places[u32(map, at)];
      const auto page = format::data_page(file, page_at, entry_size);
      if (compressed && page.fault == format::PageFault::None)
        out.push_back({page.data, page_size});
    }
  }
  return out;
}

// The expansion of every compressed data page of the real 2004-family samples.
void ExpandPages(benchmark::State& state) {
  static const std::vector<std::string> files = {
      sample("sample_AC1018.dwg"), sample("sample_AC1024.dwg"), sample("sample_AC1027.dwg"),
      sample("sample_AC1032.dwg")};
  std::vector<CompressedPage> pages;
  for (const std::string& file : files)
    if (!file.empty())
      for (const CompressedPage& page : compressed_pages(file)) pages.push_back(page);
  if (pages.empty()) return state.SkipWithError("no sample drawings");
  std::uint64_t output = 0;
  for (auto _ : state) {
    output = 0;
    for (const CompressedPage& page : pages) {
      const auto expanded = kavrin_io_dwg::format::expand(page.data, page.size);
      if (!expanded) return state.SkipWithError("a page of a sample does not expand");
      output += expanded->size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(output * state.iterations()));
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["output_MB"] = static_cast<double>(output) / 1e6;
}
BENCHMARK(ExpandPages)->Unit(benchmark::kMillisecond);

// Data pages of 256 codewords, as large as real pages, 48 MB in all.
void RsSyndromes(benchmark::State& state) {
  constexpr std::size_t kBlocks = 256, kPages = 750;
  std::string data(kBlocks * kavrin_io_dwg::format::kDataCode.data_bytes(), '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + i / 7);
  const std::string page = kavrin_io_dwg::format::rs_encode(data, kBlocks, kavrin_io_dwg::format::kDataCode);
  for (auto _ : state)
    for (std::size_t p = 0; p < kPages; ++p)
      benchmark::DoNotOptimize(kavrin_io_dwg::format::rs_decode(page, kBlocks, kavrin_io_dwg::format::kDataCode));
  state.SetBytesProcessed(static_cast<std::int64_t>(page.size() * kPages * state.iterations()));
}
BENCHMARK(RsSyndromes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 2007 file of about 50 MB: its objects section in pages of 0xF800 bytes of literals, coded.
void Container2007(benchmark::State& state) {
  static const std::string bytes = [] {
    std::string objects(50'000'000, '\0');
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i] = static_cast<char>(i * 131 + i / 7);
    R2007Layout layout;
    layout.sections = {{"AcDb:AcDbObjects", std::move(objects), 0xF800},
                       {"AcDb:Header", "header"}, {"AcDb:Classes", "classes"},
                       {"AcDb:Handles", "handles"}};
    return write_r2007(layout).bytes;
  }();
  for (auto _ : state) {
    auto sections = r2007::read_sections(bytes, memory_cap(bytes.size()));
    if (!sections.ok()) return state.SkipWithError("the generated file does not read");
    benchmark::DoNotOptimize(sections->objects.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
  state.counters["input_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(Container2007)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each answer "ok" with every entity and block.
#define KAVRIN_MILLION                                                                   \
  R"("entities":1000000,"blocks":100,"kinds":{"ARC":166700,"CIRCLE":166700,"INSERT":166600,)" \
  R"("LINE":166800,"LWPOLYLINE":166600,"TEXT":166600})"
BENCHMARK_CAPTURE(Generated, R2000, generated, "",
                  R"("status":"ok","version":"AC1015",)" KAVRIN_MILLION)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Generated, R2018, generated_2018, ".2018.dwg",
                  R"("status":"ok","version":"AC1032",)" KAVRIN_MILLION)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Generated, R2007, generated_2007, ".2007.dwg",
                  R"("status":"ok","version":"AC1021","entities":500000,"blocks":100,"kinds":{)"
                  R"("ARC":83367,"CIRCLE":83367,"INSERT":83266,"LINE":83467,"LWPOLYLINE":83267,)"
                  R"("TEXT":83266})")
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
