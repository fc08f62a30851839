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
#include <tuple>
#include <utility>
#include <vector>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_cli/http.hpp"
#include "kavrin_cli/posix.hpp"
#include "kavrin_model/json/codec.hpp"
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

// An open regular file and its size when it was opened.
struct RegularFile {
  Fd fd;
  std::uint64_t size = 0;
};

// What an operation gives when it succeeds: a JSON document (200 or 202), stored bytes or a
// stored file (200) or nothing (204).
struct Answer {
  enum class Kind : std::uint8_t { Json, Bytes, File, Empty };
  Kind kind = Kind::Empty;
  std::uint16_t status = 204;
  std::string body;  // the compact JSON text, or the bytes
  RegularFile file;  // Kind::File
  std::string_view content_type;

  static Answer json(std::uint16_t status, const kavrin_model::json::Value& document);
  static Answer bytes(std::string body, std::string_view content_type);
  static Answer stored(RegularFile file, std::string_view content_type);
  static Answer empty();
};
using Reply = kavrin_model::Result<Answer, Refusal>;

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

// The body of POST /v1/jobs.
struct Order {
  std::string a;
  std::string b;
  std::vector<std::string> formats;
  std::optional<std::string> locale;
  std::optional<std::string> reference;

  static constexpr std::string_view json_name = "Order";
  static constexpr auto json_fields() {
    using kavrin_model::json::defaulted;
    using kavrin_model::json::field;
    return std::tuple{field("a", &Order::a), field("b", &Order::b),
                      defaulted("formats", &Order::formats), field("locale", &Order::locale),
                      field("reference", &Order::reference)};
  }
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

  // Replaceable by tests: the program of a job's child (the running executable), the source of
  // random text, and a step run by `handle` while it holds the lock (nothing by default).
  std::string program = "/proc/self/exe";
  std::function<kavrin_model::Result<std::string, Refusal>(std::size_t)> draw = random;
  std::function<void(Service&)> hook_locked;

  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex); }

  // Answers one request (an HTTP thread).
  void handle(http::Request& request);
  // The checks and the route of a request, and the operation's result.
  Reply route(http::Request& request);
  // POST /v1/jobs.
  Reply take(http::Request& request);
  // A side named relative to the root: its canonical path below the root, or 400 "path".
  kavrin_model::Result<std::string, Refusal> below(std::string_view name) const;
  // The job document; the caller holds the lock.
  static kavrin_model::json::Object said(const std::string& id, const Job& job);
  // GET /v1/jobs/{id}/report with its query.
  Reply report(const std::string& id, std::string_view query);
  // DELETE /v1/jobs/{id}.
  Reply delete_job(const std::string& id);
  // Drops the oldest ended jobs beyond the 100 kept, with their folders; under the lock.
  void prune();
  // Kills the group of every child but the running job's and reaps it: reader programs of a
  // killed compare become our children. Under the lock.
  void reap_orphans();

  // The worker thread's body; returns once `stopping` is set.
  void work();
  // Steps 1 to 6 of the stop: no job starts any more, the running one is killed, and the worker
  // gets up to 5 seconds to record its end. Gives the held lock.
  std::unique_lock<std::mutex> halt();
  // Stops the service and ends the process with exit status 0.
  [[noreturn]] void stop();
};

// The stored OpenAPI description of the service.
std::string_view openapi();

// The canonical path (absolute, links resolved), or nothing.
std::optional<std::string> canonical_path(const std::string& path);
// Whether `path` is `root` or lies below it, component by component.
bool lies_below(std::string_view path, std::string_view root);
// A regular file opened for reading, not following a final link and never blocking on a FIFO
// or device; nothing when it is no regular file or larger than `limit`.
std::optional<RegularFile> open_regular(const std::string& path, std::uint64_t limit);
// Such a file's bytes.
std::optional<std::string> read_regular(const std::string& path, std::size_t limit);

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
