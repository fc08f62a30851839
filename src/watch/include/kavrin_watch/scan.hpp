#pragma once
// A watched folder holds job folders; each job holds its two sides ("a" and "b", a folder or a
// ZIP file each, letters in any case) and, made by the watcher, "results" with one folder per
// finished run named by the digest of the job's inputs. The scan notices when a job's inputs
// have stopped changing for the settle time and hands it to the runner once per set of inputs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_platform/files.hpp"

namespace kavrin_watch {

using kavrin::platform::IoError;
using kavrin::platform::IoResult;
using kavrin::platform::IoStatus;
// Time on the watcher's monotonic clock, since the watcher started.
using Moment = std::chrono::steady_clock::duration;

struct Modified {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  bool operator==(const Modified&) const = default;
};

struct FileStamp {
  std::uint64_t size = 0;
  std::optional<Modified> modified;  // none when the system's nanoseconds are out of range
  bool operator==(const FileStamp&) const = default;
};

// Paths ordered component by component, each component by its bytes: a/x/y before a/x-z.
struct PathOrder {
  bool operator()(std::string_view left, std::string_view right) const;
  using is_transparent = void;
};

using FileMap = std::map<std::string, FileStamp, PathOrder>;

struct JobInputs {
  std::string a;  // the job folder joined with the side's entry as listed
  std::string b;
  FileMap files;  // every input file by its full path
};

struct JobState {
  Moment since{};  // when the present stamps were first seen
  FileMap files;
  bool handled = false;  // settled for these stamps: handed to the runner or found finished
};

struct ScanState {
  std::string folder;
  Moment settle{};
  std::map<std::string, JobState> jobs;  // by job name
};

struct DueJob {
  std::string name;
  std::string a;
  std::string b;
  std::string result_name;
  FileMap files;
};

// Names that belong to files still being written: "~$…", ".~…", "….part", "….partial",
// "….crdownload", "….download", "….filepart", "….tmp", letters in any case.
bool transient_name(std::string_view name);

// The due jobs in job-name order; updates the scan state. A set `stop` ends a digest between its
// blocks and the tick with no due job.
IoResult<std::vector<DueJob>> scan_watched_folder(ScanState& scan, Moment now,
                                                  const std::atomic<bool>* stop = nullptr);

// The job's two sides and their input files, or nothing when the job is not ready.
IoResult<std::optional<JobInputs>> snapshot_job(const std::string& job_folder);

// The path of the one entry that is side `side` ("a" or "b"), or nothing.
IoResult<std::optional<std::string>> find_job_side(const std::string& job_folder, std::string_view side);

// Adds the input files below `path` to `files`: true when ready. A link, a pipe, a socket or a
// device anywhere, a transient name, or more than 256 nested folders make it not ready.
IoResult<bool> collect_side_files(const std::string& path, FileMap& files);

bool same_stamps(const FileMap& left, const FileMap& right);

// The result name: the first 10 bytes of the digest of the inputs' names and contents, in hex.
IoResult<std::string> job_inputs_digest(const std::string& job_folder, const FileMap& files,
                                        const std::atomic<bool>* stop = nullptr);

// A new, empty ".unfinished-<result name>" folder in the job's results, left-overs removed.
IoResult<std::string> prepare_job_output(const ScanState& scan, const DueJob& job);

void discard_job_output(const ScanState& scan, const DueJob& job);

// The result folder, or nothing when the inputs changed during the run (the output is then
// removed and the job forgotten).
IoResult<std::optional<std::string>> finish_job_output(ScanState& scan, const DueJob& job,
                                                       const std::atomic<bool>* stop = nullptr);

}  // namespace kavrin_watch
