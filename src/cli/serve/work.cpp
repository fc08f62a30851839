// Service::work: the worker thread runs the queued jobs one at a time, each as a child running
// the compare command, watched every 20 ms and killed with its process group at the job's time
// limit; then it decides from the exit status, run.json and the child's last complaint line.

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "kavrin_process/launch.hpp"
#include "kavrin_cli/serve.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/utf8.hpp"

#ifndef P_PIDFD
// waitid takes this id type to wait on a pidfd. The value is the Linux one, for headers that
// define no such macro.
#define P_PIDFD 3
#endif

namespace kavrin::serve {
namespace {

namespace json = kavrin_model::json;
using Clock = std::chrono::steady_clock;

constexpr auto kWatchStep = std::chrono::milliseconds(20);
constexpr std::size_t kErrorKept = 65'536;
constexpr std::size_t kRunLimit = 1 << 20;

// What a successful launch hands to the watch loop: the child to wait for and the read end of its
// standard error.
struct Started {
  process::Child child;
  Fd errors;
};

// Reads what the pipe holds now, keeping the first kErrorKept bytes; true at its end.
bool drain(int fd, std::string& kept) {
  char piece[16'384];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n > 0) {
      // Once kErrorKept bytes are held, room is 0 and the rest is read but dropped. Reading must
      // go on, since a child facing a full pipe would block in its write.
      const std::size_t room = kErrorKept - std::min(kErrorKept, kept.size());
      kept.append(piece, std::min(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An empty but open pipe gives EAGAIN and so false. This relies on the read end being
    // non-blocking; a blocking read would stall the caller's time check.
    return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }
}

// Drops a UTF-8 sequence that the cut at kErrorKept left incomplete.
void drop_cut_sequence(std::string& text) {
  // Shorter text was never cut, so its end is left as it is.
  if (text.size() < kErrorKept) return;
  std::size_t start = text.size();
  for (int back = 0; back < 4 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(text[start - 1]);
    --start;
    if ((byte & 0xC0) != 0x80) {
      // The lead byte tells how long the sequence should be. A final C3 alone needs 2 bytes and
      // has 1, so it goes; C3 A9 is complete and stays.
      const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (text.size() - start < length) text.resize(start);
      return;
    }
  }
}

// The complaint: the last line of standard error that is JSON, when it is an object with
// "error".
std::optional<json::Value> complaint_of(std::string text) {
  drop_cut_sequence(text);
  if (!kavrin_model::valid_utf8(text)) return std::nullopt;
  std::string_view rest = text;
  for (;;) {
    const std::size_t feed = rest.rfind('\n');
    std::string_view line = feed == std::string_view::npos ? rest : rest.substr(feed + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The search runs from the last line upwards and skips lines that don't parse. The first one
    // that does parse decides: a bare 5 after a complaint hides that complaint.
    if (auto value = json::parse(line)) {
      const json::Object* object = value->as_object();
      const json::Value* error = object != nullptr ? object->find("error") : nullptr;
      if (error == nullptr) return std::nullopt;
      return *error;
    }
    if (feed == std::string_view::npos) break;
    rest = rest.substr(0, feed);
  }
  return std::nullopt;
}

void remove_all(std::string& text, const std::string& part) {
  // An empty part would be found at 0 forever, hence the check. Each search restarts at the front,
  // so an occurrence formed by an erasure goes too.
  for (std::size_t at; !part.empty() && (at = text.find(part)) != std::string::npos;) {
    text.erase(at, part.size());
  }
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
  return text;
}

}  // namespace

// Kills and collects every child of this process except the running job's, so the caller must hold
// the lock that guards board. Any other child started by this process would be killed as well.
void Service::reap_orphans() {
  const pid_t keep = board.running ? board.running->second : 0;
  // Killing a child can hand its own children to this process when it is their subreaper, and they
  // show up only in the next listing. Hence several passes, with a bound.
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<pid_t> children;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return;
    while (const dirent* task = ::readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      // The file reports no size, so it is read as a stream.
      std::ifstream listed(std::string("/proc/self/task/") + task->d_name + "/children");
      for (long pid = 0; listed >> pid;) children.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(tasks);
    // With no job running keep is 0, which matches no child.
    std::erase(children, keep);
    if (children.empty()) return;
    for (const pid_t pid : children) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
  }
}

void Service::work() {
  for (;;) {
    auto held = lock();
    while (!board.stopping && board.queue.empty()) wake.wait(held);
    // Checked only between jobs: a stop requested during a job takes effect after that job's
    // outcome is recorded.
    if (board.stopping) return;
    const std::string id = board.queue.front();
    board.queue.pop_front();
    const auto found = board.jobs.find(id);
    if (found == board.jobs.end()) continue;
    // This reference is used only while the lock is held. After the unlock the job may be erased,
    // so the end of the loop looks it up again by id.
    Job& job = found->second;
    const std::string folder = work_folder + "/" + id;

    // The sides again: a folder on the way may have become a link out of the root meanwhile.
    const auto still = [&](const std::string& side) {
      const auto now = canonical_path(side);
      // The path must resolve to exactly itself, so a side that now leads elsewhere fails even if
      // the target is still below the root.
      return now && *now == side && lies_below(side, root);
    };
    kavrin_model::Result<Started, std::string> started = [&]() -> kavrin_model::Result<Started, std::string> {
      if (!still(job.a) || !still(job.b)) return kavrin_model::fail(std::string("the side is no longer below the root"));
      // An existing folder is an error too, so a job never runs in a folder it did not create.
      if (::mkdir(folder.c_str(), 0777) != 0) return kavrin_model::fail(os_error(errno));
      process::Launch spec;
      char resolved[PATH_MAX];
      if (::realpath(program.c_str(), resolved) == nullptr) return kavrin_model::fail(os_error(errno));
      spec.program = program;
      spec.argv = {resolved, "compare", job.a, job.b, "--output", folder + "/run", "--formats",
                   joined(job.formats), "--locale", job.locale, "--json"};
      // An empty reference is still passed, as an empty argument; only an absent one leaves the
      // option out.
      if (job.reference) {
        spec.argv.push_back("--reference");
        spec.argv.push_back(*job.reference);
      }
      spec.env = process::passed_environment();
      spec.folder = folder;
      int pipe[2];
      if (::pipe2(pipe, O_CLOEXEC) != 0) return kavrin_model::fail(os_error(errno));
      Fd read_end(pipe[0]);
      Fd write_end(pipe[1]);
      ::fcntl(read_end.get(), F_SETFL, O_NONBLOCK);
      spec.err = write_end.get();
      auto child = process::launch(spec);
      if (!child) return kavrin_model::fail(os_error(child.error()));
      return Started{std::move(*child), std::move(read_end)};
    }();
    if (!started) {
      job.state = JobState::Failed;
      job.error = JobError{Code::Failed, "no process for this job: " + started.error()};
      continue;
    }
    const process::Child& child = started->child;
    job.state = JobState::Running;
    // Set under the same lock as the launch, so a reap_orphans call from another thread holding
    // the lock finds this pid and spares it.
    board.running = {id, child.pid};
    held.unlock();

    const auto began = Clock::now();
    std::string errors;
    bool killed = false;
    bool lost = false;
    siginfo_t info{};
    for (;;) {
      std::this_thread::sleep_for(kWatchStep);
      drain(started->errors.get(), errors);
      held.lock();
      // With WNOHANG, waitid also returns 0 when nothing has ended. Only a nonzero si_pid then
      // tells of an end, so the field must start at zero.
      info = siginfo_t{};
      const int asked = child.pidfd.open()
                            ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(child.pidfd.get()), &info, WEXITED | WNOHANG)
                            : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG);
      if (asked != 0) {
        lost = true;
        break;
      }
      // Tested before the time limit, so a child that has already ended is not counted as killed.
      // Both breaks leave the loop with the lock held.
      if (info.si_pid != 0) break;
      if (!killed && Clock::now() - began > job_limit) {
        process::kill_group(child.pidfd.get(), child.pid);
        // The kill is sent once; the loop keeps running until waitid collects the child.
        killed = true;
      }
      held.unlock();
    }
    // Cleared under the lock that covered the wait, so no other holder of the lock sees a pid
    // already collected.
    board.running.reset();
    reap_orphans();
    held.unlock();
    // Picks up what was written after the loop's last drain, such as a complaint printed just
    // before the exit.
    drain(started->errors.get(), errors);

    std::optional<JobError> error;
    json::Value run(nullptr);
    // For a child ended by a signal, si_status is the signal number, which must not be read as an
    // exit status.
    const bool normal = !lost && info.si_code == CLD_EXITED;
    if (killed) {
      error = JobError{Code::Time, "the job took longer than a job may"};
    } else if (lost) {
      error = JobError{Code::WorkerEnded, "the process was lost"};
    } else {
      const auto text = read_regular(folder + "/run/run.json", kRunLimit);
      std::optional<json::Value> document;
      if (text) {
        if (auto parsed = json::parse(*text)) document = std::move(*parsed);
      }
      const json::Object* object = document ? document->as_object() : nullptr;
      const json::Value* state = object != nullptr ? object->find("state") : nullptr;
      // Both signs are needed: status 2 with state "done" succeeds, while status 0 with state
      // "running" does not.
      if (normal && info.si_status >= 0 && info.si_status <= 2 && state != nullptr &&
          state->as_string() != nullptr && *state->as_string() == "done") {
        run = std::move(*document);
      } else {
        const auto complaint = complaint_of(std::move(errors));
        const json::Object* fields = complaint ? complaint->as_object() : nullptr;
        const json::Value* message = fields != nullptr ? fields->find("message") : nullptr;
        const json::Value* code = fields != nullptr ? fields->find("code") : nullptr;
        std::string said_message = message != nullptr && message->as_string() != nullptr
                                       ? *message->as_string()
                                       : "the comparison did not finish";
        // Makes paths relative to the root: "bad <root>/q/x.dxf" becomes "bad q/x.dxf".
        remove_all(said_message, root + "/");
        if (!kavrin_model::valid_utf8(said_message)) said_message.clear();
        const std::string* code_text = code != nullptr ? code->as_string() : nullptr;
        // The child's own message is passed on only for status 3 with one of these two codes. A
        // code such as "aborted", or the same complaint with status 2, gives the general error.
        if (code_text != nullptr && normal && info.si_status == 3 &&
            (*code_text == "usage" || *code_text == "failed")) {
          error = JobError{Code::Failed, std::move(said_message)};
        } else {
          error = JobError{Code::WorkerEnded, "the process that calculated ended before it was done"};
        }
      }
    }

    held.lock();
    const auto now = board.jobs.find(id);
    // The lock was free during the run, so the job may be gone or no longer Running; its state is
    // then left alone.
    if (now != board.jobs.end() && now->second.state == JobState::Running) {
      if (error) {
        now->second.state = JobState::Failed;
        now->second.error = std::move(error);
      } else {
        now->second.state = JobState::Done;
        now->second.run = std::move(run);
      }
    }
    // Only a Done job keeps its folder.
    if (now == board.jobs.end() || now->second.state != JobState::Done) remove_tree(folder);
  }
}

}  // namespace kavrin::serve
