#pragma once
// The report module's one piece of state, the bytes of the last file written, and the writing of
// a report from a bundle: a comparison with everything its report needs, or one drawing.

#include <string>
#include <string_view>
#include <utility>

namespace kavrin_report_wasm {

class Reports {
 public:
  // {"file": {"bytes", "extension", "mime"}} (a single PDF also "page_mm" and "scale"),
  // {"none": why}, or a refusal. Forgets the last file first.
  std::string report(std::string_view bundle);
  // The bytes of the last file written, once.
  std::string take() { return std::exchange(kept_, {}); }

 private:
  std::string kept_;
};

}  // namespace kavrin_report_wasm
