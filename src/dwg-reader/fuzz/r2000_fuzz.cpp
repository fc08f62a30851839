// Fuzz target for the reading of R14 and 2000 files: the input is a list of single-byte changes
// (a 24-bit offset and a byte, four bytes each) to a real drawing, or to a small written file
// when the samples are absent. Every changed file reads or fails with one failure, never a
// crash, a hang or an allocation past the cap.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "r2000/file.hpp"
#include "testing/dwg_writer.hpp"

namespace {

class Ignore final : public kavrin_dwg::NoteSink {
 public:
  void note(kavrin_dwg::NoteType, std::string_view) override {}
};

const std::string& original() {
  static const std::string bytes = [] {
    std::ifstream in(std::string(KAVRIN_CAD_SAMPLES) + "/sample_AC1015.dwg", std::ios::binary);
    if (!in) return kavrin_io_dwg::testing::write_r2000({}).bytes;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string bytes = original();
  // The changes are made in place and undone afterwards: copying the file each time would cost
  // more than reading it.
  std::vector<std::pair<std::size_t, char>> undo;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const std::size_t at = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % bytes.size();
    undo.emplace_back(at, bytes[at]);
    bytes[at] = static_cast<char>(data[i + 3]);
  }
  std::string_view file = bytes;
  if (size % 4 != 0) file = file.substr(0, file.size() - data[size - 1] * 97 % file.size());
  Ignore notes;
  // The whole walk for one input in 16; the frame and a few objects near a chosen handle for
  // the others, which keeps the seeded run of the tests short.
  if (size == 0 || (data[0] & 15) == 0) {
    (void)kavrin_dwg::r2000::read_document(file, notes);
  } else if (auto opened = kavrin_dwg::r2000::File::open(file, notes); opened.ok()) {
    const auto handles = opened->handles();
    const std::size_t first = handles.empty() ? 0 : data[0] * 131 % handles.size();
    for (std::size_t i = first; i < handles.size() && i < first + 32; ++i)
      (void)opened->object(handles[i]);
  }
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) bytes[it->first] = it->second;
  return 0;
}
