#pragma once
// The DWG bridge: a DWG file read by an outside DWG reader, whose answer is believed only when it
// agrees with the file and with itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kavrin_geom/drawing.hpp"
#include "kavrin_io_dwg/dwg_error.hpp"
#include "kavrin_io_dwg/integrity.hpp"
#include "kavrin_model/result.hpp"

namespace kavrin_io_dwg {

// The outside DWG reader: the answer bytes for a DWG file, or none when it gave no answer. The
// implementation decides time limits and what counts as no answer.
class Reader {
 public:
  virtual ~Reader() = default;
  virtual std::optional<std::string> read(std::string_view dwg) = 0;
};

struct DwgReading {
  kavrin_geom::Drawing drawing;
  Integrity integrity = Integrity::NotVerifiable;  // Verified or NotVerifiable, never Damaged
  std::uint64_t remarks = 0;  // the reader's remark count less its harmless notes
};

// Takes the release and checks the file's own integrity, and only then asks the reader; its
// answer must be well formed, name this file and its release, count its entity records and its
// notes truly, and hold groups that read as a DXF drawing of the same release. The first failing
// check decides; no partial drawing is returned.
kavrin_model::Result<DwgReading, DwgError> read(Reader& reader, std::string_view bytes);

}  // namespace kavrin_io_dwg
