#pragma once
// Serving the embedded page through the shell's page scheme: which file a request names, its
// content type and, for HTML, its content security policy.

#include <string>
#include <string_view>

#include "kavrin_desktop/file_set.hpp"
#include "kavrin_desktop/generated.hpp"

namespace kavrin_desktop {

// The shell's page scheme, its host and the origin of the page.
inline constexpr std::string_view kPageScheme = "kvapp";
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kPageOrigin = "kvapp://localhost";
inline constexpr std::string_view kPageAddress = "kvapp://localhost/index.html";
// The loopback host under which pages are served where the shell uses one (not on this
// platform; is_own_page accepts it only together with the page scheme).
inline constexpr std::string_view kLoopbackPageHost = "kvapp.localhost";

// The path a request address names: cut at the first "?" or "#", scheme and host removed, one
// trailing "/" dropped, percent-decoded, a leading "/" dropped.
std::string request_path(std::string_view address);

// First hit of: the path, the path + ".html", the path + "/index.html", "index.html"; null only
// when the set holds no index.html.
const StoredFile* resolve(const EmbeddedFileSet& set, std::string_view path);

// From the bytes' signature unless the path ends in ".svg"; else from the path's ending.
std::string_view content_type(std::string_view path, std::string_view bytes);

// The configured policy with the hashes appended to script-src (unless script-src is listed as
// not to be modified), directives joined by "; ".
std::string content_security_policy(const Configuration& config,
                                    std::span<const std::string_view> script_hashes);

// The window's navigation rule: yes for an address in the page scheme only.
bool is_own_page(std::string_view address);

}  // namespace kavrin_desktop
