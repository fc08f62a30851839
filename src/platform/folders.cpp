// Opening and listing folders through descriptors.

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "kavrin_platform/files.hpp"

namespace kavrin::platform {

namespace km = kavrin_model;

// `own` keeps its default of false, which marks the text as the system's.
IoError os_error(int number) { return {number, std::strerror(number)}; }

namespace {

// O_NOFOLLOW guards only the last component of a name, so the walk in open_beneath passes one
// component at a time.
constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

IoResult<Fd> open_at(int at, const std::string& name, int flags) {
  for (;;) {
    const int fd = ::openat(at, name.c_str(), flags);
    if (fd >= 0) return Fd(fd);
    if (errno != EINTR) return km::fail(os_error(errno));
  }
}

// An empty component is refused too, so "a//b", "/a" and "a/" all fail in open_beneath.
bool plain(std::string_view component) {
  return !component.empty() && component != "." && component != ".." &&
         component.find('/') == std::string_view::npos && !has_nul(component);
}

}  // namespace

IoResult<Fd> open_folder_at(int at, std::string_view name) {
  // A NUL would cut the name short at c_str() and open something other than what was asked for.
  if (has_nul(name) || name.empty()) return km::fail(os_error(EINVAL));
  return open_at(at, std::string(name), FOLDER_FLAGS);
}

// For "x/y/z", x and y are opened as folders, each below the one before, and z is opened with the
// caller's flags. A bad component is found only when the walk reaches it.
IoResult<Fd> open_beneath(int at, std::string_view relative, int flags) {
  Fd current;
  int here = at;
  for (;;) {
    const auto slash = relative.find('/');
    const std::string_view component = relative.substr(0, slash);
    if (!plain(component)) return km::fail(os_error(EINVAL));
    if (slash == std::string_view::npos) return open_at(here, std::string(component), flags | O_NOFOLLOW | O_CLOEXEC);
    auto next = open_at(here, std::string(component), FOLDER_FLAGS);
    if (!next) return next;
    // `current` owns the folder reached so far. The caller's `at` is only ever copied into `here`,
    // so it is never owned or closed by this walk.
    current = std::move(*next);
    here = current.get();
    // Drops the component and its slash: "x/y/z" becomes "y/z".
    relative.remove_prefix(slash + 1);
  }
}

IoResult<Fd> open_regular_beneath(int at, std::string_view relative) {
  auto fd = open_beneath(at, relative, O_RDONLY | O_NONBLOCK);
  if (!fd) return fd;
  struct stat st {};
  // Asking the descriptor and not the path means that the file checked is the file later read,
  // even if the name is replaced in between.
  if (::fstat(fd->get(), &st) != 0) return km::fail(os_error(errno));
  if (!S_ISREG(st.st_mode)) return km::fail(IoError{EINVAL, "not a regular file", true});
  return fd;
}

IoResult<std::vector<Entry>> list_folder(int folder) {
  // fdopendir takes its descriptor over: it gets a copy of ours, positioned at the start.
  Fd copy(::openat(folder, ".", FOLDER_FLAGS));
  if (!copy.open()) return km::fail(os_error(errno));
  DIR* dir = ::fdopendir(copy.get());
  if (dir == nullptr) return km::fail(os_error(errno));
  // closedir closes the descriptor from here on. Releasing it before fdopendir succeeded would
  // leak it on failure, and keeping it would close it twice.
  copy.release();
  std::vector<Entry> entries;
  int failure = 0;
  for (;;) {
    // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      failure = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryType type = EntryType::Other;
    unsigned char kind = entry->d_type;
    if (kind == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        failure = errno;
        break;
      }
      // DT_FIFO stands here for whatever is left, sockets and devices included: it matches none of
      // the tests below, so the type stays Other.
      kind = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    if (kind == DT_DIR) type = EntryType::Folder;
    if (kind == DT_LNK) type = EntryType::Link;
    if (kind == DT_REG) type = EntryType::Regular;
    entries.push_back({std::string(name), type});
  }
  ::closedir(dir);
  // The error was saved before closedir, which may change errno. A listing that broke off is
  // dropped, not returned in part.
  if (failure != 0) return km::fail(os_error(failure));
  return entries;
}

}  // namespace kavrin::platform
