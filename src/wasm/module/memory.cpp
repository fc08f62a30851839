// Memory of both modules: alignment 1 is enough for the bytes the host copies in. Also the
// handler of a pure virtual call, which traps like any other fault: the C++ runtime's own would
// print through the C library's files, whose imports the page does not grant.

#include <cstdint>
#include <cstdlib>

extern "C" {

__attribute__((export_name("kv_alloc"))) std::uint8_t* kv_alloc(std::int32_t length) {
  if (length < 1) return nullptr;
  return static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length)));
}

void __cxa_pure_virtual() { __builtin_trap(); }

__attribute__((export_name("kv_free"))) void kv_free(std::uint8_t* pointer, std::int32_t length) {
  if (pointer && length >= 1) std::free(pointer);
}

}
