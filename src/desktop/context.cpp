/*
 * Builds the application's context from generated data: the configuration, embedded files, icon,
 * package facts, command authority and shell script. build_app_context gives nothing when the
 * configured version is not three plain numbers, so its result must be checked before use.
 */
#include "kavrin_desktop/context.hpp"

#include <charconv>

namespace kavrin_desktop {

std::optional<SemanticVersion> parse_version(std::string_view text) {
  unsigned parts[3];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return std::nullopt;
      ++at;
    }
    // No leading zeros, as semantic versions have none.
    if (at == end || (*at == '0' && at + 1 != end && at[1] >= '0' && at[1] <= '9')) return std::nullopt;
    // For an unsigned target from_chars takes no sign and reports overflow, so "0.-1.0" and a
    // number too large for unsigned both fail.
    auto [next, error] = std::from_chars(at, end, parts[i]);
    if (error != std::errc()) return std::nullopt;
    at = next;
  }
  // Anything left over is refused: "0.1.0-beta" stops here with "-beta" unread.
  if (at != end) return std::nullopt;
  return SemanticVersion{parts[0], parts[1], parts[2]};
}

EmbeddedFileSet embedded_file_set() {
  return EmbeddedFileSet(generated::files(), generated::script_hashes(), generated::inline_scripts());
}

std::optional<AppContext> build_app_context(EmbeddedFileSet files) {
  const Configuration& config = generated::configuration();
  const auto version = parse_version(config.version);
  if (!version) return std::nullopt;
  return AppContext{
      config,
      files,
      generated::default_icon(),
      PackageInfo{config.product_name, *version, {}, config.description, config.package_name},
      CommandAuthority(generated::app_manifest(), generated::granted()),
      {shell_script()},
  };
}

}  // namespace kavrin_desktop
