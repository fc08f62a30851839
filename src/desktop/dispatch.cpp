/*
 * Routes a call from the page to its command: dispatch_command finds the name in kCommands and
 * runs that function, which works on the Station and Application and hands an Answer to the Reply.
 * Most commands read named arguments and stop at the first that cannot be read; save_file and
 * shelf_write take a raw body with headers and refuse a call that has arguments. Some answers come
 * from a callback that can outlive the call, and restart gives none. Failures reach the page as
 * short words such as "no_folder" or as a text naming the argument.
 */
#include "kavrin_desktop/dispatch.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

#include "kavrin_model/utf8.hpp"
#include "kavrin_station/files.hpp"
#include "kavrin_station/settings.hpp"

namespace kavrin_desktop {
namespace {

using kavrin_model::json::Value;
using Command = void (*)(Call&, Station&, Application&, Reply&);

// A file operation's error as the page sees it.
Answer file_failure(const kavrin_station::IoError& error) {
  // A full disk and a used-up disk quota give the same word, which sets lack of room apart from
  // other errors.
  return Answer::failure(error.number == ENOSPC || error.number == EDQUOT ? "quota" : "failed");
}

// Every byte a tab or between 0x20 and 0x7E.
bool header_passes(const std::string* value) {
  // A missing header fails like a bad one, so callers may dereference the pointer once this has
  // returned true. An empty value passes.
  if (!value) return false;
  for (unsigned char c : *value)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit; test for that before
// combining digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hexadecimal digits stand for that byte; a "%" without them: nothing.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text. "%4" has size 2, and 0 + 2 is not below 2, so it is
    // refused; "%41" has size 3 and goes on.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%C3" gives 12 * 16 + 3 = 195.
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return out;
}

// Paths equal component by component: repeated and trailing separators do not count.
bool same_path(std::string_view a, std::string_view b) {
  // Splits at "/" and drops empty pieces, so "/a//b/" gives "a" and "b". std::min turns a search
  // without result into the end of the text, which ends the last piece there and lets the loop
  // finish.
  const auto parts = [](std::string_view path) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at <= path.size();) {
      const std::size_t end = std::min(path.find('/', at), path.size());
      if (end > at) out.push_back(path.substr(at, end - at));
      at = end + 1;
    }
    return out;
  };
  // The leading slash is compared separately because splitting loses it; otherwise "/a" would
  // equal "a". "." and ".." are compared as plain names and not resolved.
  return (a.substr(0, 1) == "/") == (b.substr(0, 1) == "/") && parts(a) == parts(b);
}

// Reads an argument into a local variable, or replies with the reading's error and returns from
// the command. It expands to several statements and expects a variable called reply, so it must
// stand on its own in a command's body, never under an if without braces.
#define KAVRIN_ARGUMENT(var, read)                              \
  auto var##_read = (read);                                     \
  if (!var##_read) return reply(Answer::failure(var##_read.error())); \
  auto var = std::move(var##_read).value()

void about(Call&, Station& station, Application& app, Reply& reply) {
  kavrin_station::AboutRecord record;
  record.version = app.version();
  // The saved folder and the watcher's state are read separately, so a folder can be "on" while
  // the phase is off.
  record.folder = kavrin_station::load_watched(station.data_folder.string());
  record.status = kavrin_station::watcher_status(*station.watcher);
  record.saved = station.save_folder.string();
  if (station.kept_versions) record.previous = kavrin_station::previous_version(*station.kept_versions);
  auto text = kavrin_station::about_text(record);
  if (!text) return reply(Answer::failure(text.error()));
  // about_text gives finished JSON text, so it goes into the answer as it is; Answer::json would
  // take it as a value to be written.
  reply(Answer{Answer::Kind::Json, std::move(text).value()});
}

void choose_folder(Call&, Station&, Application& app, Reply& reply) {
  // The reply is captured by copy because the chooser may call back after this function has
  // returned.
  app.choose_folder([reply](std::optional<std::string> folder) {
    if (!folder) return reply(Answer::json(nullptr));
    // A file name may hold any bytes, but a JSON string needs valid UTF-8.
    if (!kavrin_model::valid_utf8(*folder)) return reply(Answer::failure("path contains invalid UTF-8 characters"));
    reply(Answer::json(Value(std::move(*folder))));
  });
}

void watch(Call& call, Station& station, Application&, Reply& reply) {
  KAVRIN_ARGUMENT(path, text_argument(call, "path"));
  KAVRIN_ARGUMENT(on, bool_argument(call, "on"));
  // The locale is read even when switching off, so a call without it fails before the watcher is
  // touched.
  KAVRIN_ARGUMENT(locale, text_argument(call, "locale"));
  if (!on) {
    kavrin_station::stop_watcher(*station.watcher);
  } else {
    if (path.empty() || path[0] != '/') return reply(Answer::failure("no_folder"));
    if (!watch_folder(station, path, locale)) return reply(Answer::failure("no_folder"));
  }
  // Saving comes last, so a refused folder leaves the earlier settings in place.
  const auto written = kavrin_station::save_watched(station.data_folder.string(), {path, on});
  reply(written ? Answer::json(nullptr) : Answer::failure("failed"));
}

void show(Call& call, Station& station, Application& app, Reply& reply) {
  KAVRIN_ARGUMENT(folder, text_argument(call, "folder"));
  const auto status = kavrin_station::watcher_status(*station.watcher);
  // Only folders that the watcher reported as done may be opened, so the page cannot have an
  // arbitrary path opened. same_path lets a trailing slash differ.
  const bool reported = std::any_of(status.events.begin(), status.events.end(), [&](const auto& event) {
    return event.kind == kavrin_station::WatchEvent::Kind::Done && same_path(event.folder, folder);
  });
  struct stat found{};
  // A reported folder may have been removed since, so it is checked again just before opening.
  if (!reported || ::stat(folder.c_str(), &found) != 0 || !S_ISDIR(found.st_mode))
    return reply(Answer::failure("no_folder"));
  reply(app.open_folder(folder) ? Answer::json(nullptr) : Answer::failure("failed"));
}

void save_file(Call& call, Station& station, Application&, Reply& reply) {
  const std::string* header = call.header("x-name");
  if (!header_passes(header)) return reply(Answer::failure("failed"));
  const auto name = percent_decode(*header);
  // UTF-8 is checked after decoding, since "%E9" is plain ASCII in the header but becomes a byte
  // that is invalid alone.
  if (!name || !kavrin_model::valid_utf8(*name) || call.arguments) return reply(Answer::failure("failed"));
  auto saved = kavrin_station::save_plain_file(station.save_folder.string(), *name, call.body);
  if (!saved) return reply(file_failure(saved.error()));
  reply(Answer::json(Value(std::move(saved).value())));
}

void shelf_names(Call& call, Station& station, Application&, Reply& reply) {
  KAVRIN_ARGUMENT(kind, text_argument(call, "kind"));
  auto names = station.shelf.names(kind);
  if (!names) return reply(Answer::failure("failed"));
  kavrin_model::json::Array list;
  for (auto& name : names.value()) list.emplace_back(std::move(name));
  reply(Answer::json(Value(std::move(list))));
}

void shelf_read(Call& call, Station& station, Application&, Reply& reply) {
  KAVRIN_ARGUMENT(kind, text_argument(call, "kind"));
  KAVRIN_ARGUMENT(name, text_argument(call, "name"));
  auto read = station.shelf.read(kind, name);
  if (!read) return reply(Answer::failure("failed"));
  // The outer result tells whether reading worked, the inner one whether the file was there; only
  // an absent file gives "missing".
  if (!read.value()) return reply(Answer::failure("missing"));
  reply(Answer::bytes(std::move(*read.value())));
}

void shelf_write(Call& call, Station& station, Application&, Reply& reply) {
  const std::string* kind = call.header("x-kind");
  const std::string* name = call.header("x-name");
  if (!header_passes(kind) || !header_passes(name) || call.arguments) return reply(Answer::failure("failed"));
  // Unlike in save_file, the header values are used without percent-decoding.
  auto written = station.shelf.write(*kind, *name, call.body);
  reply(written ? Answer::json(nullptr) : file_failure(written.error()));
}

void shelf_remove(Call& call, Station& station, Application&, Reply& reply) {
  KAVRIN_ARGUMENT(kind, text_argument(call, "kind"));
  KAVRIN_ARGUMENT(name, text_argument(call, "name"));
  reply(station.shelf.remove(kind, name) ? Answer::json(nullptr) : Answer::failure("failed"));
}

void shelf_clear(Call&, Station& station, Application&, Reply& reply) {
  reply(station.shelf.clear() ? Answer::json(nullptr) : Answer::failure("failed"));
}

// Answers on the asynchronous task runtime.
void look_for_update(Call&, Station&, Application& app, Reply& reply) {
  app.run_async([reply] { reply(Answer::failure(std::string(kavrin_station::check_for_update()))); });
}

// Without kept versions "no_updates" at once; with them the update check, which says the same.
void update(Call&, Station& station, Application& app, Reply& reply) {
  // The flag is taken here so that the task does not touch the station when it runs.
  const bool kept = station.kept_versions.has_value();
  app.run_async([reply, kept] {
    reply(Answer::failure(kept ? std::string(kavrin_station::check_for_update()) : "no_updates"));
  });
}

void go_back(Call&, Station& station, Application& app, Reply& reply) {
  if (!station.kept_versions) return reply(Answer::failure("no_updates"));
  const auto restored = kavrin_station::restore_previous(*station.kept_versions, app.version());
  reply(restored ? Answer::json(nullptr) : Answer::failure("failed"));
}

void restart(Call&, Station& station, Application& app, Reply&) {
  // The watcher is stopped before the application restarts.
  kavrin_station::stop_watcher(*station.watcher);
  app.restart();
}

struct Entry {
  std::string_view name;
  Command run;
};

// Same order as kCommandNames.
constexpr Entry kCommands[] = {
    {"about", about},             {"choose_folder", choose_folder}, {"go_back", go_back},
    {"look_for_update", look_for_update},                          {"restart", restart},
    {"save_file", save_file},     {"shelf_clear", shelf_clear},     {"shelf_names", shelf_names},
    {"shelf_read", shelf_read},   {"shelf_remove", shelf_remove},   {"shelf_write", shelf_write},
    {"show", show},               {"update", update},               {"watch", watch}};
// This compares only the counts; matching names and order must be kept by hand when a command is
// added.
static_assert(std::size(kCommands) == kCommandNames.size());

}  // namespace

bool dispatch_command(Call call, Station& station, Application& app, Reply reply) {
  for (const Entry& entry : kCommands) {
    // Length and bytes must both agree, so "about" followed by a NUL is six bytes long and matches
    // nothing.
    if (entry.name.size() != call.name.size() ||
        std::memcmp(entry.name.data(), call.name.data(), call.name.size()) != 0)
      continue;
    entry.run(call, station, app, reply);
    return true;
  }
  // No command ran and reply was not called, so the caller has to answer.
  return false;
}

}  // namespace kavrin_desktop
