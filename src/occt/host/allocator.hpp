#pragma once
// The host's counting allocator: the malloc family of this program counts the bytes in use and
// refuses what would lift them above the limit.

#include <cstdint>
#include <optional>

namespace kavrin_occt::host {

void set_memory_limit(std::uint64_t bytes);
std::uint64_t memory_in_use();
std::uint64_t memory_peak();

struct Refusal {
  std::uint64_t current;
  std::uint64_t requested;
};
// Forgets an earlier refusal; called before each operation.
void clear_refusal();
// The first refusal since clear_refusal.
std::optional<Refusal> refusal();

// The descriptor that hears of each refusal at once (a line of text), so that the client knows
// of it even when the host dies right after.
constexpr int NOTICES = 3;

}  // namespace kavrin_occt::host
