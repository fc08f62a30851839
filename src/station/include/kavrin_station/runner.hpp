#pragma once
// One tick of the watcher: the scan of the watched folder, then `kavrin compare` for each due job,
// one after the other, each run turned into an event.

#include <atomic>
#include <string>
#include <vector>

#include "kavrin_process/fd.hpp"
#include "kavrin_watch/scan.hpp"

namespace kavrin_station {

using kavrin_watch::IoError;
using kavrin_watch::IoResult;

struct WatchEvent {
  enum class Kind { Done, Failed, InputsChanged };
  Kind kind = Kind::Done;
  std::string job;
  std::string folder;   // done: the result folder
  std::string outcome;  // done: "same", "changed" or "review"
  std::string code;     // failed: "failed" or "worker_ended"
  std::string message;  // failed
  bool operator==(const WatchEvent&) const = default;
};

// What the runner starts: the `kavrin` program, the reports' formats and language.
struct JobRun {
  std::string program;
  std::vector<std::string> formats;
  std::string locale;
};

// This tick's events in the order they happened. A set `stop` ends the tick before the next job
// or kills the running one (that job makes no event).
IoResult<std::vector<WatchEvent>> run_compare_job(kavrin_watch::ScanState& scan, kavrin_watch::Moment now,
                                                  const std::atomic<bool>& stop, const JobRun& run);

// The first 65,536 bytes of the pipe (less when it ends first or a read fails), as text when
// they are UTF-8, empty otherwise; a sequence cut short by the limit is dropped. A set
// `abandoned` ends the reading early with what was read. The pipe is closed at the end.
std::string read_capped_output(kavrin::Fd pipe, const std::atomic<bool>* abandoned = nullptr);

}  // namespace kavrin_station
