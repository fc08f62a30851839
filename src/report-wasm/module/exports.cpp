// The exports of kavrin-report.wasm: the about record, one report at a time, and its bytes.

#include <cstdint>
#include <string>

#include "abi.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_report_wasm/reports.hpp"

namespace {

// The one instance for the life of the module, made on first use. kv_report leaves the bytes in it
// that kv_export takes.
kavrin_report_wasm::Reports& reports() {
  static kavrin_report_wasm::Reports reports;
  return reports;
}

}  // namespace

extern "C" {

__attribute__((export_name("kv_about"))) std::uint64_t kv_about() {
  return kavrin_abi::hand_over(std::string(R"({"abi":1,"engine_version":")") +
                               std::string(kavrin_model::kEngineVersion) +
                               R"(","module":"report","schema_version":1})");
}

// Hands over only the JSON answer. The file itself must be fetched with kv_export before the next
// call, which drops it even when that report is refused.
__attribute__((export_name("kv_report"))) std::uint64_t kv_report(std::uint8_t* bundle,
                                                                   std::uint32_t length) {
  const kavrin_abi::Input b(bundle, length);
  return kavrin_abi::hand_over(reports().report(kavrin_abi::text(b)));
}

// Empties the store: a second call without a new report hands over no bytes.
__attribute__((export_name("kv_export"))) std::uint64_t kv_export() {
  return kavrin_abi::hand_over(reports().take());
}

}
