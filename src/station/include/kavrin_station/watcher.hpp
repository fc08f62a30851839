#pragma once
// The watcher of one folder: a thread that looks at the folder every period, runs the jobs that
// have settled and keeps the newest 200 events; the status is shared with the shell's commands.

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kavrin_station/runner.hpp"

namespace kavrin_station {

enum class WatchPhase { Off, Watching, FolderLost };

// "off", "watching" or "folder_lost".
std::string_view phase_text(WatchPhase phase);

struct WatchStatus {
  WatchPhase phase = WatchPhase::Off;
  std::deque<WatchEvent> events;  // newest first
};

// Events kept, at most.
inline constexpr std::size_t KEPT_EVENTS = 200;

struct WatchOptions {
  std::string folder;
  std::string locale;
  std::vector<std::string> formats;
  std::chrono::milliseconds settle{10'000};
};

// Half the settle time, within 50 ms and 2 s.
std::chrono::milliseconds tick_period(std::chrono::milliseconds settle);

class Watcher {
 public:
  explicit Watcher(std::string program);
  ~Watcher();  // stops the watcher
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  const std::string& program() const { return program_; }

 private:
  friend kavrin_watch::IoStatus start_watcher(Watcher&, const WatchOptions&);
  friend void stop_watcher(Watcher&);
  friend WatchStatus watcher_status(const Watcher&);
  struct Run {
    std::shared_ptr<std::atomic<bool>> stop;
    std::thread thread;
  };
  void stop_locked();

  const std::string program_;
  std::mutex starting_;  // held for a whole start or stop: one watcher thread at most
  mutable std::mutex status_lock_;
  WatchStatus status_;
  std::mutex run_lock_;
  std::optional<Run> run_;
};

// Starts watching `options.folder` (links followed), ending the watcher that runs first. A folder
// that cannot be looked up, or is not a folder ("not a folder"), leaves everything as it was.
kavrin_watch::IoStatus start_watcher(Watcher& watcher, const WatchOptions& options);
// Ends the watcher thread, if any (a running job is killed), and sets the phase to off.
void stop_watcher(Watcher& watcher);
WatchStatus watcher_status(const Watcher& watcher);

// The watcher thread's life: ticks until `stop` is set, publishing each tick into `status`.
void watcher_loop(JobRun run, kavrin_watch::ScanState scan, std::chrono::steady_clock::time_point started,
                  std::chrono::milliseconds period, std::shared_ptr<std::atomic<bool>> stop,
                  std::mutex& status_lock, WatchStatus& status);

}  // namespace kavrin_station
