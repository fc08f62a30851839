#pragma once
// The failure of the DWG bridge.

#include <string>

#include "kavrin_io_dxf/read_error.hpp"

namespace kavrin_io_dwg {

struct DwgError {
  enum class Kind {
    EmptyFile,
    NotDwg,
    UnsupportedRelease,
    Unreadable,
    MalformedAnswer,
    BadGroups,
    NoAnswer,
  };
  Kind kind = Kind::Unreadable;
  // UnsupportedRelease only: the file's release code, its first six bytes.
  std::string release;
  // BadGroups only: why the answer's groups do not read as a DXF drawing.
  kavrin_io_dxf::ReadError groups;

  // A kind without payload.
  static DwgError of(Kind kind) { return {kind, {}, {}}; }
  static DwgError unsupported_release(std::string code) {
    return {Kind::UnsupportedRelease, std::move(code), {}};
  }
  static DwgError bad_groups(kavrin_io_dxf::ReadError error) {
    return {Kind::BadGroups, {}, error};
  }
  bool operator==(const DwgError&) const = default;
};

}  // namespace kavrin_io_dwg
