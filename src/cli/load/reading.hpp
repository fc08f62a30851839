#pragma once
// Reading files for the load routines: bounded reads of regular files.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "kavrin_model/result.hpp"

namespace kavrin::loading {

// The error text of the last failed system call (errno).
std::string last_error();

// A path holding a NUL byte cannot reach the system intact; it is refused with this text.
inline constexpr std::string_view kNulInPath = "the path contains a NUL byte";

// Reads the `size` bytes the open file had by fstat. At most size + 1 bytes are asked for: a
// file that ends early or goes on past `size` changed while it was read and is refused.
kavrin_model::Result<std::string, std::string> read_sized(int fd, std::uint64_t size);

inline constexpr std::string_view kNotRegular = "not a regular file";

// A whole regular file named by a path given by a person (links followed). Anything else is
// refused before it is opened; the open does not block, so a file replaced by a FIFO in between
// is refused by the fstat of the open file, never read.
kavrin_model::Result<std::string, std::string> read_regular(const std::string& path);

}  // namespace kavrin::loading
