// Fuzz target for the review-log reader: any bytes either refuse or give a log that writes back
// to text reading as the same log, and whose conflicts and merge never fail.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_library/review.hpp"
#include "kavrin_model/result.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_library::review;
  const auto log = read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!log.ok()) return 0;
  const auto again = read(write(log.value()));
  if (!again.ok() || !(again.value() == log.value())) kavrin_model::fatal("log does not read back");
  const Merged merged = merge(log.value(), log.value());
  if (merged.conflicts != conflicts(merged.log)) kavrin_model::fatal("merge conflicts differ");
  return 0;
}
