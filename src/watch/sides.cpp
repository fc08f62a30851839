// Finding a job's sides and the stamps of their input files.

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "kavrin_model/utf8.hpp"
#include "kavrin_watch/scan.hpp"

namespace kavrin_watch {

namespace km = kavrin_model;
namespace kp = kavrin::platform;
using kavrin::Fd;

namespace {

// Folders below a side, at most.
constexpr std::size_t DEEPEST = 256;

// Changes ASCII letters alone and ignores the locale, so the bytes of multi-byte UTF-8 characters,
// all 0x80 or above, pass through untouched.
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The size is compared first because the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

FileStamp stamp_of(const struct stat& st) {
  FileStamp stamp{static_cast<std::uint64_t>(st.st_size), std::nullopt};
  // A nanosecond value outside 0 to 999,999,999 leaves the modified time empty, which also keeps
  // the cast to 32 bits lossless.
  if (st.st_mtim.tv_nsec >= 0 && st.st_mtim.tv_nsec < 1'000'000'000) {
    stamp.modified = Modified{st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
  }
  return stamp;
}

// Adds a slash only where one is missing: "j" and "j/" both give "j/a" for the name "a".
std::string joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Records one regular file found in a listing: false when its name is transient or it is no
// longer a regular file.
IoResult<bool> record(int at, const std::string& name, const std::string& path, FileMap& files) {
  if (transient_name(name)) return false;
  struct stat st {};
  // Asks again rather than relying on the type in the listing, which may be out of date by now,
  // and looks at a link itself instead of its target.
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return km::fail(kp::os_error(errno));
  if (!S_ISREG(st.st_mode)) return false;
  files.insert_or_assign(path, stamp_of(st));
  return true;
}

}  // namespace

bool transient_name(std::string_view name) {
  // The length of the unconverted name decides, so "~" and "." end here.
  if (name.size() <= 1) return false;
  const std::string lower = ascii_lower(km::lossy_utf8(name));
  if (lower.rfind("~$", 0) == 0 || lower.rfind(".~", 0) == 0) return true;
  constexpr std::array<std::string_view, 6> ENDINGS = {".part",     ".partial", ".crdownload",
                                                       ".download", ".filepart", ".tmp"};
  for (auto ending : ENDINGS) {
    if (ends_with(lower, ending)) return true;
  }
  return false;
}

// Gives the path with the spelling found on disk. The result is empty both when no entry fits and
// when more than one does.
IoResult<std::optional<std::string>> find_job_side(const std::string& job_folder, std::string_view side) {
  auto folder = kp::open_folder_at(AT_FDCWD, job_folder);
  if (!folder) return km::fail(std::move(folder).error());
  auto entries = kp::list_folder(folder->get());
  if (!entries) return km::fail(std::move(entries).error());
  const std::string zip = std::string(side) + ".zip";
  std::optional<std::string> found;
  for (const kp::Entry& entry : *entries) {
    const std::string name = ascii_lower(km::lossy_utf8(entry.name));
    // The type must fit as well as the name: a link called "a" or a plain file called "a" is no
    // candidate.
    const bool candidate = (name == side && entry.type == kp::EntryType::Folder) ||
                           (name == zip && entry.type == kp::EntryType::Regular);
    if (!candidate) continue;
    // "a" beside "A.zip", or "a" beside "A", leaves no way to choose, so the job counts as having
    // no such side.
    if (found) return std::optional<std::string>();
    found = joined(job_folder, entry.name);
  }
  return found;
}

// Adds to a map that may already hold the other side. On false or an error the files recorded so
// far stay in it, so the caller has to drop the whole map.
IoResult<bool> collect_side_files(const std::string& path, FileMap& files) {
  struct stat st {};
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return km::fail(kp::os_error(errno));
  if (!S_ISDIR(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) return false;
    const auto slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name == "." || name == ".." || transient_name(name)) return false;
    files.insert_or_assign(path, stamp_of(st));
    return true;
  }
  auto root = kp::open_folder_at(AT_FDCWD, path);
  if (!root) {
    // Swapped for a link or a file since it was looked at.
    if (root.error().number == ELOOP || root.error().number == ENOTDIR) return false;
    return km::fail(std::move(root).error());
  }
  // Folders still to list, relative to the side: one is open at a time besides the side's own.
  std::vector<std::pair<std::string, std::size_t>> pending{{"", 0}};
  // An explicit list replaces recursion, so deep nesting costs heap memory and not stack. The
  // order of the visits does not matter, because the map sorts the paths.
  while (!pending.empty()) {
    // Moved out before the pop, since the entry is destroyed there and the loop below adds new
    // ones.
    auto [relative, depth] = std::move(pending.back());
    pending.pop_back();
    // Owns the subfolder's descriptor for this round; the plain number below only borrows it or
    // the root's.
    Fd opened;
    int here = root->get();
    if (!relative.empty()) {
      auto sub = kp::open_beneath(root->get(), relative, O_RDONLY | O_DIRECTORY);
      if (!sub) {
        if (sub.error().number == ELOOP || sub.error().number == ENOTDIR) return false;
        return km::fail(std::move(sub).error());
      }
      opened = std::move(*sub);
      here = opened.get();
    }
    auto entries = kp::list_folder(here);
    if (!entries) return km::fail(std::move(entries).error());
    for (kp::Entry& entry : *entries) {
      const std::string below = relative.empty() ? entry.name : relative + "/" + entry.name;
      switch (entry.type) {
        case kp::EntryType::Folder:
          // The side itself has depth 0, so a folder at depth 256 is still listed and one at 257
          // makes the side not ready.
          if (depth + 1 > DEEPEST) return false;
          pending.emplace_back(below, depth + 1);
          break;
        case kp::EntryType::Regular: {
          auto kept = record(here, entry.name, joined(path, below), files);
          // Passes on an error and a plain false alike: one transient file holds back the whole
          // side.
          if (!kept || !*kept) return kept;
          break;
        }
        case kp::EntryType::Link:
        case kp::EntryType::Other:
          // A link or special file at any depth makes the side not ready instead of being skipped.
          return false;
      }
    }
  }
  return true;
}

IoResult<std::optional<JobInputs>> snapshot_job(const std::string& job_folder) {
  auto a = find_job_side(job_folder, "a");
  if (!a) return km::fail(std::move(a).error());
  auto b = find_job_side(job_folder, "b");
  if (!b) return km::fail(std::move(b).error());
  if (!*a || !*b) return std::optional<JobInputs>();
  JobInputs inputs{**a, **b, {}};
  for (const std::string* side : {&inputs.a, &inputs.b}) {
    // Both sides share one map, so an empty side shows only as a count that did not grow: with 2
    // files from a, b must bring it above 2.
    const std::size_t had = inputs.files.size();
    auto ready = collect_side_files(*side, inputs.files);
    if (!ready) return km::fail(std::move(ready).error());
    if (!*ready || inputs.files.size() == had) return std::optional<JobInputs>();
  }
  return std::optional<JobInputs>(std::move(inputs));
}

}  // namespace kavrin_watch
