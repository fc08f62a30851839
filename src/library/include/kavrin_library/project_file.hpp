#pragma once
// The project file: a ZIP archive whose first member "project.json" is the project record and
// whose members under "a/" and "b/" hold the deliveries, written byte for byte the same for
// equal inputs and read under the delivery limits.

#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_library/project.hpp"

namespace kavrin_library::project {

using Limits = kavrin_engine::package::Limits;

// The longest project file: its offsets and sizes fit the archive records without ZIP64.
inline constexpr std::uint64_t kMaxFileBytes = 4294967294;

// The deliveries a project file holds: B always, A when the comparison has one.
struct Deliveries {
  const Package* a = nullptr;
  const Package& b;
};

// The whole project file. Refuses with Limits what `read` would refuse under the same limits,
// and with Unwritable a project holding a number that is not finite.
kavrin_model::Result<std::string, ProjectError> write(const Project& project,
                                                      const Deliveries* deliveries,
                                                      const Limits& limits = {});

kavrin_model::Result<Opened, ProjectError> read(std::string_view bytes, const Limits& limits = {});

}  // namespace kavrin_library::project
