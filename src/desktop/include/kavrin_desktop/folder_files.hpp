#pragma once
// The files below a folder, for answering the page's folder chooser: WebKitGTK's own file chooser
// has no folder mode, so the shell asks for a folder and hands over what lies below it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kavrin_desktop {

// The regular files below `folder`, depth first in name order, at most `most` of them; links to
// folders are not followed and unreadable folders are passed over.
std::vector<std::string> files_below(const std::filesystem::path& folder, std::size_t most);

}  // namespace kavrin_desktop
