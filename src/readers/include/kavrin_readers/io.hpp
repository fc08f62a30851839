#pragma once
// Standard input and output of a reader program.

#include <cstdint>
#include <optional>
#include <string>

namespace kavrin_readers {

// All of standard input, or nothing when it holds more than `limit` bytes or cannot be read.
// `too_long` tells the two apart.
std::optional<std::string> read_input(std::uint64_t limit, bool& too_long);

// Writes all bytes to standard output; false on any error.
bool write_output(const std::string& bytes);

}  // namespace kavrin_readers
