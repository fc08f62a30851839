// The desktop shell's files: the status record with 200 events (settings read afresh, as each
// `about` does), the names of a kind folder of 10,000 kept files, and saving 256 MB beside a
// plain write and sync of the same bytes (the disk's own time).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kavrin_station/files.hpp"
#include "kavrin_station/settings.hpp"
#include "kavrin_station/shelf.hpp"

namespace {

namespace ks = kavrin_station;

std::string scratch_folder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) std::abort();
  return path;
}

void BM_About200Events(benchmark::State& state) {
  const std::string data = scratch_folder("kavrin-about-bench");
  (void)ks::save_watched(data, {"/home/user/jobs", true});
  ks::WatchStatus status{ks::WatchPhase::Watching, {}};
  for (int i = 0; i < 200; ++i) {
    const std::string job = "job-" + std::to_string(i);
    status.events.push_back({ks::WatchEvent::Kind::Done, job, "/home/user/jobs/" + job + "/results/0123456789abcdef0123",
                             "changed", "", ""});
  }
  for (auto _ : state) {
    auto text = ks::about_text({"0.1.0", ks::load_watched(data), status, "/home/user/Downloads", false, std::nullopt});
    benchmark::DoNotOptimize(text);
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_About200Events)->Unit(benchmark::kMicrosecond);

void BM_ShelfNames10000(benchmark::State& state) {
  const std::string root = scratch_folder("kavrin-shelf-bench");
  const ks::Shelf shelf(root + "/kept");
  for (int i = 0; i < 5000; ++i) {
    char id[37];
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i * 2654435761u, i);
    (void)shelf.write("projects", std::string(id) + ".bin", "x");
    (void)shelf.write("projects", std::string(id) + ".json", "{}");
  }
  for (auto _ : state) {
    auto names = shelf.names("projects");
    if (!names || names->size() != 10'000) state.SkipWithError("names missing");
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ShelfNames10000)->Unit(benchmark::kMillisecond);

const std::string& body() {
  static const std::string bytes(256u << 20, 'p');
  return bytes;
}

void BM_SaveFile256MB(benchmark::State& state) {
  const std::string folder = scratch_folder("kavrin-save-bench");
  body();
  for (auto _ : state) {
    auto saved = ks::save_plain_file(folder, "report.pdf", body());
    if (!saved) state.SkipWithError("save failed");
    state.PauseTiming();
    ::unlink(saved->c_str());
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (256 << 20));
}
BENCHMARK(BM_SaveFile256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_PlainWriteAndSync256MB(benchmark::State& state) {
  const std::string folder = scratch_folder("kavrin-write-bench");
  const std::string path = folder + "/report.pdf";
  body();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < body().size()) {
      const ssize_t n = ::write(fd, body().data() + done, body().size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    state.PauseTiming();
    ::unlink(path.c_str());
    state.ResumeTiming();
  }
  std::filesystem::remove_all(folder);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (256 << 20));
}
BENCHMARK(BM_PlainWriteAndSync256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
