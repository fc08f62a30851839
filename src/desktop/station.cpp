/*
 * Derives the shell's folders and its helper program from the surroundings and gathers them in a
 * Station. The folder rules work on strings alone, and make_station stops at the first one that
 * fails. Making a folder on disk is left to create_private_folder, which make_station does not
 * call. watch_folder needs a Station whose watcher is set, as make_station leaves it.
 */
#include "kavrin_desktop/station.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kavrin_desktop {

namespace fs = std::filesystem;
using kavrin_model::fail;

// Only absolute paths count; a relative or empty value is passed over as if unset. "rel/dir" with
// the home "/home/u" gives "/home/u/.local/share/" plus the identifier.
kavrin_model::Result<fs::path, std::string> find_data_folder(const Surroundings& around,
                                                             std::string_view identifier) {
  if (around.xdg_data_home && around.xdg_data_home[0] == '/')
    return fs::path(around.xdg_data_home) / identifier;
  if (!around.home || around.home[0] != '/') return fail(std::string("no home folder to keep the data in"));
  return fs::path(around.home) / ".local/share" / identifier;
}

kavrin_model::Result<fs::path, std::string> find_save_folder(const Surroundings& around) {
  if (around.download && around.download[0] == '/') return fs::path(around.download);
  if (around.home && around.home[0] == '/') return fs::path(around.home);
  return fail(std::string("no download folder and no home folder to save into"));
}

kavrin_model::Result<Station, std::string> make_station(const Surroundings& around,
                                                        std::string_view identifier) {
  auto data = find_data_folder(around, identifier);
  if (!data) return fail(std::move(data).error());
  if (around.executable.empty() || !around.executable.has_filename())
    return fail(std::string("the program's own path is unknown"));
  Station station;
  station.data_folder = std::move(data).value();
  // The watcher program is expected beside this one: "/opt/bin/kavrin-desktop" leads to
  // "/opt/bin/kavrin".
  station.watcher = std::make_unique<kavrin_station::Watcher>((around.executable.parent_path() / "kavrin").string());
  station.shelf = kavrin_station::Shelf((station.data_folder / "kept").string());
  if (around.appimage)
    station.kept_versions = kavrin_station::KeptVersions{(station.data_folder / "previous").string(), around.appimage};
  auto save = find_save_folder(around);
  if (!save) return fail(std::move(save).error());
  station.save_folder = std::move(save).value();
  return station;
}

kavrin_station::IoStatus watch_folder(Station& station, const std::string& folder, const std::string& locale) {
  kavrin_station::WatchOptions options;
  options.folder = folder;
  options.locale = locale;
  options.formats = {"json", "pdf", "xlsx"};
  options.settle = std::chrono::seconds(10);
  return kavrin_station::start_watcher(*station.watcher, options);
}

// Missing parents are made with mode 0700 as well, while folders that exist keep their mode.
kavrin_model::Result<kavrin_model::Ok, std::string> create_private_folder(const fs::path& folder) {
  fs::path so_far;
  for (const fs::path& part : folder) {
    so_far /= part;
    if (so_far == so_far.root_path()) continue;
    // EEXIST also comes back for a plain file. In the middle of the path the next mkdir then
    // fails; at its end the stat below finds it. A link to a folder passes, since stat follows
    // links.
    if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST)
      return fail(so_far.string() + ": " + std::strerror(errno));
  }
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return fail(folder.string() + " is not a folder");
  return kavrin_model::Ok{};
}

}  // namespace kavrin_desktop
