#pragma once
// Test support of the command line: a fresh folder under the temporary folder, filled by the
// test and removed with everything in it afterwards, and small file helpers.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin::testing {

// Writes a file of these bytes and this mode, replacing one that is there.
inline void put(const std::string& path, std::string_view bytes, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const bool written =
      fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) ::close(fd);
  if (!written || ::chmod(path.c_str(), mode) != 0) ADD_FAILURE() << "cannot write " << path;
}

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string contents(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// The permission bits, without following a final link; 0 when nothing is there.
inline unsigned mode_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The names in a folder but "." and "..".
inline std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

// chmod 000 does not stop the superuser.
inline bool permissions_bind() { return ::geteuid() != 0; }

class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavrin-cli-XXXXXX";
    if (!::mkdtemp(name.data())) ADD_FAILURE() << "mkdtemp failed";
    root_ = name;
  }
  ~Scratch() {
    for (const std::string& locked : locked_) ::chmod(locked.c_str(), 0700);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& path() const { return root_; }
  std::string at(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  std::string operator/(std::string_view relative) const { return at(relative); }

  // A file of these bytes and this mode, missing folders on its way made; its path.
  std::string file(std::string_view relative, std::string_view bytes = "x",
                   mode_t mode = 0644) const {
    const std::string where = at(relative);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(where).parent_path(), ignored);
    put(where, bytes, mode);
    return where;
  }
  // An executable /bin/sh script of this body; its path. Reader programs run with an empty
  // environment, so bodies name programs by absolute path.
  std::string script(std::string_view relative, std::string_view body) const {
    return file(relative, "#!/bin/sh\n" + std::string(body) + "\n", 0755);
  }
  std::string folder(std::string_view relative) const {
    std::filesystem::create_directories(at(relative));
    return at(relative);
  }
  void link(std::string_view relative, const std::string& target) const {
    std::filesystem::create_symlink(target, at(relative));
  }
  void fifo(std::string_view relative) const {
    if (::mkfifo(at(relative).c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
  }
  // Takes away every permission; given back before the folder is removed.
  void lock(std::string_view relative) {
    locked_.push_back(at(relative));
    ::chmod(locked_.back().c_str(), 0);
  }

 private:
  std::string root_;
  std::vector<std::string> locked_;
};

}  // namespace kavrin::testing
