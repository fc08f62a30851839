#pragma once
// The calling convention both modules share with their hosts: inputs are buffers the host
// reserved with kv_alloc and the module releases; an answer is (pointer << 32) | length of a
// buffer the host reads and releases with kv_free.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kavrin_model/utf8.hpp"

namespace kavrin_abi {

// An input buffer, released when the call is done with it.
class Input {
 public:
  Input(std::uint8_t* pointer, std::uint32_t length) : pointer_(pointer), length_(length) {}
  ~Input() { std::free(pointer_); }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::string_view bytes() const {
    return pointer_ ? std::string_view(reinterpret_cast<const char*>(pointer_), length_)
                    : std::string_view();
  }

 private:
  std::uint8_t* pointer_;
  std::uint32_t length_;
};

// A text parameter; one that is not valid UTF-8 counts as the empty text.
inline std::string_view text(const Input& input) {
  return kavrin_model::valid_utf8(input.bytes()) ? input.bytes() : std::string_view();
}

// Bytes handed to the host; an empty text is 0.
inline std::uint64_t hand_over(std::string_view bytes) {
  if (bytes.empty()) return 0;
  void* pointer = std::malloc(bytes.size());
  if (!pointer) __builtin_trap();  // no memory for the answer ends the call without one
  std::memcpy(pointer, bytes.data(), bytes.size());
  return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer)) << 32) |
         static_cast<std::uint32_t>(bytes.size());
}

// A buffer the host placed into module memory as its answer to an import; taken over and
// released here. None when the answer is 0.
inline bool take(std::uint64_t answer, std::string& out) {
  if (answer == 0) return false;
  auto* pointer = reinterpret_cast<char*>(static_cast<std::uintptr_t>(answer >> 32));
  const auto length = static_cast<std::uint32_t>(answer);
  out.assign(pointer, length);
  std::free(pointer);
  return true;
}

}  // namespace kavrin_abi
