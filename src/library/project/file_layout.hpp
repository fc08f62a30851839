#pragma once
// The fixed values of the project file's ZIP records.

#include <cstdint>
#include <string_view>

#include "kavrin_library/project_file.hpp"

namespace kavrin_library::project::layout {

inline constexpr std::string_view kProjectMember = "project.json";
inline constexpr std::uint32_t kLocalSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralSignature = 0x02014b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr std::uint16_t kUtf8Flag = 0x0800;
inline constexpr std::uint16_t kDeflate = 8;
inline constexpr std::uint16_t kDosDate1980 = 0x0021;
inline constexpr std::uint64_t kEndRecordSize = 22;
// The largest member count, size and offset the file carries without ZIP64.
inline constexpr std::uint64_t kMaxMembers = 65534;
inline constexpr std::uint64_t kMaxOffset = kMaxFileBytes;

}  // namespace kavrin_library::project::layout
