#include <sys/stat.h>

#include "files.hpp"
#include "kavrin_cli/out.hpp"

namespace kavrin::out {

std::atomic<bool> FORCE{false};

Done free(const std::string& path) {
  if (has_nul(path)) return kavrin_model::fail(failed(path + ": " + std::string(kInvalidInput)));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || FORCE) return kavrin_model::Ok{};
  bool taken = file_or_folder(st);
  if (S_ISLNK(st.st_mode)) {
    // A link is taken when it leads nowhere or to a file or a folder.
    taken = ::stat(path.c_str(), &st) != 0 || file_or_folder(st);
  }
  if (!taken) return kavrin_model::Ok{};
  return kavrin_model::fail(failed(path + ": there is a file of this name; --force replaces it"));
}

}  // namespace kavrin::out
