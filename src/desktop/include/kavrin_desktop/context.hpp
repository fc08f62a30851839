#pragma once
// The application context: everything about the window program fixed when it was built.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kavrin_desktop/authority.hpp"
#include "kavrin_desktop/file_set.hpp"
#include "kavrin_desktop/generated.hpp"

namespace kavrin_desktop {

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
  bool operator==(const SemanticVersion&) const = default;
};

// "MAJOR.MINOR.PATCH" with no pre-release and no build metadata, or nothing.
std::optional<SemanticVersion> parse_version(std::string_view text);

struct PackageInfo {
  std::string_view name;
  SemanticVersion version;
  std::vector<std::string_view> authors;
  std::string_view description;
  std::string_view package_name;
};

struct AppContext {
  const Configuration& config;
  EmbeddedFileSet files;
  std::span<const std::uint8_t> default_icon;  // 512 x 512 RGBA
  PackageInfo package;
  CommandAuthority authority;
  // Placed in every page before its own scripts: only the shell's own interface (the program
  // registers no plug-ins).
  std::vector<std::string_view> global_scripts;
};

// The file set of the generated tables.
EmbeddedFileSet embedded_file_set();
// Builds the context around the file set. Nothing when the builder cannot finish (a generated
// version that does not read): a build fault, which ends the program.
std::optional<AppContext> build_app_context(EmbeddedFileSet files);

// The shell's global interface: `invoke(name, arguments or bytes, {headers})`.
std::string_view shell_script();

}  // namespace kavrin_desktop
