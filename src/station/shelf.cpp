// The kept files, reached through the descriptor of their kind's folder without following links.

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kavrin_model/utf8.hpp"
#include "kavrin_platform/whole.hpp"
#include "kavrin_station/shelf.hpp"

namespace kavrin_station {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
using kavrin::Fd;

namespace {

// Capital digits are refused, so an identifier has a single accepted spelling.
bool lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The kind's folder, opened; nothing when it is absent.
IoResult<std::optional<Fd>> open_kind(const std::string& folder) {
  // O_NOFOLLOW refuses a link in the last part of the path, the kind's folder itself; links in the
  // parts before it are still followed.
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.open()) return std::optional<Fd>(std::move(fd));
  // Just ENOENT counts as absent. A file or a link in the folder's place is an error, so it is not
  // mistaken for an empty shelf.
  if (errno == ENOENT) return std::optional<Fd>();
  return km::fail(kp::os_error(errno));
}

}  // namespace

// Accepts a 36-character identifier and its ending: 36 + 4 for ".bin" makes 40, 36 + 5 for ".json"
// makes 41. As the identifier holds just hex digits and hyphens, an accepted name has no slash and
// cannot lead out of its folder.
bool is_kept_name(std::string_view name) {
  const bool shaped = (name.size() == 40 && name.ends_with(".bin")) || (name.size() == 41 && name.ends_with(".json"));
  if (!shaped) return false;
  // The size test above keeps name[i] within bounds here.
  for (std::size_t i = 0; i < 36; ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? name[i] != '-' : !lower_hex(name[i])) return false;
  }
  return true;
}

// Builds the path from one of three exact kinds, without touching the disk.
IoResult<std::string> Shelf::folder(std::string_view kind) const {
  if (kind != "projects" && kind != "libraries" && kind != "templates") {
    return km::fail(IoError{EINVAL, "no such shelf", true});
  }
  return root_ + "/" + std::string(kind);
}

// Gives the full path of a kept file. Once it succeeds the kind is known to be good, which is why
// read, write and remove use *folder(kind) without testing it again.
IoResult<std::string> check_kept_name(const Shelf& shelf, std::string_view kind, std::string_view name) {
  if (!is_kept_name(name)) return km::fail(IoError{EINVAL, "not a name of a kept file", true});
  auto folder = shelf.folder(kind);
  if (!folder) return folder;
  return *folder + "/" + std::string(name);
}

IoResult<std::vector<std::string>> Shelf::names(std::string_view kind) const {
  auto path = folder(kind);
  if (!path) return km::fail(std::move(path).error());
  auto opened = open_kind(*path);
  if (!opened) return km::fail(std::move(opened).error());
  std::vector<std::string> names;
  // A kind to which nothing was written yet has no folder, and that is an empty list, not an
  // error.
  if (!*opened) return names;
  auto entries = kp::list_folder((*opened)->get());
  if (!entries) return km::fail(std::move(entries).error());
  for (const kp::Entry& entry : *entries) {
    std::string name = km::lossy_utf8(entry.name);
    // Skips whatever else lies in the folder, such as notes or partly written temporaries.
    if (is_kept_name(name)) names.push_back(std::move(name));
  }
  // Folder entries come in no set order. Sorted by bytes, the ".bin" of an identifier precedes its
  // ".json".
  std::sort(names.begin(), names.end());
  return names;
}

// A missing folder and a missing file both give an empty optional; other failures are errors.
IoResult<std::optional<std::string>> Shelf::read(std::string_view kind, std::string_view name) const {
  auto path = check_kept_name(*this, kind, name);
  if (!path) return km::fail(std::move(path).error());
  auto opened = open_kind(*folder(kind));
  if (!opened) return km::fail(std::move(opened).error());
  if (!*opened) return std::optional<std::string>();
  auto fd = kp::open_regular_beneath((*opened)->get(), name);
  if (!fd) {
    if (fd.error().number == ENOENT) return std::optional<std::string>();
    return km::fail(std::move(fd).error());
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return km::fail(kp::os_error(errno));
  std::string bytes;
  // The size is just a hint for the allocation. The loop reads until read returns 0, so a file
  // that changes its length meanwhile is still read to its end.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char block[65'536];
  for (;;) {
    const ssize_t n = ::read(fd->get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return km::fail(kp::os_error(errno));
    if (n == 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(bytes));
}

IoStatus Shelf::write(std::string_view kind, std::string_view name, std::string_view bytes) const {
  auto path = check_kept_name(*this, kind, name);
  if (!path) return km::fail(std::move(path).error());
  // Comes after the checks, so a refused kind or name leaves no folder behind.
  KAVRIN_TRY(kp::make_folders(*folder(kind)));
  return write_file_atomically(*path, bytes);
}

IoStatus Shelf::remove(std::string_view kind, std::string_view name) const {
  auto path = check_kept_name(*this, kind, name);
  if (!path) return km::fail(std::move(path).error());
  auto opened = open_kind(*folder(kind));
  if (!opened) return km::fail(std::move(opened).error());
  // unlinkat runs just when the folder was opened. A file that is already gone counts as removed,
  // so a repeated call succeeds. With flags 0 a folder is not removed.
  if (*opened && ::unlinkat((*opened)->get(), std::string(name).c_str(), 0) != 0 && errno != ENOENT) {
    return km::fail(kp::os_error(errno));
  }
  return km::Ok{};
}

// Works from the parent's descriptor, because the root's own entry is removed as well. A missing
// parent means that there is nothing to clear.
IoStatus Shelf::clear() const {
  const auto [parent, name] = kp::split_path(root_);
  Fd at(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at.open()) {
    if (errno == ENOENT) return km::Ok{};
    return km::fail(kp::os_error(errno));
  }
  return kp::remove_tree_at(at.get(), name);
}

}  // namespace kavrin_station
