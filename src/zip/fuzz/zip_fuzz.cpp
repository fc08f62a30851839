// Fuzz target for the ZIP reader and the inflater: any bytes must give output or an error, never
// a crash, and the streaming and whole-output interfaces must agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kavrin_model/result.hpp"
#include "kavrin_zip/archive.hpp"
#include "kavrin_zip/inflate.hpp"

namespace {

// Both interfaces get this same cap of 65,536 output bytes; with different caps one could report
// OverLimit where the other succeeds. It also keeps a small, highly compressed input from costing
// much memory.
constexpr std::uint64_t kCap = 1u << 16;

void check_inflate(std::string_view bytes) {
  auto whole = kavrin_zip::inflate(bytes, kCap);
  kavrin_zip::Inflater inflater(bytes, kCap);
  std::string joined;
  for (;;) {
    auto piece = inflater.next();
    if (!piece.ok()) {
      // Only the errors are compared here: inflate() returns no partial output, so what `joined`
      // holds by now has nothing to match.
      if (whole.ok() || whole.error() != piece.error()) kavrin_model::fatal("inflate disagrees");
      return;
    }
    if (piece->empty()) break;
    joined += *piece;
  }
  if (!whole.ok() || *whole != joined) kavrin_model::fatal("inflate disagrees");
}

void check_archive(std::string_view bytes) {
  auto archive = kavrin_zip::Archive::open(bytes);
  if (!archive.ok()) return;
  for (std::size_t i = 0; i < archive->size(); ++i) {
    auto whole = archive->read(i, kCap);
    auto reader = archive->open_entry(i, kCap);
    if (!reader.ok()) {
      if (whole.ok() || whole.error() != reader.error()) kavrin_model::fatal("entry disagrees");
      continue;
    }
    std::string joined;
    for (;;) {
      auto piece = reader->next();
      if (!piece.ok()) {
        if (whole.ok() || whole.error() != piece.error()) kavrin_model::fatal("entry disagrees");
        // Leaves only the piece loop, so the entries after a damaged one are still compared.
        break;
      }
      // Pieces are pulled until the empty one because a short output or a wrong CRC-32 can show
      // only at the end, after good pieces.
      if (piece->empty()) {
        if (!whole.ok() || *whole != joined) kavrin_model::fatal("entry disagrees");
        break;
      }
      joined += *piece;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_inflate(bytes);
  check_archive(bytes);
  return 0;
}
