// One tick: the scan, then each due job run as a `kavrin compare` child, watched every 50 ms,
// its standard error read by a thread of its own, its run folder read back and moved or removed.

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_process/launch.hpp"
#include "kavrin_station/runner.hpp"

namespace kavrin_station {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
namespace kw = kavrin_watch;
using kavrin::Fd;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view ENDED_EARLY = "the program that compares ended before it was done";
constexpr std::size_t RUN_RECORD_CAP = 1 << 20;

// The reader thread's result, shared so that either side may end first.
struct Reading {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::string text;
  std::atomic<bool> abandoned{false};
};

// The reader thread, joined when it ends within 1 s of the child, else told to stop and left.
class Reader {
 public:
  // Throws when no thread can be made.
  explicit Reader(Fd pipe) : reading_(std::make_shared<Reading>()) {
    thread_ = std::thread([reading = reading_, fd = std::move(pipe)]() mutable {
      std::string text = read_capped_output(std::move(fd), &reading->abandoned);
      std::lock_guard held(reading->lock);
      reading->text = std::move(text);
      reading->done = true;
      reading->finished.notify_all();
    });
  }
  ~Reader() { finish(); }

  // The text, once the thread has ended or has been given up on.
  std::string finish() {
    if (!thread_.joinable()) return {};
    std::unique_lock held(reading_->lock);
    if (reading_->finished.wait_for(held, 1s, [&] { return reading_->done; })) {
      held.unlock();
      thread_.join();
      return std::move(reading_->text);
    }
    reading_->abandoned = true;
    held.unlock();
    thread_.detach();
    return {};
  }

 private:
  std::shared_ptr<Reading> reading_;
  std::thread thread_;
};

// The child's end without reaping it: nothing while it runs, an error when it cannot be asked.
IoResult<std::optional<siginfo_t>> peek(const kavrin::process::Child& child) {
  for (;;) {
    siginfo_t info{};
    const int asked = child.pidfd.open()
                          ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidfd.get()), &info,
                                     WEXITED | WNOHANG | WNOWAIT)
                          : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (asked == 0) return info.si_pid == 0 ? std::optional<siginfo_t>() : std::optional<siginfo_t>(info);
    if (errno != EINTR) return km::fail(kp::os_error(errno));
  }
}

// Sleeps until the child ends or `time` has passed.
void wait_a_little(const kavrin::process::Child& child, std::chrono::milliseconds time) {
  if (!child.pidfd.open()) {
    std::this_thread::sleep_for(time);
    return;
  }
  pollfd ended{child.pidfd.get(), POLLIN, 0};
  ::poll(&ended, 1, static_cast<int>(time.count()));
}

// Kills whatever is left of the child's group (the child is not reaped yet, so its id is still
// the group's), then reaps the child.
void kill_and_reap(const kavrin::process::Child& child) {
  kavrin::process::kill_group(child.pidfd.get(), child.pid);
  siginfo_t info{};
  while ((child.pidfd.open() ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidfd.get()), &info, WEXITED)
                             : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED)) != 0 &&
         errno == EINTR) {
  }
}

// A stop: SIGTERM to the group lets `kavrin` end its readers and mark its run aborted; after
// 2 s the group is killed.
void stop_child(const kavrin::process::Child& child) {
  ::kill(-child.pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto ended = peek(child);
    if (!ended || *ended) break;
    wait_a_little(child, 10ms);
  }
  kill_and_reap(child);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

bool run_done(const std::string& out) {
  Fd folder(::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.open()) return false;
  const auto bytes = kp::read_small_file(folder.get(), "run.json", RUN_RECORD_CAP);
  if (!bytes) return false;
  auto value = km::json::parse(*bytes);
  if (!value) return false;
  const auto* record = value->as_object();
  const auto* state = record != nullptr ? record->find("state") : nullptr;
  return state != nullptr && state->as_string() != nullptr && *state->as_string() == "done";
}

// The failed event's code and message from the first line that is JSON.
WatchEvent failure(const std::string& job, const std::string& errors, bool exited, int status) {
  WatchEvent event{WatchEvent::Kind::Failed, job, {}, {}, "worker_ended", std::string(ENDED_EARLY)};
  std::string_view rest = errors;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto complaint = km::json::parse(line);
    if (!complaint) continue;
    const auto* object = complaint->as_object();
    const auto* error = object != nullptr ? object->find("error") : nullptr;
    const auto* fields = error != nullptr ? error->as_object() : nullptr;
    if (fields != nullptr) {
      const auto* code = fields->find("code");
      const auto* text = code != nullptr ? code->as_string() : nullptr;
      if (text != nullptr && exited && status == 3 && (*text == "usage" || *text == "failed")) {
        event.code = "failed";
      }
      const auto* message = fields->find("message");
      if (message != nullptr && message->as_string() != nullptr) event.message = *message->as_string();
    }
    break;
  }
  return event;
}

}  // namespace

IoResult<std::vector<WatchEvent>> run_compare_job(kw::ScanState& scan, kw::Moment now,
                                                  const std::atomic<bool>& stop, const JobRun& run) {
  auto due = kw::scan_watched_folder(scan, now, &stop);
  if (!due) return km::fail(std::move(due).error());
  std::vector<WatchEvent> events;
  for (const kw::DueJob& job : *due) {
    if (stop) return events;
    auto out = kw::prepare_job_output(scan, job);
    if (!out) return km::fail(std::move(out).error());

    auto pipe = kavrin::process::open_pipe();
    if (!pipe) {
      kw::discard_job_output(scan, job);
      return km::fail(kp::os_error(errno));
    }
    kavrin::process::Launch spec;
    spec.program = run.program;
    spec.argv = {run.program, "compare", job.a,  job.b,       "--output", *out,
                 "--formats", joined(run.formats), "--locale", run.locale, "--json"};
    spec.env = kavrin::process::passed_environment();
    spec.err = pipe->write.get();
    auto child = kavrin::process::launch(spec);
    pipe->write.reset();
    if (!child) {
      kw::discard_job_output(scan, job);
      return km::fail(kp::os_error(child.error()));
    }
    std::optional<Reader> reader;
    try {
      reader.emplace(std::move(pipe->read));
    } catch (...) {
      kill_and_reap(*child);
      kw::discard_job_output(scan, job);
      return km::fail(IoError{EAGAIN, "no thread to read the program's messages", true});
    }

    siginfo_t end{};
    for (;;) {
      if (stop) {
        stop_child(*child);
        reader->finish();
        kw::discard_job_output(scan, job);
        return events;
      }
      auto ended = peek(*child);
      if (!ended) {
        kill_and_reap(*child);
        kw::discard_job_output(scan, job);
        return km::fail(std::move(ended).error());
      }
      if (*ended) {
        end = **ended;
        break;
      }
      wait_a_little(*child, 50ms);
    }
    kill_and_reap(*child);

    const bool exited = end.si_code == CLD_EXITED;
    const int status = end.si_status;
    if (exited && status >= 0 && status <= 2 && run_done(*out)) {
      reader->finish();
      auto finished = kw::finish_job_output(scan, job, &stop);
      if (!finished) return km::fail(std::move(finished).error());
      if (!*finished && stop) return events;  // the stop cut the digest short: no event
      if (*finished) {
        static constexpr const char* OUTCOMES[] = {"same", "changed", "review"};
        events.push_back({WatchEvent::Kind::Done, job.name, **finished, OUTCOMES[status], {}, {}});
      } else {
        events.push_back({WatchEvent::Kind::InputsChanged, job.name, {}, {}, {}, {}});
      }
      continue;
    }
    const std::string errors = reader->finish();
    kw::discard_job_output(scan, job);
    events.push_back(failure(job.name, errors, exited, status));
  }
  return events;
}

}  // namespace kavrin_station
