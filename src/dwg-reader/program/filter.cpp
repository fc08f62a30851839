/*
 * Sorts the command line into a mode, and writes a list of views to a descriptor with gathered
 * writes, so that large answers need not be joined first.
 */
#include "filter.hpp"

#include <unistd.h>

#include <algorithm>

namespace kavrin_dwg::program {

Mode mode_of(std::span<const char* const> arguments) {
  if (arguments.empty()) return Mode::Filter;
  if (arguments.size() == 1 && std::string_view(arguments[0]) == "--version") return Mode::Version;
  return Mode::Usage;
}

bool write_all(int fd, std::span<const std::string_view> parts) {
  std::vector<iovec> pending;
  // With nothing but empty parts, no call is made and the result is true.
  for (std::string_view part : parts)
    if (!part.empty()) pending.push_back({const_cast<char*>(part.data()), part.size()});
  std::size_t first = 0;  // at most 1024 parts a call, the smallest IOV_MAX of POSIX systems
  while (first < pending.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(pending.size() - first, 1024));
    const ssize_t n = ::writev(fd, pending.data() + first, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto left = static_cast<std::size_t>(n);
    while (first < pending.size() && left >= pending[first].iov_len) left -= pending[first++].iov_len;
    // With parts of 4 and 10 bytes and 6 written, the first is passed and the second resumes 2
    // bytes in, 8 to go.
    if (left > 0) {
      pending[first].iov_base = static_cast<char*>(pending[first].iov_base) + left;
      pending[first].iov_len -= left;
    }
  }
  return true;
}

}  // namespace kavrin_dwg::program
