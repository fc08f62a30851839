// Fuzz target for reading standard input: reads of any size, interruptions and failures give
// exactly the bytes read, and the limit holds after every append.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "filter.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_dwg::program;
  if (size < 2) return 0;
  // From 0 to 76500 in steps of 300.
  const std::uint64_t limit = data[0] * 300u;
  std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string expected;
  // Each call uses up one script byte, and an empty script means the end of input. The two highest
  // values stand for an interruption and a failure.
  auto read = [&](char* buffer, std::size_t room) -> long {
    if (script.empty()) return 0;
    const auto step = static_cast<std::uint8_t>(script[0]);
    script.remove_prefix(1);
    if (step == 0xFF) return errno = EINTR, -1;
    if (step == 0xFE) return errno = EIO, -1;
    // Between 1 and `room` bytes, at most 4096: step 10 with room 100 gives 370 % 100 + 1 = 71.
    // The room must not be zero.
    const std::size_t n = std::min<std::size_t>({step * 37u % room + 1, room, std::size_t{4096}});
    std::memset(buffer, step, n);
    expected.append(buffer, n);
    return static_cast<long>(n);
  };
  std::string out;
  const InputStatus status = read_whole(read, out, limit);
  if (out != expected) kavrin_model::fatal("bytes read were lost or changed");
  // Checked in both directions: a text past the limit must be reported, and one exactly at the
  // limit must not.
  if ((status == InputStatus::TooLarge) != (out.size() > limit))
    kavrin_model::fatal("the limit was not applied after an append");
  return 0;
}
