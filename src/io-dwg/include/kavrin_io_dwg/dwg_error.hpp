#pragma once
// The failure of the DWG bridge.

#include <string>

namespace kavrin_io_dwg {

struct DwgError {
  enum class Kind { EmptyFile, NotDwg, UnsupportedRelease, Unreadable, MalformedAnswer, NoAnswer };
  Kind kind = Kind::Unreadable;
  // UnsupportedRelease only: the file's release code, its first six bytes.
  std::string release;

  static DwgError unsupported_release(std::string code) {
    return {Kind::UnsupportedRelease, std::move(code)};
  }
  bool operator==(const DwgError&) const = default;
};

}  // namespace kavrin_io_dwg
