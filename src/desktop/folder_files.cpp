#include "kavrin_desktop/folder_files.hpp"

#include <algorithm>
#include <system_error>

namespace kavrin_desktop {

namespace {

void walk(const std::filesystem::path& folder, std::size_t most, std::vector<std::string>& into) {
  std::error_code error;
  std::vector<std::filesystem::directory_entry> entries;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& entry : entries) {
    if (into.size() >= most) return;
    if (entry.is_symlink(error)) {
      if (entry.is_regular_file(error)) into.push_back(entry.path().string());
    } else if (entry.is_directory(error)) {
      walk(entry.path(), most, into);
    } else if (entry.is_regular_file(error)) {
      into.push_back(entry.path().string());
    }
  }
}

}  // namespace

std::vector<std::string> files_below(const std::filesystem::path& folder, std::size_t most) {
  std::vector<std::string> files;
  walk(folder, most, files);
  return files;
}

}  // namespace kavrin_desktop
