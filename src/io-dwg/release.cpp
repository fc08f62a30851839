#include "kavrin_io_dwg/release.hpp"

#include <algorithm>

namespace kavrin_io_dwg {

bool looks_like_dwg(std::string_view bytes) {
  if (bytes.size() < 6) return false;
  const std::string_view family = bytes.substr(0, 3);
  if (family != "AC1" && family != "AC2" && family != "MC0") return false;
  return std::all_of(bytes.begin() + 3, bytes.begin() + 6,
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

kavrin_model::Result<std::string_view, DwgError> version(std::string_view bytes) {
  if (bytes.empty()) return kavrin_model::fail(DwgError::of(DwgError::Kind::EmptyFile));
  if (!looks_like_dwg(bytes)) return kavrin_model::fail(DwgError::of(DwgError::Kind::NotDwg));
  const std::string_view code = bytes.substr(0, 6);
  for (std::string_view supported : kSupportedReleases)
    if (code == supported) return supported;
  // A file that looks like DWG begins with six ASCII characters, so the code is valid UTF-8.
  return kavrin_model::fail(DwgError::unsupported_release(std::string(code)));
}

}  // namespace kavrin_io_dwg
