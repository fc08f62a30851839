// Verifies pairs of DXF files as the pairing does, one pair after the other: for each pair, the
// CPU time of assess and of the coincidence within the notice tolerance, the placement, and the
// share's bits, so that two builds can be shown to verify alike.
//
//   verify_files_bench [-r N] [-j N] A1.dxf B1.dxf [A2.dxf B2.dxf ...]
//
// With -r, each pair is verified N times (for a profile of the verification alone); the times
// are those of the last. With -j, the coincidence's parts run on N threads, and the times are
// wall times.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clock_seconds.hpp"
#include "kavrin_compare/coincidence.hpp"
#include "kavrin_compare/compare.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace {

double cpu_seconds() { return clock_seconds(CLOCK_PROCESS_CPUTIME_ID); }

struct Measured {
  kavrin_geom::Drawing drawing;
  kavrin_inspect::Analysis analysis;
};

bool measure(const char* path, Measured& out) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  auto read = kavrin_io_dxf::read(bytes.str());
  if (!read.ok()) return false;
  out.drawing = std::move(read).value();
  out.analysis = kavrin_inspect::analyze(out.drawing, kavrin_inspect::Profile::cut_etch());
  return true;
}

double wall_seconds() { return clock_seconds(CLOCK_MONOTONIC); }

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

int main(int argc, char** argv) {
  int first = 1, repeat = 1, threads = 0;
  for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
    const int n = std::max(1, std::atoi(argv[first + 1]));
    (std::string(argv[first]) == "-r" ? repeat : threads) = n;
  }
  if (argc < first + 2) std::printf("usage: verify_files_bench [-r N] [-j N] A1.dxf B1.dxf [A2.dxf B2.dxf ...]\n");
  const auto now = [threads] { return threads > 0 ? wall_seconds() : cpu_seconds(); };
  kavrin_compare::Parts parts;
  if (threads > 0)
    parts = [threads](std::size_t count, const std::function<void(std::size_t)>& part) {
      std::atomic<std::size_t> next{0};
      std::vector<std::thread> workers;
      for (int w = 0; w < threads; ++w)
        workers.emplace_back([&] {
          for (std::size_t i; (i = next.fetch_add(1)) < count;) part(i);
        });
      for (std::thread& worker : workers) worker.join();
    };
  const kavrin_compare::Tolerances tolerances;
  for (int k = first; k + 1 < argc; k += 2) {
    Measured a, b;
    if (!measure(argv[k], a) || !measure(argv[k + 1], b)) {
      std::printf("%s %s: does not read\n", argv[k], argv[k + 1]);
      continue;
    }
    double t0 = 0, t1 = 0, t2 = 0, share = -1;
    kavrin_compare::Assessment assessment;
    for (int n = 0; n < repeat; ++n) {
      t0 = now();
      assessment = kavrin_compare::assess(a.drawing, a.analysis, b.drawing, b.analysis, tolerances);
      t1 = now();
      if (!assessment.equivalent)
        share = kavrin_compare::coincidence(a.analysis, b.analysis, assessment.placement, tolerances.notice, parts);
      t2 = now();
    }
    const kavrin_compare::Rigid& p = assessment.placement;
    std::printf("%s %s: %zu/%zu contours, assess %.2f s, coincidence %.2f s, equivalent %d, share %.17g "
                "(%016llx), placement %016llx %016llx %016llx %016llx %d\n",
                argv[k], argv[k + 1], a.analysis.contours.size(), b.analysis.contours.size(), t1 - t0, t2 - t1,
                int(assessment.equivalent), share, static_cast<unsigned long long>(bits(share)),
                static_cast<unsigned long long>(bits(p.cos)), static_cast<unsigned long long>(bits(p.sin)),
                static_cast<unsigned long long>(bits(p.tx)), static_cast<unsigned long long>(bits(p.ty)),
                int(p.mirror));
    std::fflush(stdout);
  }
}
