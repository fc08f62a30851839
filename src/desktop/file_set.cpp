/*
 * Serves files stored compressed in the program: get looks a path up and expands its Brotli data
 * to the recorded size. The set keeps only spans, so the data behind them must outlive the set and
 * the views it hands out.
 */
#include "kavrin_desktop/file_set.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace kavrin_desktop {

EmbeddedFileSet::EmbeddedFileSet(std::span<const StoredFile> files,
                                 std::span<const std::string_view> script_hashes,
                                 std::span<const PageScripts> inline_scripts)
    : files_(files), script_hashes_(script_hashes), inline_scripts_(inline_scripts) {}

const StoredFile* EmbeddedFileSet::find(std::string_view path) const {
  // The search needs files_ sorted by path. It gives the first entry not below the path, so
  // equality still has to be checked.
  auto it = std::lower_bound(files_.begin(), files_.end(), path,
                             [](const StoredFile& file, std::string_view p) { return file.path < p; });
  return it != files_.end() && it->path == path ? &*it : nullptr;
}

std::optional<std::string> EmbeddedFileSet::get(std::string_view path) const {
  const StoredFile* file = find(path);
  if (!file) return std::nullopt;
  return expand(file->data, file->size);
}

std::vector<std::string_view> EmbeddedFileSet::script_hashes_for(std::string_view page) const {
  std::vector<std::string_view> hashes(script_hashes_.begin(), script_hashes_.end());
  // The hashes common to all pages come first, then those of this page's inline scripts.
  for (const PageScripts& scripts : inline_scripts_)
    if (scripts.page == page) hashes.insert(hashes.end(), scripts.hashes.begin(), scripts.hashes.end());
  return hashes;
}

std::optional<std::string> expand(std::span<const std::uint8_t> data, std::size_t size) {
  std::string out(size, '\0');
  // Goes in as the room available and comes out as the bytes produced, so data that expands to
  // less than size is refused too.
  std::size_t written = size;
  // A stream that would expand beyond `size` fails for want of room.
  if (BrotliDecoderDecompress(data.size(), data.data(), &written,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      written != size)
    return std::nullopt;
  return out;
}

}  // namespace kavrin_desktop
