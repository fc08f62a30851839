#pragma once
// The parts of the kavrin-dwg program around the description: its arguments, reading standard
// input whole within the limit, and writing the answer out.

#include <sys/uio.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_dwg::program {

enum class Mode { Filter, Version, Usage };

// No arguments: the filter; exactly "--version": the version line; anything else: the usage.
Mode mode_of(std::span<const char* const> arguments);

inline constexpr std::size_t kChunk = 65536;
inline constexpr std::uint64_t kInputLimit = 268435456;  // 256 MiB

enum class InputStatus { Complete, TooLarge, Failed };

// Reads with `read(buffer, size)` (a read(2)-like call: bytes read, 0 at the end, -1 with errno)
// in chunks of at most kChunk bytes into one reused chunk buffer, appending to `out`, until the
// end; stops as soon as `out` holds more than `limit` bytes. EINTR is retried.
template <class Read>
InputStatus read_whole(Read&& read, std::string& out, std::uint64_t limit = kInputLimit) {
  std::vector<char> chunk(kChunk);
  for (;;) {
    const auto n = read(chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return InputStatus::Failed;
    }
    if (n == 0) return InputStatus::Complete;
    out.append(chunk.data(), static_cast<std::size_t>(n));
    if (out.size() > limit) return InputStatus::TooLarge;
  }
}

// Writes every part to `fd` with writev, continuing partial writes and retrying EINTR; false on
// any other failure (EPIPE included: the reader has gone).
bool write_all(int fd, std::span<const std::string_view> parts);

}  // namespace kavrin_dwg::program
