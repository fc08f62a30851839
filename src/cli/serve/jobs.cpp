// The job document, report files and the removal or stop of a job.

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_cli/posix.hpp"
#include "kavrin_cli/run_formats.hpp"
#include "kavrin_cli/serve.hpp"

namespace kavrin::serve {
namespace {

namespace json = kavrin_model::json;

constexpr std::string_view kFormatList = "json, pdf, pdf-letter, xlsx or csv";

// The last line serves every remaining word, pdf and pdf-letter among them. An unknown word would
// also become a PDF, so report looks the word up in kRunFormats first.
std::string_view content_type(std::string_view format) {
  if (format == "json") return "application/json";
  if (format == "xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  if (format == "csv") return "text/csv; charset=utf-8";
  return "application/pdf";
}

// The pointer leads into the kRunFormats table, so it stays usable after the board's lock is gone.
// Null means an unknown word.
const RunFormat* format_named(std::string_view word) {
  for (const RunFormat& format : kRunFormats) {
    if (format.word == word) return &format;
  }
  return nullptr;
}

// Gives null both when the run is no object and when the name is missing, so the job document has
// the same members in every state.
json::Value member_of_run(const json::Value& run, std::string_view name) {
  const json::Object* object = run.as_object();
  if (object == nullptr) return nullptr;
  const json::Value* found = object->find(name);
  return found != nullptr ? *found : json::Value(nullptr);
}

}  // namespace

std::optional<RegularFile> open_regular(const std::string& path, std::uint64_t limit) {
  // c_str() would end at an inner NUL and name a different path.
  if (has_nul(path)) return std::nullopt;
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. O_NONBLOCK keeps the open
  // from waiting for a writer when the path is a FIFO, which the type check then rejects.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  // fstat asks about the open descriptor, not the path, so type and size belong to the very file
  // that is handed out. A size equal to the limit is allowed.
  if (!fd.open() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > limit) {
    return std::nullopt;
  }
  return RegularFile{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

std::optional<std::string> read_regular(const std::string& path, std::size_t limit) {
  auto file = open_regular(path, limit);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(file->size), '\0');
  std::size_t got = 0;
  // read may give less than asked for, so it goes on until the size seen at opening is reached.
  // Bytes appended later are not read.
  while (got < bytes.size()) {
    const ssize_t n = ::read(file->fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero before the end means that the file has shrunk: the result is then empty, not a
    // shortened text.
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Reads a job on the board, so the caller must hold the lock, as route does.
json::Object Service::said(const std::string& id, const Job& job) {
  json::Array formats;
  for (const std::string& format : job.formats) formats.emplace_back(format);
  json::Value error(nullptr);
  if (job.error) {
    error = json::Object::from_members(
        {{"code", std::string(text_of(job.error->code))}, {"message", job.error->message}});
  }
  return json::Object::from_members({
      {"completeness", member_of_run(job.run, "completeness")},
      {"error", std::move(error)},
      {"formats", std::move(formats)},
      {"id", id},
      {"issue_counts", member_of_run(job.run, "issue_counts")},
      {"outcome", member_of_run(job.run, "outcome")},
      {"run_id", member_of_run(job.run, "run_id")},
      {"state", std::string(text_of(job.state))},
  });
}

Reply Service::report(const std::string& id, std::string_view query) {
  std::string_view format = "json";
  // Empty parts are skipped, any name but format is refused, and the last value wins:
  // "format=pdf&&format=csv" asks for csv. Values are compared as they stand, without
  // percent-decoding.
  for (std::string_view rest = query; !rest.empty();) {
    const std::size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos || part.substr(0, equals) != "format") {
      return kavrin_model::fail(refuse(400, Code::Format, "the only question is format"));
    }
    format = part.substr(equals + 1);
  }
  const RunFormat* wanted = format_named(format);
  if (wanted == nullptr) return kavrin_model::fail(refuse(400, Code::Format, std::string(kFormatList)));
  {
    // The block limits the lock to the lookup, and the reference to the job must not be used after
    // it. An unfinished job gives 409 before the format is looked at.
    auto held = lock();
    const auto found = board.jobs.find(id);
    if (found == board.jobs.end()) return kavrin_model::fail(refuse(404, Code::Job, "no such job"));
    const Job& job = found->second;
    if (job.state != JobState::Done) {
      return kavrin_model::fail(refuse(409, Code::Report, "the job has no result: see its state"));
    }
    if (std::find(job.formats.begin(), job.formats.end(), wanted->word) == job.formats.end()) {
      return kavrin_model::fail(refuse(404, Code::Report, "this format was not ordered"));
    }
  }
  // Opened without the board's lock: a large report does not hold up other requests, and a job
  // removed meanwhile either leaves its file readable through the descriptor or has none left.
  auto file = open_regular(work_folder + "/" + id + "/run/" + std::string(wanted->file), UINT64_MAX);
  // The job may have been removed between the lookup and the opening.
  if (!file) return kavrin_model::fail(refuse(404, Code::Report, "the file is no longer there"));
  return Answer::stored(std::move(*file), content_type(wanted->word));
}

Reply Service::delete_job(const std::string& id) {
  auto held = lock();
  const auto found = board.jobs.find(id);
  if (found == board.jobs.end()) return kavrin_model::fail(refuse(404, Code::Job, "no such job"));
  Job& job = found->second;
  // An ended job loses its folder and its entry. The id becomes part of a path only after it was
  // found on the board.
  if (ended(job.state)) {
    remove_tree(work_folder + "/" + id);
    // Makes found and job invalid, so nothing may use them after this.
    board.jobs.erase(found);
    return Answer::empty();
  }
  // A job that has not ended stays on the board, so its state can still be asked for.
  job.state = JobState::Aborted;
  std::erase(board.queue, id);
  // A negative number makes kill reach the whole process group. The check for a value above zero
  // matters because kill with 0 would signal the service's own group.
  if (board.running && board.running->first == id && board.running->second > 0) {
    ::kill(-board.running->second, SIGKILL);
  }
  return Answer::empty();
}

}  // namespace kavrin::serve
