// One look at the watched folder: which jobs are ready, which have settled, which are due.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <span>
#include <thread>

#include "kavrin_model/utf8.hpp"
#include "kavrin_watch/scan.hpp"

namespace kavrin_watch {

namespace km = kavrin_model;
namespace kp = kavrin::platform;

namespace {

// Errors that skip one job for this tick: it vanished, is not readable, or something in it was
// swapped for a link, a pipe or a device while it was looked at.
bool tolerated(const IoError& error) {
  switch (error.number) {
    case ENOENT:
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case ELOOP:
    case EINVAL:
    case ENXIO:
      return true;
    default:
      return false;
  }
}

bool cancelled(const IoError& error) { return error.number == ECANCELED; }

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

IoResult<std::vector<std::string>> job_names(const std::string& folder) {
  kavrin::Fd watched(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!watched.open()) return km::fail(kp::os_error(errno));
  auto entries = kp::list_folder(watched.get());
  if (!entries) return km::fail(std::move(entries).error());
  std::vector<std::string> names;
  for (const kp::Entry& entry : *entries) {
    if (entry.type == kp::EntryType::Folder && entry.name[0] != '.') {
      names.push_back(km::lossy_utf8(entry.name));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string job_folder(const ScanState& scan, const std::string& name) {
  return scan.folder + (scan.folder.ends_with('/') ? "" : "/") + name;
}

// Jobs are looked at in batches whose snapshots are taken side by side: a snapshot is one
// fstatat per file, work of the system that several threads do at once, and a batch bounds the
// stamps held beside the scan state.
constexpr std::size_t kBatch = 16;
constexpr std::size_t kMostThreads = 8;

using Snapshot = IoResult<std::optional<JobInputs>>;

std::vector<std::optional<Snapshot>> snapshots(const ScanState& scan, std::span<const std::string> names) {
  std::vector<std::optional<Snapshot>> taken(names.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < names.size();) taken[i].emplace(snapshot_job(job_folder(scan, names[i])));
  };
  const std::size_t threads = std::min<std::size_t>({kMostThreads, std::max(1U, std::thread::hardware_concurrency()), names.size()});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (...) {
      break;  // without a thread this one takes the rest
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return taken;
}

}  // namespace

IoResult<std::vector<DueJob>> scan_watched_folder(ScanState& scan, Moment now,
                                                  const std::atomic<bool>* stop) {
  auto names = job_names(scan.folder);
  if (!names) return km::fail(std::move(names).error());
  std::erase_if(scan.jobs, [&](const auto& job) {
    return !std::binary_search(names->begin(), names->end(), job.first);
  });
  std::vector<DueJob> due;
  std::vector<std::optional<Snapshot>> batch;
  for (std::size_t i = 0; i < names->size(); ++i) {
    if (i % kBatch == 0) {
      batch = snapshots(scan, std::span(*names).subspan(i, std::min(kBatch, names->size() - i)));
    }
    const std::string& name = (*names)[i];
    const std::string folder = job_folder(scan, name);
    Snapshot& inputs = *batch[i % kBatch];
    if (!inputs) {
      if (!tolerated(inputs.error())) return km::fail(std::move(inputs).error());
      scan.jobs.erase(name);
      continue;
    }
    if (!*inputs) {
      scan.jobs.erase(name);
      continue;
    }
    JobInputs& found = **inputs;
    auto known = scan.jobs.find(name);
    if (known == scan.jobs.end() || !same_stamps(known->second.files, found.files)) {
      scan.jobs.insert_or_assign(name, JobState{now, std::move(found.files), false});
      continue;
    }
    JobState& state = known->second;
    const Moment waited = now > state.since ? now - state.since : Moment::zero();
    if (state.handled || waited < scan.settle) continue;
    auto result_name = job_inputs_digest(folder, found.files, stop);
    if (!result_name) {
      // A stop ends the tick: this job is neither due nor handled.
      if (cancelled(result_name.error())) return std::vector<DueJob>();
      if (!tolerated(result_name.error())) return km::fail(std::move(result_name).error());
      scan.jobs.erase(known);
      continue;
    }
    state.handled = true;
    if (is_folder(folder + "/results/" + *result_name)) continue;  // finished before
    due.push_back({name, std::move(found.a), std::move(found.b), std::move(*result_name),
                   std::move(found.files)});
  }
  return due;
}

}  // namespace kavrin_watch
