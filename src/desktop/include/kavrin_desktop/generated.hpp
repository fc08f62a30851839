#pragma once
// What the build tool (gen/) writes for one program: the fixed facts of the application
// context as static tables. Each program links exactly one generated source; the shell reads it
// through build_app_context (context.hpp).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kavrin_desktop {

// One page file as stored: Brotli data and the size it expands to.
struct StoredFile {
  std::string_view path;  // "/index.html", "/engine/modules.json"
  std::span<const std::uint8_t> data;
  std::size_t size;
};

// The hashes of one HTML page's inline script elements.
struct PageScripts {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct Directive {
  std::string_view name;
  std::span<const std::string_view> sources;
};

struct Permission {
  std::string_view identifier;  // "allow-save-file"
  std::span<const std::string_view> allowed;
  std::span<const std::string_view> denied;
};

// One entry of the granted-command table.
struct Grant {
  std::string_view command;
  std::string_view windows;  // label pattern
  bool local;                // content served from the embedded file set
};

struct Configuration {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::string_view package_name;
  std::span<const Directive> policy;
  std::span<const std::string_view> unmodified_directives;
  bool freeze_prototype;
  std::string_view frontend_dist;
  std::string_view bundle_icon;
  std::span<const std::string_view> external_programs;
  std::string_view updater_settings;  // the plug-in entry as compact JSON
};

namespace generated {

const Configuration& configuration();
// Sorted by path (byte order).
std::span<const StoredFile> files();
// Sorted (byte order); one per ".js" or ".mjs" file.
std::span<const std::string_view> script_hashes();
// Sorted by page.
std::span<const PageScripts> inline_scripts();
// The program's own manifest: an allow- and a deny- permission per command, sorted.
std::span<const Permission> app_manifest();
// Keyed and ordered by command name.
std::span<const Grant> granted();
// 512 x 512 RGBA.
std::span<const std::uint8_t> default_icon();

}  // namespace generated
}  // namespace kavrin_desktop
