// The three readers: the limits each gives one input, then the one calling convention.

#include <cstdint>

#include "kavrin_cli/sidecar.hpp"

namespace kavrin::sidecar {
namespace {

constexpr std::uint64_t MIB = 1'048'576;

// 64 × n + margin, stopping at the largest 64-bit number instead of wrapping.
std::uint64_t answer_size(std::uint64_t input_size, std::uint64_t margin) {
  if (input_size > (UINT64_MAX - margin) / 64) return UINT64_MAX;
  return 64 * input_size + margin;
}

// The override, else base + per_mib seconds per whole MiB of input (at most 2^45, no wrapping).
Limit time_for(const std::optional<std::uint64_t>& override_seconds, std::uint64_t input_size,
               std::uint64_t base, std::uint64_t per_mib) {
  return {override_seconds.value_or(base + per_mib * (input_size / MIB)), 0};
}

}  // namespace
}  // namespace kavrin::sidecar

namespace kavrin::dwg {

sidecar::Bounds Sidecar::bounds(std::uint64_t input_size) const {
  return {sidecar::time_for(seconds, input_size, 30, 1),
          sidecar::answer_size(input_size, 16 * sidecar::MIB)};
}

std::optional<std::string> Sidecar::read(std::string_view dwg) {
  const auto limits = bounds(dwg.size());
  return sidecar::ask(program, dwg, limits.time, limits.size);
}

}  // namespace kavrin::dwg

namespace kavrin::pdf {

sidecar::Bounds Sidecar::bounds(std::uint64_t input_size) const {
  return {sidecar::time_for(seconds, input_size, 60, 2),
          sidecar::answer_size(input_size, 256 * sidecar::MIB)};
}

std::optional<std::string> Sidecar::read(std::string_view pdf) {
  const auto limits = bounds(pdf.size());
  return sidecar::ask(program, pdf, limits.time, limits.size);
}

}  // namespace kavrin::pdf

namespace kavrin::ocr {

sidecar::Bounds Sidecar::bounds(std::uint64_t) const { return {{seconds, 0}, sidecar::MIB}; }

std::optional<std::string> Sidecar::read(std::string_view pgm) {
  const auto limits = bounds(pgm.size());
  return sidecar::ask(program, pgm, limits.time, limits.size);
}

}  // namespace kavrin::ocr
