#include "kavrin_cli/load.hpp"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kavrin_cli/posix.hpp"
#include "reading.hpp"
#include "kavrin_model/utf8.hpp"
#include "kavrin_zip/archive.hpp"

namespace kavrin {
namespace {

using kavrin_engine::package::Limit;
using kavrin_engine::package::Limits;
using kavrin_engine::package::Package;
using kavrin_model::fail;
using kavrin_model::contract::InputKind;
using loading::last_error;

template <class T>
using Found = kavrin_model::Result<T, std::string>;

// A folder still to visit: its name inside the open parent (for the root, which has none, the
// path as given, links followed), and its raw path in the package with a final "/".
struct Folder {
  std::shared_ptr<const Fd> parent;
  std::string name;
  std::string prefix;
};

struct Entry {
  std::string name;
  unsigned char type;  // DT_* of the listing
};

// The package's name for a raw relative path: ill-formed UTF-8 as U+FFFD, "\" as "/".
std::string package_name(std::string_view raw) {
  std::string name = kavrin_model::lossy_utf8(raw);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// All entries of the open folder but "." and "..", in byte order of their names.
Found<std::vector<Entry>> list(const Fd& folder) {
  const int copy = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return fail(last_error());
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    const std::string error = last_error();
    ::close(copy);
    return fail(error);
  }
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), entry->d_type});
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) return fail(os_error(error));
  std::sort(entries.begin(), entries.end(),
            [](const Entry& x, const Entry& y) { return x.name < y.name; });
  return entries;
}

class Walk {
 public:
  explicit Walk(const Limits& limits) : limits_(limits) {}

  Found<Package> run(const std::string& root) {
    stack_.push_back({nullptr, root, ""});
    while (!stack_.empty() && !stopped_) {
      Folder folder = std::move(stack_.back());
      stack_.pop_back();
      KAVRIN_TRY(visit(folder));
    }
    return std::move(package_);
  }

 private:
  kavrin_model::Status<std::string> visit(const Folder& folder) {
    const int parent = folder.parent ? folder.parent->get() : AT_FDCWD;
    const int follow = folder.parent ? O_NOFOLLOW : 0;
    auto self = std::make_shared<const Fd>(
        ::openat(parent, folder.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow));
    if (!self->open()) return fail(last_error());
    KAVRIN_TRY_ASSIGN(entries, list(*self));
    for (const Entry& entry : entries) {
      unsigned char type = entry.type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(self->get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
          return fail(last_error());
        type = static_cast<unsigned char>(IFTODT(st.st_mode));
      }
      if (type == DT_DIR) {
        stack_.push_back({self, entry.name, folder.prefix + entry.name + "/"});
      } else if (type == DT_REG) {
        KAVRIN_TRY(take(*self, entry.name, package_name(folder.prefix + entry.name)));
        if (stopped_) break;
      }  // links, pipes, sockets and devices are passed over
    }
    return kavrin_model::Ok{};
  }

  // One regular file of the listing. It is opened without following links and without
  // blocking, so an entry replaced since the listing by a link or a FIFO is never read. A file
  // that does not open is still sized, from the folder.
  kavrin_model::Status<std::string> take(const Fd& folder, const std::string& raw,
                                         std::string name) {
    if (package_.files().size() + package_.set_aside().size() >= limits_.files_per_side)
      return stop(Limit::FilesPerSide);
    const Fd file(::openat(folder.get(), raw.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    const int sized = file.open() ? ::fstat(file.get(), &st)
                                  : ::fstatat(folder.get(), raw.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    if (sized != 0) return fail(last_error());
    if (!S_ISREG(st.st_mode)) return set_aside(std::move(name));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    total_ += size;
    if (size > limits_.file_bytes) {
      package_.limit_reached(Limit::FileBytes);
      return set_aside(std::move(name));
    }
    if (total_ > limits_.side_bytes) return stop(Limit::SideBytes);
    if (!file.open()) return set_aside(std::move(name));
    auto bytes = loading::read_sized(file.get(), size);
    if (!bytes.ok()) return set_aside(std::move(name));
    // A name met before (two paths giving one name) is set aside with the earlier file dropped;
    // unsafe names are set aside too.
    package_.add(std::move(name), std::move(bytes).value(), limits_);
    return kavrin_model::Ok{};
  }

  kavrin_model::Status<std::string> set_aside(std::string name) {
    package_.set_aside(std::move(name));
    return kavrin_model::Ok{};
  }

  kavrin_model::Status<std::string> stop(Limit why) {
    package_.limit_reached(why);
    stopped_ = true;
    return kavrin_model::Ok{};
  }

  const Limits& limits_;
  Package package_;
  std::vector<Folder> stack_;
  std::uint64_t total_ = 0;  // sizes of every regular file met, read or not
  bool stopped_ = false;
};

}  // namespace

kavrin_model::Result<Delivery, std::string> load(const std::string& path, const Limits& limits) {
  if (has_nul(path)) return fail(std::string(loading::kNulInPath));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(last_error());
  if (S_ISDIR(st.st_mode)) {
    KAVRIN_TRY_ASSIGN(package, Walk(limits).run(path));
    return Delivery{std::move(package), InputKind::Folder};
  }
  if (!S_ISREG(st.st_mode)) return fail(std::string("neither a folder nor a regular file"));
  KAVRIN_TRY_ASSIGN(bytes, loading::read_regular(path));
  const InputKind kind = kavrin_zip::Archive::open(bytes).ok() ? InputKind::Zip : InputKind::File;
  return Delivery{Package::from_zip(bytes, limits), kind};
}

}  // namespace kavrin
