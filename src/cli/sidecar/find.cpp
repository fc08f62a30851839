/*
 * Builds each reader's handle from two environment variables, one for the program and one for its
 * seconds. Without a program there is no handle, and the seconds are not looked up.
 */
#include "kavrin_cli/sidecar.hpp"

namespace kavrin::dwg {
std::optional<Sidecar> Sidecar::find() {
  auto program = sidecar::find_program("KAVRIN_DWG_READER", "kavrin-dwg");
  if (!program) return std::nullopt;
  Sidecar found;
  found.program = std::move(*program);
  found.seconds = sidecar::seconds_from("KAVRIN_DWG_SECONDS");
  return found;
}
}  // namespace kavrin::dwg

namespace kavrin::pdf {
std::optional<Sidecar> Sidecar::find() {
  auto program = sidecar::find_program("KAVRIN_PDF_READER", "kavrin-pdf");
  if (!program) return std::nullopt;
  return Sidecar{std::move(*program), sidecar::seconds_from("KAVRIN_PDF_SECONDS")};
}
}  // namespace kavrin::pdf

namespace kavrin::ocr {
std::optional<Sidecar> Sidecar::find() {
  auto program = sidecar::find_program("KAVRIN_OCR_READER", "kavrin-ocr");
  if (!program) return std::nullopt;
  // Unset or malformed seconds become 30, because this reader's time limit never depends on input
  // size.
  return Sidecar{std::move(*program), sidecar::seconds_from("KAVRIN_OCR_SECONDS").value_or(30)};
}
}  // namespace kavrin::ocr
