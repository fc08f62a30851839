#pragma once
// The shell's state and the folders it is built from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <memory>

#include "kavrin_model/result.hpp"
#include "kavrin_station/shelf.hpp"
#include "kavrin_station/versions.hpp"
#include "kavrin_station/watcher.hpp"

namespace kavrin_desktop {

// Fixed once set up; only the inside of the watcher changes later, under its own locks.
struct Station {
  kavrin_station::Shelf shelf{""};                    // root: data folder / "kept"
  std::unique_ptr<kavrin_station::Watcher> watcher;  // idle at first, runs `kavrin` beside us
  std::filesystem::path data_folder;
  std::filesystem::path save_folder;
  // Present only when the program runs from an AppImage: previous folder data folder /
  // "previous", program file $APPIMAGE.
  std::optional<kavrin_station::KeptVersions> kept_versions;
};

// The inputs of the folder rules, as the environment and the desktop give them (null: unset).
struct Surroundings {
  const char* xdg_data_home = nullptr;
  const char* home = nullptr;
  const char* download = nullptr;  // the user-folder setting DOWNLOAD
  const char* appimage = nullptr;
  std::filesystem::path executable;  // the program's own path
};

// The data folder: $XDG_DATA_HOME when it begins with "/", else home/.local/share; joined with
// the identifier.
kavrin_model::Result<std::filesystem::path, std::string> find_data_folder(
    const Surroundings& around, std::string_view identifier);
// The download folder, else the home folder.
kavrin_model::Result<std::filesystem::path, std::string> find_save_folder(const Surroundings& around);
// The station of steps 1 to 7 of the set-up; creates no folder.
kavrin_model::Result<Station, std::string> make_station(const Surroundings& around,
                                                        std::string_view identifier);

// Starts the watcher on the folder with the options the desktop program always uses: reports
// json, pdf and xlsx in the locale, settle time 10 s.
kavrin_station::IoStatus watch_folder(Station& station, const std::string& folder, const std::string& locale);

// Creates a folder with its parents, each new one with mode 0700; an existing one keeps its mode.
kavrin_model::Result<kavrin_model::Ok, std::string> create_private_folder(const std::filesystem::path& folder);

}  // namespace kavrin_desktop
