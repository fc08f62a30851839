#pragma once
// settings.json: the folder the user chose to watch and whether watching it is on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_desktop {

struct Watched {
  std::string path;
  bool on = false;
  bool operator==(const Watched&) const = default;
};

// The content of settings.json: an object holding "path" (text) and "on" (boolean) once each,
// in any order, other keys skipped; or the array [path, on]; then only white space. Nothing when
// it does not pass.
std::optional<Watched> read_watched(std::string_view text);
// Reads the data folder's settings.json; nothing when it is missing, unreadable or does not pass.
std::optional<Watched> load_watched(const std::filesystem::path& data_folder);
// The compact form {"path":…,"on":…}, in this order, with no line break.
std::string watched_text(const Watched& watched);

}  // namespace kavrin_desktop
