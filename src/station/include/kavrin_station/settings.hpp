#pragma once
// The shell's settings file (which folder is watched, and whether watching is on) and the status
// record that the page asks for.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "kavrin_model/json/codec.hpp"
#include "kavrin_station/files.hpp"
#include "kavrin_station/watcher.hpp"

namespace kavrin_station {

struct Watched {
  std::string path;
  bool on = false;

  static constexpr std::string_view json_name = "Watched";
  static constexpr bool json_skip_unknown = true;
  static constexpr auto json_fields() {
    return std::tuple{kavrin_model::json::field("path", &Watched::path), kavrin_model::json::field("on", &Watched::on)};
  }
};

// "settings.json" of the data folder, or nothing when it is absent, unreadable or does not pass:
// an object with "path" (a string) and "on" (a boolean) once each in any order, other keys
// skipped, or the array [path, on]; nothing but white space after it.
std::optional<Watched> load_watched(const std::string& data_folder);

// Writes "settings.json" of the (existing) data folder atomically as {"path":…,"on":…}.
IoStatus save_watched(const std::string& data_folder, const Watched& watched);

// The answer of `about`.
struct AboutRecord {
  std::string version;
  std::optional<Watched> folder;
  WatchStatus status;
  std::string saved;
  bool updates = false;
  std::optional<std::string> previous;
};

// The record as compact JSON, keys in the order above; a path that is not UTF-8 fails with the
// writer's text.
kavrin_model::Result<std::string, std::string> about_text(const AboutRecord& about);

}  // namespace kavrin_station
