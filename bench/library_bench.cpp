// Part libraries: indexing 5,000 generated plates on one core and on the threads of the machine,
// beside the DXF reading and measurement alone (everything else an index costs is the
// difference); searching one library of 5,000 entries from its text, and twenty of them; and the
// scoring rate over indexes already read. The machine is shared: compare figures of one run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "kavrin_cli/library.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_library/index.hpp"
#include "peak_heap.hpp"
#include "plates.hpp"

namespace {

namespace index = kavrin_library::index;
using kavrin_engine::package::Limits;
using kavrin_engine::package::Package;

constexpr std::size_t PLATES = 5000;

// 10 to 28 holes: with the outline about 20 cut pairs per entry, and 20 libraries about 150 MB.
std::string library_plate(std::size_t i) { return plates::plate(i, 10, 19); }

const Package& delivery() {
  static const Package package = [] {
    Package p;
    for (std::size_t i = 0; i < PLATES; ++i) {
      p.add("plate-" + std::to_string(i) + ".dxf", library_plate(i), Limits{});
    }
    return p;
  }();
  return package;
}

const std::string& library_text() {
  static const std::string text = index::write(index::build(delivery(), "plates", Limits{}));
  return text;
}

void BM_IndexOneCore(benchmark::State& state) {
  benchmark::DoNotOptimize(delivery().files().size());  // generated before the clock runs
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) benchmark::DoNotOptimize(index::write(index::build(delivery(), "plates", Limits{})));
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}
BENCHMARK(BM_IndexOneCore)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReadAndMeasureOnly(benchmark::State& state) {
  const auto profile = kavrin_inspect::Profile::cut_etch();
  benchmark::DoNotOptimize(delivery().files().size());  // generated before the clock runs
  for (auto _ : state) {
    for (const auto& [name, bytes] : delivery().files()) {
      auto drawing = kavrin_io_dxf::read(bytes);
      if (drawing.ok()) benchmark::DoNotOptimize(kavrin_inspect::analyze(*drawing, profile));
    }
  }
}
BENCHMARK(BM_ReadAndMeasureOnly)->Unit(benchmark::kSecond)->Iterations(1);

double process_cpu_s() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// cpu_s, the processor time of all threads, against the one-core time tells what the threads
// lose to each other from what a loaded machine withholds.
void BM_IndexThreads(benchmark::State& state) {
  benchmark::DoNotOptimize(delivery().files().size());
  const double cpu_before = process_cpu_s();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        index::write(index::build(delivery(), "plates", Limits{}, kavrin::library::on_threads)));
  }
  state.counters["cpu_s"] = process_cpu_s() - cpu_before;
  state.counters["threads"] = static_cast<double>(kavrin::library::processors());
}
BENCHMARK(BM_IndexThreads)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The query: a plate of the library under another name.
const index::Entry& query() {
  static const index::Entry entry = index::describe("query.dxf", library_plate(1234));
  return entry;
}

void search_libraries(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  benchmark::DoNotOptimize(library_text().size() + query().path.size());  // made before the peak
  const std::size_t before = peak_heap::reset();
  for (auto _ : state) {
    std::vector<index::Index> read;
    for (std::size_t i = 0; i < count; ++i) read.push_back(std::move(index::read(library_text())).value());
    std::vector<const index::Index*> all;
    for (const auto& one : read) all.push_back(&one);
    for (const auto& hit : index::search(all, query(), 10)) benchmark::DoNotOptimize(index::to_value(hit));
  }
  state.counters["index_MB"] = static_cast<double>(library_text().size() * count) / 1e6;
  state.counters["peak_extra_MB"] = peak_heap::extra_mb(before);
}
BENCHMARK(search_libraries)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// `kavrin search` of one library from process start to its exit, as a user runs it: the index
// and the query are written to a temporary folder first; the program is the one beside this.
void BM_SearchCommandFromStart(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kavrin-library-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "plates.json", std::ios::binary) << library_text();
  std::ofstream(folder / "query.dxf", std::ios::binary) << library_plate(1234);
  const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "kavrin").string();
  const std::string index_path = (folder / "plates.json").string();
  const std::string query_path = (folder / "query.dxf").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("search"),
                          const_cast<char*>(index_path.c_str()), const_cast<char*>("--like"),
                          const_cast<char*>(query_path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("kavrin search failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  fs::remove_all(folder);
}
BENCHMARK(BM_SearchCommandFromStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Scoring(benchmark::State& state) {
  static const index::Index read = std::move(index::read(library_text())).value();
  std::vector<const index::Index*> all(20, &read);
  for (auto _ : state) benchmark::DoNotOptimize(index::search(all, query(), 10));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 20 * PLATES));
}
BENCHMARK(BM_Scoring)->Unit(benchmark::kMillisecond);

}  // namespace
