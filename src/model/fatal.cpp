#include "kavrin_model/result.hpp"

#ifdef __wasi__
#include <wasi/api.h>
#else
#include <cstdio>
#include <cstdlib>
#endif

namespace kavrin_model {

#ifdef __wasi__
// In the page's modules stdio would bring more of the system along than the host grants: the
// line goes out with one raw write, and the call ends in a trap.
void fatal(std::string_view text) {
  static constexpr char prefix[] = "kavrin: internal error: ";
  const __wasi_ciovec_t pieces[] = {
      {reinterpret_cast<const uint8_t*>(prefix), sizeof prefix - 1},
      {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
      {reinterpret_cast<const uint8_t*>("\n"), 1}};
  __wasi_size_t written = 0;
  (void)__wasi_fd_write(2, pieces, 3, &written);
  __builtin_trap();
}
#else
void fatal(std::string_view text) {
  std::fprintf(stderr, "kavrin: internal error: %.*s\n", static_cast<int>(text.size()), text.data());
  std::abort();
}
#endif

}  // namespace kavrin_model
