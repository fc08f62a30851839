#pragma once
// Small file helpers shared by the writers of this folder.

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "kavrin_cli/posix.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin::out {

// The error text of a path the system cannot take (a NUL inside, no final name).
inline constexpr std::string_view kInvalidInput = "invalid input parameter";

inline bool file_or_folder(const struct stat& st) {
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// Writes every byte to `fd`, repeating interrupted writes; the error is its text.
kavrin_model::Status<std::string> write_all(int fd, std::string_view bytes);

}  // namespace kavrin::out
