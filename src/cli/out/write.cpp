#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "files.hpp"
#include "kavrin_cli/out.hpp"
#include "kavrin_cli/run_folder.hpp"

namespace kavrin::out {

namespace km = kavrin_model;

namespace {

struct Written {
  std::mutex lock;
  std::vector<std::string> paths;
};
Written WRITTEN;

// Writes the bytes plainly when `path` is a device, a pipe or a socket; nothing when it is a file,
// a folder or nothing at all, which go through the atomic write. What is looked at is the open
// descriptor, and nothing is created or truncated here.
std::optional<km::Status<std::string>> write_to_device(const std::string& path,
                                                       const platform::Pieces& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    // A read-only file or a folder is still replaced atomically; a refused device is an error.
    const int error = errno;
    if (error == ENOENT || ::stat(path.c_str(), &st) != 0 || file_or_folder(st)) {
      return std::nullopt;
    }
    return km::fail(os_error(error));
  }
  if (::fstat(fd, &st) != 0 || file_or_folder(st)) {
    ::close(fd);
    return std::nullopt;
  }
  km::Status<std::string> done = km::Ok{};
  bytes([&](std::string_view piece) {
    if (done) done = write_all(fd, piece);
  });
  if (::close(fd) != 0 && done) done = km::fail(os_error(errno));
  return done;
}

// With all links resolved when something is there: a link keeps its place, its file is replaced.
std::string target_of(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

}  // namespace

Done write(const std::string& path, std::string_view bytes) {
  return write(path, [bytes](const platform::Sink& sink) { sink(bytes); });
}

Done write(const std::string& path, const platform::Pieces& bytes) {
  std::lock_guard guard(WRITING.lock);
  KAVRIN_TRY(free(path));
  auto done = write_to_device(path, bytes);
  if (!done) {
    done = whole(target_of(path), bytes, FORCE, false);
    if (*done) {
      std::lock_guard written_guard(WRITTEN.lock);
      WRITTEN.paths.push_back(path);
    }
  }
  if (!*done) return km::fail(failed(path + ": " + done->error()));
  return km::Ok{};
}

std::vector<std::string> written() {
  std::lock_guard guard(WRITTEN.lock);
  return WRITTEN.paths;
}

}  // namespace kavrin::out
