#pragma once
// The shell's state and the folders it is built from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"

namespace kavrin_desktop {

// What going back to the previous version needs; present only when the program runs from an
// AppImage.
struct KeptVersions {
  std::filesystem::path previous_folder;  // data folder / "previous"
  std::filesystem::path program_file;     // $APPIMAGE at start
};

struct Station {
  std::filesystem::path shelf_root;      // data folder / "kept"
  std::filesystem::path kavrin_program;  // the watcher's program
  std::filesystem::path data_folder;
  std::filesystem::path save_folder;
  std::optional<KeptVersions> kept_versions;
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

// Creates a folder with its parents, each new one with mode 0700; an existing one keeps its mode.
kavrin_model::Result<kavrin_model::Ok, std::string> create_private_folder(const std::filesystem::path& folder);

}  // namespace kavrin_desktop
