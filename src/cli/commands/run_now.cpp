#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "kavrin_cli/library.hpp"
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/sidecar.hpp"
#include "kavrin_engine/run/run.hpp"
#include "kavrin_engine/solids/is_model.hpp"
#include "kavrin_occt/native.hpp"

namespace kavrin {

namespace {

constexpr std::uint64_t KERNEL_MEMORY = 3'221'225'472;
// A runner call that takes this long worked on large drawings.
constexpr double kLongCallMs = 200;

// Whether this thread runs a job of a runner call: a call it makes runs on threads of its own and
// leaves the heap to the call around it.
thread_local bool in_job = false;

// The command line shows no progress and no partial results. When the positions are formed and
// when the matches are assembled, the heap gives its free pages back: the drawings measured on the
// runner's threads leave them in the threads' arenas, which the run's own thread does not reuse.
// So it does after a match that a long runner call worked for (the drawings it read go with the
// match) and after the one following it (which lets go of the drawing read ahead for it).
class Quiet final : public kavrin_engine::Observer {
 public:
  explicit Quiet(const std::atomic<std::uint64_t>& long_calls) : long_calls_(long_calls) {}
  void progress(std::uint8_t stage, std::uint64_t done, std::optional<std::uint64_t>) override {
    if ((stage == 1 || stage == 2) && done == 0) {
      malloc_trim(0);
    } else if (stage == 2) {
      const std::uint64_t calls = long_calls_.load();
      const bool worked = calls != seen_;
      if (worked || worked_before_) malloc_trim(0);
      worked_before_ = worked;
      seen_ = calls;
    }
  }
  void partial(const kavrin_model::contract::Match&) override {}

 private:
  const std::atomic<std::uint64_t>& long_calls_;  // runner calls that took long, so far
  std::uint64_t seen_ = 0;
  bool worked_before_ = false;
};

}  // namespace

std::string utc_text(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t days = seconds / 86400;
  const std::int64_t of_day = seconds % 86400;
  // Days to the civil date (proleptic Gregorian), counted from 0000-03-01.
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(of_day / 3600),
                static_cast<long long>(of_day / 60 % 60), static_cast<long long>(of_day % 60));
  return text;
}

namespace {

bool holds_model(const Delivery* delivery) {
  if (!delivery) return false;
  for (const auto& [name, bytes] : delivery->package.files()) {
    if (kavrin_engine::solids::is_model(name)) return true;
  }
  return false;
}

double since_ms(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double ms = (static_cast<double>(now.tv_sec - start.tv_sec) +
                     static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9) *
                    1000.0;
  return ms > 0 ? ms : 0;
}

}  // namespace

kavrin_model::contract::RunResult run_now(const kavrin_model::contract::RunSpec& spec,
                                          const Delivery* a, const Delivery& b) {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);

  std::unique_ptr<kavrin_occt::Native> kernel;
  if (holds_model(a) || holds_model(&b)) {
    auto started = kavrin_occt::Native::start(KERNEL_MEMORY);
    if (started.ok()) {
      kernel = std::move(started).value();
    } else {
      std::fprintf(stderr, "kavrin: the 3D kernel did not start, STEP models are not checked: %s\n",
                   started.error().text.c_str());
    }
  }
  std::optional<dwg::Sidecar> dwg = dwg::Sidecar::find();
  std::optional<pdf::Sidecar> pdf = pdf::Sidecar::find();
  std::optional<ocr::Sidecar> ocr = ocr::Sidecar::find();

  kavrin_engine::RunHandles handles;
  handles.kernel = kernel.get();
  handles.dwg = dwg ? &*dwg : nullptr;
  handles.pdf = pdf ? &*pdf : nullptr;
  handles.ocr = ocr ? &*ocr : nullptr;
  // A drawing at the entity limit takes a gigabyte or more while it is measured: a few at once.
  // What the jobs of a long call freed stays in their threads' arenas, where the next call's
  // threads need not find it: the heap gives it back. So it does before a call of several jobs
  // that follows a long one, of one job too: what the run's thread let go in between or in that
  // job (drawings of a pair just compared, a drawing's measuring) is not found by the new call's
  // threads either.
  std::atomic<std::uint64_t> long_calls{0};
  bool after_long = false;
  handles.runner = [&long_calls, &after_long](std::size_t count,
                                              const std::function<void(std::size_t)>& job) {
    if (in_job) {
      library::on_threads_at_most(4, count, job);
      return;
    }
    if (count > 1 && after_long) malloc_trim(0);
    timespec called{};
    clock_gettime(CLOCK_MONOTONIC, &called);
    library::on_threads_at_most(4, count, [&job](std::size_t k) {
      in_job = true;
      job(k);
      in_job = false;
    });
    after_long = since_ms(called) >= kLongCallMs;
    if (count > 1 && after_long) {
      malloc_trim(0);
      ++long_calls;
    }
  };
  kavrin_engine::RunStart run_start{utc_text(wall.tv_sec), 0};
  Quiet quiet(long_calls);
  kavrin_model::contract::RunResult result;
  kavrin_engine::run_with(result, spec, a ? &a->package : nullptr, b.package, run_start, quiet,
                          handles);
  result.timings.elapsed_ms = since_ms(start);
  return result;
}

}  // namespace kavrin
