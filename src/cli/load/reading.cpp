/*
 * Reads whole regular files and stamps their identity. `read_whole` checks the path, opens it,
 * checks the open file again and leaves the bytes to `read_sized`; `read_regular` is the same
 * without a size limit. Failures come back as text, those of system calls through errno, which
 * must be read before another call can change it.
 */
#include "reading.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "kavrin_cli/complaint.hpp"
#include "kavrin_cli/load.hpp"
#include "kavrin_cli/posix.hpp"

namespace kavrin::loading {

using kavrin_model::fail;

std::string last_error() { return os_error(errno); }

kavrin_model::Result<std::string, std::string> read_sized(int fd, std::uint64_t size) {
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 30;
  std::string bytes(size, '\0');
  std::uint64_t got = 0;
  // The one byte past `size` tells a file that grew from one that ends where fstat said.
  char past = 0;
  for (;;) {
    // With size 4 and a file grown to 6 bytes, the first read fills the buffer, the second puts
    // one byte in `past`, and got = 5 is refused. An unchanged file gives 0 on the second read,
    // with got = 4.
    char* into = got < size ? bytes.data() + got : &past;
    const std::uint64_t want = got < size ? std::min(size - got, kChunk) : 1;
    const ssize_t n = ::read(fd, into, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(last_error());
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
    if (got > size) break;
  }
  if (got != size) return fail(std::string("the file changed while it was read"));
  return bytes;
}

}  // namespace kavrin::loading

namespace kavrin {

using kavrin_model::fail;

namespace {

FileStamp stamp(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

// No stamp is given for a path that cannot be looked at, whatever the reason; links are followed.
std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (has_nul(path) || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return stamp(st);
}

kavrin_model::Result<WholeFile, std::string> read_whole(const std::string& path, std::uint64_t most,
                                                        std::string_view too_large) {
  using loading::last_error;
  using loading::kNotRegular;
  if (has_nul(path)) return fail(std::string(loading::kNulInPath));
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(last_error());
  // The stat succeeded and left no errno to report, so the system's error for a directory is named
  // here.
  if (S_ISDIR(st.st_mode)) return fail(os_error(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(std::string(kNotRegular));
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.open()) return fail(last_error());
  if (::fstat(file.get(), &st) != 0) return fail(last_error());
  if (!S_ISREG(st.st_mode)) return fail(std::string(kNotRegular));  // replaced since
  // A file of exactly `most` bytes passes. The check comes before `read_sized`, which allocates
  // the full size at once.
  if (static_cast<std::uint64_t>(st.st_size) > most) return fail(std::string(too_large));
  auto bytes = loading::read_sized(file.get(), static_cast<std::uint64_t>(st.st_size));
  if (!bytes.ok()) return fail(std::move(bytes).error());
  // `st` now holds the fstat of the open file, so the stamp belongs to the file the bytes came
  // from, even if the path has since come to name another.
  return WholeFile{std::move(bytes).value(), stamp(st)};
}

}  // namespace kavrin

namespace kavrin::loading {

kavrin_model::Result<std::string, std::string> read_regular(const std::string& path) {
  // No 64-bit size exceeds this limit, so the text for a file too large is never used.
  auto file = read_whole(path, UINT64_MAX, "");
  if (!file.ok()) return fail(std::move(file).error());
  return std::move(file.value().bytes);
}

}  // namespace kavrin::loading
