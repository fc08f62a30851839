// Fuzz target for the check of the DWG reader's answer: any answer text gives a reading or one
// error, never a crash, a hang or a wrapped sum. The file is of a release whose integrity is not
// checked, so the reader is always asked and its answer always examined.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_io_dwg/answer.hpp"
#include "kavrin_io_dwg/read.hpp"
#include "kavrin_model/result.hpp"

namespace {

class CannedReader final : public kavrin_io_dwg::Reader {
 public:
  explicit CannedReader(std::string_view answer) : answer_(answer) {}
  std::optional<std::string> read(std::string_view) override { return std::string(answer_); }

 private:
  std::string_view answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_io_dwg;
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  static const std::string file = "AC1021" + std::string(64, '\0');
  CannedReader reader(answer);
  const auto reading = read(reader, file);
  if (!reading.ok()) return 0;
  const auto parsed = Answer::from_json(answer);
  if (!parsed.ok() || reading->drawing.version != "AC1021" ||
      reading->integrity != Integrity::NotVerifiable || reading->remarks > parsed->remarks)
    kavrin_model::fatal("an answer was believed against its own word");
  return 0;
}
