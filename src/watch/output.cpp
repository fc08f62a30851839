// The result folders of a job: an empty ".unfinished-" folder for a run, removed after a failed
// or stopped one and given the result name after a complete one. Nothing here follows a link:
// "results" is opened with O_NOFOLLOW and removals walk through descriptors.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_watch/scan.hpp"

namespace kavrin_watch {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
using kavrin::Fd;

namespace {

constexpr std::string_view UNFINISHED = ".unfinished-";

std::string job_path(const ScanState& scan, const DueJob& job) {
  return scan.folder + (scan.folder.ends_with('/') ? "" : "/") + job.name;
}

// A folder inside `at`, made when absent; a link or a file there is an error.
IoResult<Fd> made_folder(int at, const std::string& name) {
  if (::mkdirat(at, name.c_str(), 0777) != 0 && errno != EEXIST) return km::fail(kp::os_error(errno));
  return kp::open_folder_at(at, name);
}

IoResult<Fd> open_results(const ScanState& scan, const DueJob& job) {
  auto folder = kp::open_folder_at(AT_FDCWD, job_path(scan, job));
  if (!folder) return folder;
  return kp::open_folder_at(folder->get(), "results");
}

}  // namespace

IoResult<std::string> prepare_job_output(const ScanState& scan, const DueJob& job) {
  const std::string path = job_path(scan, job);
  Fd watched(::open(scan.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!watched.open()) return km::fail(kp::os_error(errno));
  auto folder = made_folder(watched.get(), job.name);
  if (!folder) return km::fail(std::move(folder).error());
  auto results = made_folder(folder->get(), "results");
  if (!results) return km::fail(std::move(results).error());
  auto entries = kp::list_folder(results->get());
  if (!entries) return km::fail(std::move(entries).error());
  for (const kp::Entry& entry : *entries) {
    if (entry.name.starts_with(UNFINISHED)) {
      auto removed = kp::remove_tree_at(results->get(), entry.name);
      if (!removed) return km::fail(std::move(removed).error());
    }
  }
  const std::string name = std::string(UNFINISHED) + job.result_name;
  if (::mkdirat(results->get(), name.c_str(), 0777) != 0) return km::fail(kp::os_error(errno));
  return path + "/results/" + name;
}

void discard_job_output(const ScanState& scan, const DueJob& job) {
  auto results = open_results(scan, job);
  if (results) (void)kp::remove_tree_at(results->get(), std::string(UNFINISHED) + job.result_name);
}

IoResult<std::optional<std::string>> finish_job_output(ScanState& scan, const DueJob& job,
                                                       const std::atomic<bool>* stop) {
  const std::string path = job_path(scan, job);
  const std::string unfinished = std::string(UNFINISHED) + job.result_name;
  auto inputs = snapshot_job(path);
  if (inputs && *inputs && same_stamps((*inputs)->files, job.files)) {
    auto digest = job_inputs_digest(path, job.files, stop);
    if (digest && *digest == job.result_name) {
      auto results = open_results(scan, job);
      if (!results) return km::fail(std::move(results).error());
      // A folder of that name is never replaced, not even an empty one.
      if (::renameat2(results->get(), unfinished.c_str(), results->get(), job.result_name.c_str(),
                      RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL ||
            ::renameat(results->get(), unfinished.c_str(), results->get(), job.result_name.c_str()) != 0) {
          return km::fail(kp::os_error(errno));
        }
      }
      return std::optional<std::string>(path + "/results/" + job.result_name);
    }
  }
  auto results = open_results(scan, job);
  if (!results) return km::fail(std::move(results).error());
  auto removed = kp::remove_tree_at(results->get(), unfinished);
  if (!removed) return km::fail(std::move(removed).error());
  scan.jobs.erase(job.name);
  return std::optional<std::string>();
}

}  // namespace kavrin_watch
