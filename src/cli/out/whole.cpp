#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_model/utf8.hpp"

namespace kavrin::out {

namespace km = kavrin_model;

namespace {

km::Status<std::string> os_failure() { return km::fail(os_error(errno)); }

km::Status<std::string> write_and_sync(int fd, std::string_view bytes) {
  KAVRIN_TRY(write_all(fd, bytes));
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return os_failure();
  }
  return km::Ok{};
}

// Places the written temporary at `path`; `moved` tells whether the temporary's name is gone.
km::Status<std::string> place(const std::string& temporary, const std::string& path, bool replace,
                              bool& moved) {
  if (!replace) {
    if (::link(temporary.c_str(), path.c_str()) == 0) return km::Ok{};
    // A file system without hard links: rename instead, unless something is there.
    const int link_error = errno;
    struct stat st {};
    if (link_error == EEXIST || ::stat(path.c_str(), &st) == 0) {
      return km::fail(os_error(link_error));
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return os_failure();
  moved = true;
  return km::Ok{};
}

// Makes the new name itself durable: until its folder is synced, a power failure can lose the
// link or rename. A folder that cannot be opened or synced leaves the file placed all the same.
void sync_folder(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

km::Status<std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_failure();
    if (n == 0) return km::fail(std::string("failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return km::Ok{};
}

km::Status<std::string> whole(const std::string& path, std::string_view bytes, bool replace,
                              bool private_file) {
  const auto slash = path.rfind('/');
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (has_nul(path) || name.empty() || name == "." || name == "..") {
    return km::fail(std::string(kInvalidInput));
  }
  const std::string temporary = path.substr(0, path.size() - name.size()) + "." + km::lossy_utf8(name) +
                                ".partial-" + std::to_string(::getpid());

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        private_file ? 0600 : 0666);
  // Nothing of ours is there yet: a file of that name is someone else's and stays.
  if (fd < 0) return os_failure();

  auto done = write_and_sync(fd, bytes);
  if (::close(fd) != 0 && done) done = os_failure();
  bool moved = false;
  if (done) done = place(temporary, path, replace, moved);
  if (done) sync_folder(path);
  // Once renamed, the temporary's name is no longer ours to remove.
  if (!moved) ::unlink(temporary.c_str());
  return done;
}

}  // namespace kavrin::out
