// The watcher: its thread's loop and the three operations the shell's commands call.

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

#include "kavrin_station/watcher.hpp"

namespace kavrin_station {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string_view phase_text(WatchPhase phase) {
  switch (phase) {
    case WatchPhase::Off:
      return "off";
    case WatchPhase::Watching:
      return "watching";
    case WatchPhase::FolderLost:
      return "folder_lost";
  }
  return "off";
}

// Half the settle time, held between 50 ms and 2 s: 3 s gives 1.5 s, 60 ms would give 30 ms and is
// raised to 50 ms, and 10 s is cut to 2 s.
std::chrono::milliseconds tick_period(std::chrono::milliseconds settle) {
  return std::clamp(settle / 2, std::chrono::milliseconds(50), std::chrono::milliseconds(2000));
}

// The thread owns run and scan, but status_lock and status refer to members of the Watcher, so the
// thread has to be joined before that object goes away; the destructor sees to it.
void watcher_loop(JobRun run, kavrin_watch::ScanState scan, Clock::time_point started,
                  std::chrono::milliseconds period, std::shared_ptr<std::atomic<bool>> stop,
                  std::mutex& status_lock, WatchStatus& status) {
  // Anything thrown ends this thread alone; the status keeps what it showed last.
  try {
    while (!*stop) {
      // No lock is held while jobs run, so watcher_status can answer during a long one.
      auto events = run_compare_job(scan, Clock::now() - started, *stop, run);
      {
        std::lock_guard held(status_lock);
        if (events) {
          status.phase = WatchPhase::Watching;
          // The last event of a tick ends up in front, and the resize then drops the oldest ones
          // from the back.
          for (auto& event : *events) status.events.push_front(std::move(event));
          if (status.events.size() > KEPT_EVENTS) status.events.resize(KEPT_EVENTS);
        } else {
          status.phase = WatchPhase::FolderLost;
        }
      }
      // The rest is slept in 25 ms slices so that a stop need not wait out the whole period, which
      // can be 2 s.
      const auto rested = Clock::now();
      while (!*stop && Clock::now() - rested < period) std::this_thread::sleep_for(25ms);
    }
  } catch (...) {
  }
}

Watcher::Watcher(std::string program) : program_(std::move(program)) {}

Watcher::~Watcher() { stop_watcher(*this); }

// The caller holds starting_. The join happens under run_lock_, which the loop never takes;
// holding status_lock_ there could deadlock, as the loop needs it to finish its tick.
void Watcher::stop_locked() {
  {
    std::lock_guard held(run_lock_);
    if (run_) {
      *run_->stop = true;
      if (run_->thread.joinable()) run_->thread.join();
      run_.reset();
    }
  }
  std::lock_guard held(status_lock_);
  // Set after the join, so a last tick cannot write another phase over Off.
  status_.phase = WatchPhase::Off;
}

kavrin_watch::IoStatus start_watcher(Watcher& watcher, const WatchOptions& options) {
  std::lock_guard starting(watcher.starting_);
  // The folder is checked before stop_locked, so a refused start leaves the running watch as it
  // was.
  struct stat st {};
  if (kavrin::has_nul(options.folder)) return km::fail(kp::os_error(EINVAL));
  if (::stat(options.folder.c_str(), &st) != 0) return km::fail(kp::os_error(errno));
  if (!S_ISDIR(st.st_mode)) return km::fail(kp::IoError{ENOTDIR, "not a folder", true});
  watcher.stop_locked();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  kavrin_watch::ScanState scan{options.folder, options.settle, {}};
  JobRun run{watcher.program_, options.formats, options.locale};
  {
    // The folder was just found: the watch reads as on before its first scan has ended.
    std::lock_guard held(watcher.status_lock_);
    // Written before the thread exists; done later, it could hide a FolderLost from the first
    // tick.
    watcher.status_.phase = WatchPhase::Watching;
  }
  try {
    std::thread thread(watcher_loop, std::move(run), std::move(scan), Clock::now(),
                       tick_period(options.settle), stop, std::ref(watcher.status_lock_),
                       std::ref(watcher.status_));
    std::lock_guard held(watcher.run_lock_);
    watcher.run_ = Watcher::Run{stop, std::move(thread)};
  } catch (const std::system_error& error) {
    std::lock_guard held(watcher.status_lock_);
    watcher.status_.phase = WatchPhase::Off;
    return km::fail(kp::os_error(error.code().value()));
  }
  return km::Ok{};
}

void stop_watcher(Watcher& watcher) {
  std::lock_guard starting(watcher.starting_);
  watcher.stop_locked();
}

WatchStatus watcher_status(const Watcher& watcher) {
  std::lock_guard held(watcher.status_lock_);
  return watcher.status_;
}

}  // namespace kavrin_station
