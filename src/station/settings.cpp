// settings.json and the status record, written through field tables in their declared order.

#include <fcntl.h>
#include <vector>

#include "kavrin_model/utf8.hpp"
#include "kavrin_platform/files.hpp"
#include "kavrin_station/settings.hpp"

namespace kavrin_station {

namespace json = kavrin_model::json;
namespace kp = kavrin::platform;

namespace {

// 1 << 20 is 1,048,576 bytes, the limit that load_watched hands to read_small_file.
constexpr std::size_t SETTINGS_CAP = 1 << 20;

// The flat JSON form of one WatchEvent. An omittable field without a value leaves its key out
// altogether, while one holding an empty string is still written, as in "message":"".
struct EventRecord {
  std::string event;
  std::string job;
  std::optional<std::string> folder;
  std::optional<std::string> outcome;
  std::optional<std::string> code;
  std::optional<std::string> message;

  static constexpr std::string_view json_name = "WatchEvent";
  static constexpr auto json_fields() {
    return std::tuple{json::field("event", &EventRecord::event),       json::field("job", &EventRecord::job),
                      json::omittable("folder", &EventRecord::folder),   json::omittable("outcome", &EventRecord::outcome),
                      json::omittable("code", &EventRecord::code),       json::omittable("message", &EventRecord::message)};
  }
};

struct StatusRecord {
  std::string phase;
  std::vector<EventRecord> events;

  static constexpr std::string_view json_name = "WatchStatus";
  static constexpr auto json_fields() {
    return std::tuple{json::field("phase", &StatusRecord::phase), json::field("events", &StatusRecord::events)};
  }
};

// The JSON form of an AboutRecord, with the phase as text and the events flattened. about_text
// fills it by position, so a member moved here must be moved there too.
struct AboutFields {
  std::string version;
  std::optional<Watched> folder;
  StatusRecord status;
  std::string saved;
  bool updates = false;
  std::optional<std::string> previous;

  static constexpr std::string_view json_name = "AboutRecord";
  static constexpr auto json_fields() {
    // folder and previous are plain fields, not omittable ones: without a value they appear as
    // null, so a reader finds all six keys in every record.
    return std::tuple{json::field("version", &AboutFields::version), json::field("folder", &AboutFields::folder),
                      json::field("status", &AboutFields::status),   json::field("saved", &AboutFields::saved),
                      json::field("updates", &AboutFields::updates), json::field("previous", &AboutFields::previous)};
  }
};

// Keeps just the members that belong to the event's kind and drops the rest. InputsChanged leaves
// the switch and is served by the return after it.
EventRecord record_of(const WatchEvent& event) {
  switch (event.kind) {
    case WatchEvent::Kind::Done:
      return {"done", event.job, event.folder, event.outcome, std::nullopt, std::nullopt};
    case WatchEvent::Kind::Failed:
      // code and message are set even when they are empty, so a failed event has both keys in the
      // JSON.
      return {"failed", event.job, std::nullopt, std::nullopt, event.code, event.message};
    case WatchEvent::Kind::InputsChanged:
      break;
  }
  return {"inputs_changed", event.job, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace

// A missing folder, an unreadable file and text that is not a valid Watched all give nullopt, so a
// caller cannot tell settings never saved from damaged ones.
std::optional<Watched> load_watched(const std::string& data_folder) {
  kavrin::Fd folder(::open(data_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.open()) return std::nullopt;
  const auto text = kp::read_small_file(folder.get(), "settings.json", SETTINGS_CAP);
  if (!text) return std::nullopt;
  auto watched = json::from_text<Watched>(*text);
  if (!watched) return std::nullopt;
  return std::move(*watched);
}

// Writes the whole object anew: other keys that load_watched passed over in the old file are not
// carried along. The data folder must exist already, or the write fails.
IoStatus save_watched(const std::string& data_folder, const Watched& watched) {
  return write_file_atomically(data_folder + "/settings.json", json::to_text(watched));
}

kavrin_model::Result<std::string, std::string> about_text(const AboutRecord& about) {
  // The empty braces after the phase start the event list, which the loop below fills.
  AboutFields fields{about.version, about.folder, {std::string(phase_text(about.status.phase)), {}},
                     about.saved,   about.updates, about.previous};
  bool paths_valid = kavrin_model::valid_utf8(about.saved);
  for (const WatchEvent& event : about.status.events) {
    // Once one path has failed, paths_valid stays false. The folder is checked for each kind of
    // event, also for those whose record leaves it out.
    paths_valid = paths_valid && kavrin_model::valid_utf8(event.folder);
    fields.status.events.push_back(record_of(event));
  }
  // Decided before any text is made, so one bad byte in saved or in an event's folder gives this
  // error instead of a JSON text.
  if (!paths_valid) return kavrin_model::fail(std::string("path contains invalid UTF-8 characters"));
  return json::to_text(fields);
}

}  // namespace kavrin_station
