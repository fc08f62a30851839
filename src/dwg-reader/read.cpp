#include "kavrin_dwg/read.hpp"

#include <array>

namespace kavrin_dwg {

std::string_view short_name(FailureKind kind) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "NotSupported", "Truncated", "BadChecksum",  "BadSection", "BadPage",  "BadCompression",
      "BadObjectMap", "BadObject", "BadHandle",    "Cycle",      "TooLarge", "Encrypted"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::string_view name(NoteType type) {
  static constexpr std::array<std::string_view, 4> kNames = {"NotImplemented", "NotSupported",
                                                             "Warning", "Error"};
  return kNames[static_cast<std::size_t>(type)];
}

Reading read(std::string_view bytes, const Settings&, NoteSink&) {
  // No release is read yet.
  return kavrin_model::fail(
      Failure{FailureKind::NotSupported,
              "the release " + std::string(bytes.substr(0, 6)) + " is not read yet"});
}

}  // namespace kavrin_dwg
