#pragma once
// Standard input and output of a reader program.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrin_readers {

// All of standard input, read into address space reserved for `limit` bytes at once, so that
// a large input is neither copied nor moved while it arrives.
class Input {
 public:
  Input(Input&& other) noexcept;
  Input& operator=(Input&&) = delete;
  ~Input();

  std::string_view bytes() const { return {data_, size_}; }

 private:
  friend std::optional<Input> read_input(std::uint64_t limit, bool& too_long);
  Input(char* data, std::size_t reserved) : data_(data), reserved_(reserved) {}

  char* data_;
  std::size_t reserved_;
  std::size_t size_ = 0;
};

// All of standard input, or nothing when it holds more than `limit` bytes or cannot be read.
// `too_long` tells the two apart.
std::optional<Input> read_input(std::uint64_t limit, bool& too_long);

// Writes all bytes to standard output; false on any error.
bool write_output(std::string_view bytes);

}  // namespace kavrin_readers
