// Making folders, and hexadecimal text.

#include <filesystem>

#include "kavrin_platform/files.hpp"

namespace kavrin::platform {

IoStatus make_folders(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw. Its result is ignored because it is false for a folder
  // that already exists, which is no failure.
  std::filesystem::create_directories(path, error);
  if (error) return kavrin_model::fail(os_error(error.value()));
  return kavrin_model::Ok{};
}

std::string hex(std::span<const std::uint8_t> bytes) {
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    // High half first: 0xa7 gives 'a' (10) and then '7'.
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

}  // namespace kavrin::platform
