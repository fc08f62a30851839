#pragma once
// Standard input and output of a reader program, and the number forms of its answers.

#include <cstdint>
#include <optional>
#include <string>

namespace kavrin_readers {

// All of standard input, or nothing when it holds more than `limit` bytes or cannot be read.
// `too_long` tells the two apart.
std::optional<std::string> read_input(std::uint64_t limit, bool& too_long);

// Writes all bytes to standard output; false on any error.
bool write_output(const std::string& bytes);

// Appends a 32-bit float as the shortest decimal that reads back to it (a whole value ends in
// ".0"); a value that is not finite is the caller's to refuse.
void write_f32(std::string& out, float value);

}  // namespace kavrin_readers
