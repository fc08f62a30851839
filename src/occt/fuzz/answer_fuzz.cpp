// The client's side of the kernel's answers: every operation decodes the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kavrin_occt/frame.hpp"
#include "kavrin_solid/kernel/wire.hpp"

namespace {

using namespace kavrin_solid::kernel;

// Takes the place of a connection: the request is ignored and the stored bytes come back as a
// successful exchange, so the fuzz input reaches each operation's decoding directly.
class Replay : public wire::Client {
 public:
  std::string bytes;

 protected:
  Result<std::string> exchange(std::string_view, std::string_view) override { return bytes; }
};

}  // namespace

// Results are discarded, since arbitrary bytes may rightly be refused; a run fails only through a
// crash, a hang or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)kavrin_occt::frame::read_answer_head(bytes);
  Replay k;
  k.bytes = bytes;
  (void)k.open("");
  k.keep(1);
  (void)k.label(1, 1);
  (void)k.roots(1);
  (void)k.subs(1, ShapeKind::Face);
  (void)k.edges_of(1, 1);
  (void)k.surface(1);
  (void)k.curve(1);
  (void)k.inertia(1);
  (void)k.bounds(1);
  (void)k.uv(1);
  (void)k.mesh(1, 0.1, 0.1);
  (void)k.contains(1, {0, 0, 0});
  (void)k.mark();
  return 0;
}
