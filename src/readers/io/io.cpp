#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "kavrin_readers/io.hpp"

namespace kavrin_readers {

Input::Input(Input&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), reserved_(other.reserved_), size_(other.size_) {}

Input::~Input() {
  if (data_) ::munmap(data_, reserved_);
}

std::optional<Input> read_input(std::uint64_t limit, bool& too_long) {
  too_long = false;
  // One byte past the limit tells an input of exactly `limit` bytes from a longer one. Pages of
  // the reservation are only taken as bytes arrive in them.
  const std::size_t reserved = static_cast<std::size_t>(limit) + 1;
  void* area = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (area == MAP_FAILED) return std::nullopt;
  Input input(static_cast<char*>(area), reserved);
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, input.data_ + input.size_, reserved - input.size_);
    if (n == 0) return input;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    input.size_ += static_cast<std::size_t>(n);
    if (input.size_ > limit) {
      too_long = true;
      return std::nullopt;
    }
  }
}

bool write_output(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace kavrin_readers
