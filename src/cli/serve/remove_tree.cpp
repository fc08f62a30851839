// Removing a folder with everything in it, through descriptors, never following a symbolic link:
// a link inside is removed as a link, whatever it points to.

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kavrin_cli/posix.hpp"
#include "kavrin_cli/serve.hpp"

namespace kavrin::serve {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the folder open as `fd` (taken over).
bool empty_folder(int fd) {
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  bool whole = true;
  for (const std::string& name : names) {
    if (::unlinkat(::dirfd(folder), name.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) {
      whole = whole && errno == ENOENT;
      continue;
    }
    const int inner = ::openat(::dirfd(folder), name.c_str(), kFolderFlags);
    if (inner < 0 || !empty_folder(inner) ||
        ::unlinkat(::dirfd(folder), name.c_str(), AT_REMOVEDIR) != 0) {
      whole = false;
    }
  }
  ::closedir(folder);
  return whole;
}

}  // namespace

bool remove_tree(const std::string& path) {
  if (has_nul(path)) return false;
  if (::unlink(path.c_str()) == 0) return true;
  if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
  const int fd = ::open(path.c_str(), kFolderFlags);
  if (fd < 0) return false;
  return empty_folder(fd) && ::rmdir(path.c_str()) == 0;
}

}  // namespace kavrin::serve
