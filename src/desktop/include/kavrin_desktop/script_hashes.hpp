#pragma once
// The source expressions of the page's content security policy for its scripts.

#include <string>
#include <string_view>
#include <vector>

namespace kavrin_desktop {

// "'sha256-" + standard Base64 (with padding) of the SHA-256 of the bytes + "'": 53 characters.
std::string script_hash(std::string_view bytes);

// The text of every inline script element of an HTML document (an element without a "src"
// attribute), in document order.
std::vector<std::string_view> inline_scripts(std::string_view html);

}  // namespace kavrin_desktop
