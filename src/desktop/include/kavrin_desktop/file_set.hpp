#pragma once
// The embedded page files: Brotli data kept as linked in, expanded afresh for each request.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kavrin_desktop/generated.hpp"

namespace kavrin_desktop {

class EmbeddedFileSet {
 public:
  EmbeddedFileSet(std::span<const StoredFile> files, std::span<const std::string_view> script_hashes,
                  std::span<const PageScripts> inline_scripts);

  // The stored entry of a path ("/index.html"), or null.
  const StoredFile* find(std::string_view path) const;
  // The expanded bytes of a file, or nothing when the path is unknown or its data does not expand.
  std::optional<std::string> get(std::string_view path) const;
  // The global script hashes followed by the page's inline-script hashes.
  std::vector<std::string_view> script_hashes_for(std::string_view page) const;

  std::span<const StoredFile> files() const { return files_; }
  std::span<const std::string_view> script_hashes() const { return script_hashes_; }
  std::span<const PageScripts> inline_scripts() const { return inline_scripts_; }

 private:
  std::span<const StoredFile> files_;
  std::span<const std::string_view> script_hashes_;
  std::span<const PageScripts> inline_scripts_;
};

// Expands Brotli data of a known expanded size; nothing when it does not expand to exactly that.
std::optional<std::string> expand(std::span<const std::uint8_t> data, std::size_t size);

}  // namespace kavrin_desktop
