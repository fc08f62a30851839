// Removing a folder tree without following links: each level is opened with O_NOFOLLOW below
// the descriptor of its parent, and every entry is unlinked relative to its own folder.

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "kavrin_platform/files.hpp"

namespace kavrin::platform {

namespace km = kavrin_model;

namespace {

// Open levels at most; each holds one descriptor.
constexpr std::size_t DEEPEST = 200;

struct Level {
  DIR* dir;
  std::string name;  // in the level above
  int rounds = 0;    // listings that ended with the folder still holding something
};

// Unlinks a non-folder: true when done or absent, false with `error` 0 when it is a folder.
bool unlink_plain(int at, const char* name, int& error) {
  error = 0;
  if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) error = errno;
  return false;
}

}  // namespace

IoStatus remove_tree_at(int at, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      has_nul(name)) {
    return km::fail(os_error(EINVAL));
  }
  const std::string top(name);
  int error = 0;
  if (unlink_plain(at, top.c_str(), error)) return km::Ok{};
  if (error != 0) return km::fail(os_error(error));

  std::vector<Level> levels;
  auto close_all = [&] {
    for (auto& level : levels) ::closedir(level.dir);
    levels.clear();
  };
  auto descend = [&](int parent, const std::string& child) -> int {
    if (levels.size() >= DEEPEST) return ELOOP;
    auto fd = open_folder_at(parent, child);
    if (!fd) return fd.error().number;
    DIR* dir = ::fdopendir(fd->get());
    if (dir == nullptr) return errno;
    fd->release();
    levels.push_back({dir, child, 0});
    return 0;
  };
  error = descend(at, top);
  if (error == ENOENT) return km::Ok{};
  if (error != 0) return km::fail(os_error(error));
  while (!levels.empty()) {
    DIR* dir = levels.back().dir;
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        error = errno;
        break;
      }
      Level& level = levels.back();
      const int parent = levels.size() == 1 ? at : ::dirfd(levels[levels.size() - 2].dir);
      if (::unlinkat(parent, level.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        // Entries made while it was listed: one more round picks them up.
        if (errno == ENOTEMPTY && ++level.rounds < 3) {
          ::rewinddir(dir);
          continue;
        }
        error = errno;
        break;
      }
      ::closedir(dir);
      levels.pop_back();
      continue;
    }
    const std::string child = entry->d_name;
    if (child == "." || child == "..") continue;
    if (unlink_plain(::dirfd(dir), child.c_str(), error)) continue;
    if (error != 0) break;
    error = descend(::dirfd(dir), child);
    if (error == ENOENT) error = 0;
    if (error != 0) break;
  }
  close_all();
  if (error != 0) return km::fail(os_error(error));
  return km::Ok{};
}

}  // namespace kavrin::platform
