#pragma once
// The files below a folder, for answering the page's folder chooser: WebKitGTK's own file chooser
// has no folder mode, so the shell asks for a folder and hands over what lies below it. WebKit
// names such files by their file names alone, so the shell first tells the page the names they
// have below the folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kavrin_desktop {

// The regular files below `folder`, depth first in name order, at most `most` of them; links to
// folders are not followed and unreadable folders are passed over.
std::vector<std::string> files_below(const std::filesystem::path& folder, std::size_t most);

// The names of `files` (from files_below) as a dropped folder gives them: the folder's own name,
// then the path below it, with forward slashes; bytes that are not UTF-8 become U+FFFD.
std::vector<std::string> names_below(const std::filesystem::path& folder, const std::vector<std::string>& files);

// The page script that announces those names, in the order the files are handed over: the
// window event "kavrin-folder-names" with the list as its detail.
std::string folder_names_script(const std::vector<std::string>& names);

}  // namespace kavrin_desktop
