/*
 * Keeps the folder of the one run in progress and its run.json, which tells the state: running,
 * done or failed. A run is begun first, files are then added to it, and it ends by being finished
 * or failed; either end empties WRITING.run, so what follows finds no run. These entry points hold
 * WRITING.lock throughout, while the Run methods that write run.json take no lock themselves and
 * rely on the caller.
 */
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/run_folder.hpp"
#include "kavrin_model/json/pretty.hpp"

namespace kavrin::out {

namespace km = kavrin_model;
namespace json = kavrin_model::json;

Writing WRITING;

namespace {

std::string in_folder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // An empty folder gets no slash, which would turn the name into a path from the root. "out" and
  // "out/" both give "out/run.json".
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// Makes the folder (0700 from the start) or takes an empty one, and sets its mode to 0700.
Done make_or_take(const std::string& folder) {
  const auto fault = [&](int error) -> Done {
    return km::fail(failed(folder + ": " + os_error(error)));
  };
  struct stat st {};
  const bool there = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  // A plain file of this name also comes here, since it is there but is no folder; mkdir then
  // reports that it exists.
  if (!there && ::mkdir(folder.c_str(), 0700) != 0) return fault(errno);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fault(errno);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return fault(error);
  }
  bool empty = true;
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // has to be zero before the loop.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  int error = errno;
  // The mode is set through the descriptor that was listed, so it lands on the very folder found
  // empty. A folder that is refused keeps its mode.
  if (error == 0 && empty && ::fchmod(::dirfd(dir), 0700) != 0) error = errno;
  ::closedir(dir);
  if (error != 0) return fault(error);
  if (!empty) {
    return km::fail(failed(folder + ": the folder is not empty; a run gets a folder of its own"));
  }
  return km::Ok{};
}

}  // namespace

Done Run::begin(const std::string& folder, json::Object base) {
  std::lock_guard guard(WRITING.lock);
  if (has_nul(folder)) return km::fail(failed(folder + ": " + std::string(kInvalidInput)));
  KAVRIN_TRY(make_or_take(folder));
  Run run{folder, {}, std::move(base)};
  auto written = run.state("running", std::nullopt);
  // WRITING.run is set only after run.json is written, so a failed start leaves no new run for
  // later calls to use.
  if (!written) return km::fail(failed(folder + ": " + written.error()));
  WRITING.run = std::move(run);
  return km::Ok{};
}

km::Result<std::string, std::string> Run::state(std::string_view state_text,
                                                const std::optional<RunError>& error) const {
  json::Object document = base;
  json::Array names(files.begin(), files.end());
  json::Value error_value;
  if (error) {
    json::Object object;
    object.insert_or_assign("code", json::Value(error->code));
    object.insert_or_assign("message", json::Value(error->message));
    error_value = json::Value(std::move(object));
  }
  // These members are set after the base is copied, so they win over a base member of the same
  // name.
  document.insert_or_assign("error", std::move(error_value));
  document.insert_or_assign("files", json::Value(std::move(names)));
  document.insert_or_assign("format", json::Value("kavrin.run"));
  document.insert_or_assign("format_version", json::Value(json::Number::of_unsigned(1)));
  document.insert_or_assign("state", json::Value(std::string(state_text)));
  std::string compact;
  json::write_value(compact, json::Value(std::move(document)));
  std::string text;
  json::append_pretty(text, compact);
  text += '\n';
  // Replacing is allowed here because run.json is written again at each change of state.
  KAVRIN_TRY(whole(in_folder(folder, "run.json"), text, true, true));
  return text;
}

void Run::ended(std::string_view state_text, const RunError& error) {
  // The files go first and the list is emptied, so the last run.json names none of them.
  for (const auto& name : files) ::unlink(in_folder(folder, name).c_str());
  files.clear();
  (void)state(state_text, error);
}

Done into_run(const std::string& name, std::string_view bytes) {
  return into_run(name, [bytes](const platform::Sink& sink) { sink(bytes); });
}

Done into_run(const std::string& name, const platform::Pieces& bytes) {
  std::lock_guard guard(WRITING.lock);
  if (!WRITING.run) return km::fail(failed("no run was begun"));
  Run& run = *WRITING.run;
  // Replacing is off whatever FORCE says: a name can be written once in a run.
  auto written = whole(in_folder(run.folder, name), bytes, false, true);
  if (!written) return km::fail(failed(name + ": " + written.error()));
  // Added only after a successful write, so the list holds no name whose write failed, and a
  // failed run does not remove a file it was refused.
  run.files.push_back(name);
  return km::Ok{};
}

Outcome<std::string> finish_run(const json::Value& end) {
  std::lock_guard guard(WRITING.lock);
  std::optional<Run> run = std::move(WRITING.run);
  // Moving from an optional leaves it holding a moved-from value, so it has to be reset for the
  // next call to see no run.
  WRITING.run.reset();
  if (!run) return km::fail(failed("no run was begun"));
  if (const auto* members = end.as_object()) {
    // An end member replaces a base member of the same name or is added; an end that is no object
    // changes nothing.
    for (const auto& member : *members) run->base.insert_or_assign(member.key, member.value);
  }
  auto document = run->state("done", std::nullopt);
  if (!document) return km::fail(failed("run.json: " + document.error()));
  return std::move(document).value();
}

void fail_run(const Complaint& complaint) {
  std::lock_guard guard(WRITING.lock);
  if (!WRITING.run) return;
  Run run = std::move(*WRITING.run);
  WRITING.run.reset();
  run.ended("failed", {std::string(code_of(complaint.kind)), complaint.message});
}

}  // namespace kavrin::out
