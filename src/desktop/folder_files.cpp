/*
 * Lists the files below a folder, turns their paths into names that start with the folder's own,
 * and writes a script that hands those names to the page as an event. The listing stops at a given
 * number of files.
 */
#include "kavrin_desktop/folder_files.hpp"

#include <glib.h>

#include <algorithm>
#include <system_error>

#include "kavrin_model/json/write.hpp"

namespace kavrin_desktop {

namespace {

void walk(const std::filesystem::path& folder, std::size_t most, std::vector<std::string>& into) {
  std::error_code error;
  std::vector<std::filesystem::directory_entry> entries;
  // An error ends the reading but keeps the entries found so far; a folder that cannot be opened
  // gives none.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(*it);
  }
  // Directories come in no fixed order, so sorting makes the cut at the limit repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& entry : entries) {
    if (into.size() >= most) return;
    // Links are tested first because is_directory follows them. A linked folder is not entered, so
    // links cannot cause an endless walk.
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

std::vector<std::string> names_below(const std::filesystem::path& folder, const std::vector<std::string>& files) {
  const std::filesystem::path base = folder.lexically_normal();
  // "/a/jobs/" has no last name, so its parent "/a/jobs" supplies "jobs"; "/a/jobs/x/b.pdf" then
  // becomes "jobs/x/b.pdf".
  std::string top = (base.has_filename() ? base : base.parent_path()).filename().string();
  if (!top.empty()) top += '/';
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const std::string& file : files) {
    const std::string below = std::filesystem::path(file).lexically_relative(base).generic_string();
    // Invalid bytes are replaced, and the new string must be released with g_free.
    gchar* valid = g_utf8_make_valid((top + below).c_str(), -1);
    names.emplace_back(valid);
    g_free(valid);
  }
  return names;
}

std::string folder_names_script(const std::vector<std::string>& names) {
  std::string script = "window.dispatchEvent(new CustomEvent(\"kavrin-folder-names\", {detail: [";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) script += ',';
    // Written as a JSON string, so a quote or backslash in a name cannot end the literal.
    kavrin_model::json::write_string(script, names[i]);
  }
  script += "]}));";
  return script;
}

}  // namespace kavrin_desktop
