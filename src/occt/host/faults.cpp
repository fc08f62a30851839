/*
 * Looks for a marker in the payload of an `open` call, then acts on its fault at once or keeps it
 * in two globals until the named operation arrives. Faked answers go straight to `out` as an
 * eight-byte size, low byte first, and a body. Without KAVRIN_OCCT_FAULTS no request is touched.
 */
#include "faults.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "allocator.hpp"
#include "kavrin_solid/kernel/wire.hpp"

namespace kavrin_occt::host {

#ifdef KAVRIN_OCCT_FAULTS
namespace {

std::string armed_fault;      // the fault waiting for its operation
std::string armed_operation;  // "cut" or "contains"

void write_all(int fd, std::string_view bytes) {
  // One write may take only part of the bytes, so the rest is sent again.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) _exit(3);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Acts out the fault; false when the request is to be answered normally afterwards.
bool act(const std::string& fault, int out) {
  if (fault == "crash") std::abort();
  if (fault == "hang") {
    for (;;) ::pause();
  }
  if (fault == "alloc" || fault == "alloc-crash") {
    // Ends only when the allocator records a refusal, so a memory limit must be in force.
    while (refusal() == std::nullopt) {
      void* block = std::malloc(1 << 20);
      if (block) static_cast<char*>(block)[0] = 1;  // kept: the memory stays in use
    }
    if (fault == "alloc-crash") std::abort();
    return false;
  }
  const std::string answer = kavrin_solid::kernel::wire::ok_answer("1");
  if (fault == "exit") {
    // Announces 64 bytes but sends three.
    write_all(out, std::string("\x40\0\0\0\0\0\0\0", 8) + answer.substr(0, 3));
    _exit(0);
  }
  if (fault == "malformed") {
    // The sizes agree (4 + 5 = 9), so only the JSON is broken.
    const std::string garbage("\x05\0\0\0{]]]]", 9);
    write_all(out, std::string("\x09\0\0\0\0\0\0\0", 8) + garbage);
    return true;
  }
  if (fault == "oversized") {
    write_all(out, std::string("\0\0\0\0\x01\0\0\0", 8));  // 2^32 bytes announced
    return true;
  }
  return false;
}

}  // namespace

bool inject_fault(const frame::Call& call, std::string_view payload, int out) {
  if (call.operation == "open") {
    constexpr std::string_view MARKER = "/* kavrin-fault: ";
    const auto at = payload.find(MARKER);
    if (at == std::string_view::npos) return false;
    const auto end = payload.find(" */", at);
    const std::string spec(payload.substr(at + MARKER.size(), end - at - MARKER.size()));
    // The last dash splits, as a fault may contain one: alloc-crash-cut gives alloc-crash and cut.
    const auto dash = spec.rfind('-');
    const std::string fault = spec.substr(0, dash);
    const std::string operation = spec.substr(dash + 1);
    if (operation == "open") return act(fault, out);
    armed_fault = fault;
    armed_operation = operation;
    return false;
  }
  if (!armed_fault.empty() && call.operation == armed_operation) {
    const std::string fault = armed_fault;
    // Cleared before acting, so the fault fires once.
    armed_fault.clear();
    return act(fault, out);
  }
  return false;
}
#else
bool inject_fault(const frame::Call&, std::string_view, int) { return false; }
#endif

}  // namespace kavrin_occt::host
