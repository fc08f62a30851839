#pragma once
// `kavrin serve`: the local service. One record, shared by the signal thread, the worker thread
// and four HTTP threads; everything that changes lives in `board` behind one lock.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_cli/http.hpp"
#include "kavrin_model/json/value.hpp"

namespace kavrin::serve {

// The codes of refusals and job errors, in their fixed order.
enum class Code : std::uint8_t {
  Token, Origin, Host, Body, Path, Format, Locale, Queue, Size, Type, Job, Report, Framing, Way,
  Method, Time, Failed, WorkerEnded
};
inline constexpr std::array<std::string_view, 18> kCodeTexts{
    "token", "origin", "host", "body",    "path",    "format", "locale", "queue",  "size",
    "type",  "job",    "report", "framing", "way", "method", "time",   "failed", "worker_ended"};
inline std::string_view text_of(Code code) { return kCodeTexts[static_cast<std::size_t>(code)]; }

struct Refusal {
  std::uint16_t status = 0;
  Code code = Code::Failed;
  std::string message;
};
Refusal refuse(std::uint16_t status, Code code, std::string message);

// The compact {"error":{"code":C,"message":M}}.
std::string error_body(Code code, std::string_view message);

enum class JobState : std::uint8_t { Queued, Running, Done, Failed, Aborted };
std::string_view text_of(JobState state);
inline bool ended(JobState state) {
  return state == JobState::Done || state == JobState::Failed || state == JobState::Aborted;
}

struct JobError {
  Code code = Code::Failed;  // Failed, Time or WorkerEnded
  std::string message;
};

struct Job {
  std::string a;
  std::string b;
  std::vector<std::string> formats;
  std::string locale;
  std::optional<std::string> reference;
  std::uint64_t number = 0;
  JobState state = JobState::Queued;
  std::optional<JobError> error;
  kavrin_model::json::Value run;
};

struct Board {
  std::deque<std::string> queue;
  std::optional<std::pair<std::string, pid_t>> running;
  std::map<std::string, Job> jobs;
  std::uint64_t count = 0;
  bool stopping = false;
};

// `n` random bytes as URL-safe Base64 without padding, or 503 "failed".
kavrin_model::Result<std::string, Refusal> random(std::size_t n);
// The Base64 text of these bytes (RFC 4648 section 5, no padding).
std::string url_base64(std::string_view bytes);

struct Service {
  std::string token;
  std::string root;
  std::string work_folder;  // `work`: job <id> owns `work_folder`/<id>
  std::chrono::seconds job_limit{3600};
  std::uint32_t queue_limit = 16;
  std::uint16_t port = 0;
  std::mutex mutex;
  Board board;
  std::condition_variable wake;

  // Replaceable by tests: the source of random text, and a step run by `handle` while it holds
  // the lock (nothing by default).
  std::function<kavrin_model::Result<std::string, Refusal>(std::size_t)> draw = random;
  std::function<void(Service&)> hook_locked;

  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex); }

  // Answers one request (an HTTP thread).
  void handle(http::Request& request);
  // The worker thread's body; returns once `stopping` is set.
  void work();
  // Stops the service and ends the process with exit status 0.
  [[noreturn]] void stop();
};

// Starts the service with the arguments after "serve"; returns only when the start fails.
Complaint serve(const std::vector<std::string>& arguments);

// An option number: an optional "+", then decimal digits, at most 4,294,967,295.
std::optional<std::uint32_t> whole_number(std::string_view text);

// Removes `path` and, when it is a folder, everything in it, never following a symbolic link.
// False when anything could not be removed.
bool remove_tree(const std::string& path);

// Runs `service.handle` on each request of `server` until it gives none; a request whose
// handling throws loses its connection, and the thread goes on.
void answer_requests(Service& service, http::Server& server);

}  // namespace kavrin::serve
