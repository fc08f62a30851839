// The watched folder: a settled tick over 200 jobs of 1,000 files (stamps only), the digest of a
// job's inputs from the page cache (beside sha256sum over the same file), and how long a stop
// takes while `kavrin` runs and while a digest reads a 4 GB job.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kavrin_station/watcher.hpp"
#include "kavrin_watch/scan.hpp"
#include "peak_heap.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The folders made for the benchmarks, removed when the program ends.
struct Folders {
  std::vector<std::string> made;
  ~Folders() {
    for (const auto& folder : made) fs::remove_all(folder);
  }
} folders;

std::string scratch_folder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) std::abort();
  folders.made.push_back(path);
  return path;
}

void put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fd);
}

// 200 jobs, 500 files per side in 10 folders.
const std::string& watched_folder() {
  static const std::string folder = [] {
    const std::string root = scratch_folder("kavrin-watch-bench");
    for (int job = 0; job < 200; ++job) {
      for (int file = 0; file < 1000; ++file) {
        const std::string side = file < 500 ? "a" : "b";
        put(root + "/job-" + std::to_string(job) + "/" + side + "/part-" + std::to_string(file % 10) + "/p" +
                std::to_string(file) + ".dxf",
            "0\nSECTION\n" + std::to_string(job * 1000 + file));
      }
    }
    return root;
  }();
  return folder;
}

// The memory of a tick: the scan state (every job's stamps) and the peak above it during ticks;
// also the peak of the tick in which every job was due at once.
void BM_SettledTick(benchmark::State& state) {
  watched_folder();
  const std::size_t before = peak_heap::reset();
  kavrin_watch::ScanState scan{watched_folder(), 0s, {}};
  (void)kavrin_watch::scan_watched_folder(scan, 0s);
  (void)kavrin_watch::scan_watched_folder(scan, 1s);  // every job settles: due once
  std::size_t jobs = 0;
  const std::size_t kept = peak_heap::now;
  state.counters["state_MB"] = static_cast<double>(kept - before) / 1e6;
  state.counters["peak_with_due_MB"] = peak_heap::extra_mb(before);
  peak_heap::reset();
  for (auto _ : state) {
    auto due = kavrin_watch::scan_watched_folder(scan, 2s);
    if (!due || !due->empty()) state.SkipWithError("a settled tick found work");
    jobs = scan.jobs.size();
  }
  state.counters["jobs"] = static_cast<double>(jobs);
  state.counters["tick_peak_MB"] = peak_heap::extra_mb(before);
}
BENCHMARK(BM_SettledTick)->Unit(benchmark::kMillisecond)->UseRealTime();

// One job of four 64 MiB files, read from the page cache.
const std::string& large_job() {
  static const std::string job = [] {
    const std::string root = scratch_folder("kavrin-digest-bench");
    std::string bytes(64 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    for (const char* name : {"a/1.step", "a/2.step", "b/1.step", "b/2.step"}) put(root + "/" + name, bytes);
    return root;
  }();
  return job;
}

void BM_Digest(benchmark::State& state) {
  auto inputs = kavrin_watch::snapshot_job(large_job());
  if (!inputs || !*inputs) {
    state.SkipWithError("no job");
    return;
  }
  for (auto _ : state) {
    auto name = kavrin_watch::job_inputs_digest(large_job(), (*inputs)->files);
    if (!name) state.SkipWithError("digest failed");
    benchmark::DoNotOptimize(name);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (256 << 20));
}
BENCHMARK(BM_Digest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerSha256sum(benchmark::State& state) {
  const std::string command = "sha256sum " + large_job() + "/a/*.step " + large_job() + "/b/*.step > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (256 << 20));
}
BENCHMARK(BM_PeerSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long stop_watcher takes once the watcher is busy with the job in `folder`.
void stop_latency(benchmark::State& state, const std::string& folder, const std::string& program,
                  std::chrono::milliseconds busy_after) {
  for (auto _ : state) {
    state.PauseTiming();
    kavrin_station::Watcher watcher(program);
    if (!kavrin_station::start_watcher(watcher, {folder, "en", {"json"}, 60ms})) state.SkipWithError("no start");
    std::this_thread::sleep_for(busy_after);
    state.ResumeTiming();
    kavrin_station::stop_watcher(watcher);
    state.PauseTiming();
    fs::remove_all(folder + "/job/results");
    state.ResumeTiming();
  }
}

void BM_StopWhileKavrinRuns(benchmark::State& state) {
  static const std::string folder = [] {
    const std::string root = scratch_folder("kavrin-stop-bench");
    put(root + "/job/a/x.dxf", "a");
    put(root + "/job/b/x.dxf", "b");
    return root;
  }();
  ::setenv("KAVRIN_DOUBLE_SLEEP", "30000", 1);
  stop_latency(state, folder, KAVRIN_DOUBLE, 300ms);
  ::unsetenv("KAVRIN_DOUBLE_SLEEP");
}
BENCHMARK(BM_StopWhileKavrinRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_StopWhileADigestReads4GB(benchmark::State& state) {
  static const std::string folder = [] {
    const std::string root = scratch_folder("kavrin-stop-digest-bench");
    put(root + "/job/a/x.dxf", "a");
    put(root + "/job/b/huge.step", "");
    if (::truncate((root + "/job/b/huge.step").c_str(), 4LL << 30) != 0) std::abort();  // sparse
    return root;
  }();
  stop_latency(state, folder, KAVRIN_DOUBLE, 400ms);
}
BENCHMARK(BM_StopWhileADigestReads4GB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
