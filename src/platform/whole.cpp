// The one atomic writer of whole files.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_model/utf8.hpp"
#include "kavrin_platform/whole.hpp"

namespace kavrin::platform {

namespace km = kavrin_model;

namespace {

// Further temporary names tried at most.
constexpr int FURTHER = 100;

IoError invalid_path() { return {EINVAL, "invalid input parameter", true}; }

}  // namespace

std::string temporary_name(std::string_view name, int further) {
  // The name is made valid UTF-8 only here; the target itself keeps its bytes when it is renamed
  // or linked.
  std::string text = "." + km::lossy_utf8(name) + ".partial-" + std::to_string(::getpid());
  // `further` counts from 0 for the plain name, so 1 gives "-2" and 2 gives "-3".
  if (further > 0) text += "-" + std::to_string(further + 1);
  return text;
}

// "/a/b" gives "/a" and "b", "/b" gives "/" and "b", and "a/" gives "a" and an empty name, which
// write_whole refuses.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

IoStatus write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return km::fail(os_error(errno));
    // Without this a write that takes nothing would leave `bytes` unchanged and the loop would
    // never end.
    if (n == 0) return km::fail(IoError{EIO, "failed to write whole buffer", true});
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return km::Ok{};
}

IoStatus sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return km::fail(os_error(errno));
  }
  return km::Ok{};
}

IoResult<Temporary> Temporary::write(int folder, std::string_view target, std::string_view bytes, mode_t mode,
                                     bool exact_mode, bool further_names) {
  // The lambda copies the view, not the bytes. That is enough because it is called before this
  // returns.
  return write(folder, target, [bytes](const Sink& sink) { sink(bytes); }, mode, exact_mode,
               further_names);
}

IoResult<Temporary> Temporary::write(int folder, std::string_view target, const Pieces& bytes,
                                     mode_t mode, bool exact_mode, bool further_names) {
  Fd fd;
  std::string name;
  for (int further = 0;; ++further) {
    name = temporary_name(target, further);
    fd = Fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.open()) break;
    // Nothing of ours is there yet: a file of that name is someone else's and stays.
    if (errno == EINTR) continue;
    // With further names allowed, `further` runs from 0 to 99, so at most 100 names are tried
    // before EEXIST is reported.
    if (errno != EEXIST || !further_names || further + 1 >= FURTHER) return km::fail(os_error(errno));
  }
  // From here on the destructor removes the file on every early return. It borrows `folder`, so
  // the caller must keep that descriptor open as long as the Temporary lives.
  Temporary temporary(folder, name);
  // The umask took bits from the mode given to openat; fchmod is not subject to it.
  if (exact_mode && ::fchmod(fd.get(), mode) != 0) return km::fail(os_error(errno));
  IoStatus written = km::Ok{};
  bytes([&](std::string_view piece) {
    // The sink returns nothing and cannot stop the producer, so the first failure is kept here and
    // looked at once all pieces have been handed over.
    if (written.ok()) written = write_all(fd.get(), piece);
  });
  KAVRIN_TRY(std::move(written));
  KAVRIN_TRY(sync(fd.get()));
  // Closed by hand because close can still report a write error. release() comes first so that
  // `fd` does not close the same number again.
  if (::close(fd.release()) != 0) return km::fail(os_error(errno));
  return temporary;
}

// The source is left with folder -1, so its destructor does not remove the file that the new
// object now owns.
Temporary::Temporary(Temporary&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), name_(std::move(other.name_)) {}

Temporary::~Temporary() {
  if (folder_ >= 0) ::unlinkat(folder_, name_.c_str(), 0);
}

IoStatus write_whole(const std::string& path, std::string_view bytes, const WholeWrite& how) {
  return write_whole(path, [bytes](const Sink& sink) { sink(bytes); }, how);
}

IoStatus write_whole(const std::string& path, const Pieces& bytes, const WholeWrite& how) {
  const auto [folder_path, name] = split_path(path);
  if (has_nul(path) || name.empty() || name == "." || name == "..") return km::fail(invalid_path());
  Fd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.open()) return km::fail(os_error(errno));
  // `folder` is declared before `temporary` and so is destroyed after it; the destructor needs
  // that descriptor to remove a temporary that was not placed.
  auto temporary = Temporary::write(folder.get(), name, bytes, how.mode, how.exact_mode, how.further_names);
  if (!temporary) return km::fail(std::move(temporary).error());
  const char* from = temporary->name().c_str();
  // rename would silently replace an existing target, while linkat fails with EEXIST. After a
  // successful linkat the file has two names, and placed() is not called, so the destructor drops
  // the temporary one.
  if (how.replace) {
    if (::renameat(folder.get(), from, folder.get(), name.c_str()) != 0) return km::fail(os_error(errno));
    temporary->placed();
  } else if (::linkat(folder.get(), from, folder.get(), name.c_str(), 0) != 0) {
    // A file system without hard links: rename instead, unless something is there.
    const int link_error = errno;
    // fstatat overwrites errno, hence the saved `link_error`. Not following links makes a dangling
    // link count as an existing target too.
    struct stat st {};
    if (link_error == EEXIST || ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return km::fail(os_error(link_error));
    }
    if (::renameat(folder.get(), from, folder.get(), name.c_str()) != 0) return km::fail(os_error(errno));
    temporary->placed();
  }
  if (how.sync_folder) KAVRIN_TRY(sync(folder.get()));
  return km::Ok{};
}

}  // namespace kavrin::platform
