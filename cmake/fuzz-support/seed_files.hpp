// Seed files of a fuzz target: "seed-<name>" in the target's folder below the corpus folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace kavrin_fuzz {

inline bool put_seed(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream out(folder / ("seed-" + std::string(name)), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace kavrin_fuzz
