// Fuzz target for the DWG reading library: any bytes read to a drawing or a failure, within the
// reading's memory cap, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_dwg/read.hpp"

namespace {

class Silent final : public kavrin_dwg::NoteSink {
 public:
  void note(kavrin_dwg::NoteType, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Silent notes;
  (void)kavrin_dwg::read(std::string_view(reinterpret_cast<const char*>(data), size), {}, notes);
  return 0;
}
