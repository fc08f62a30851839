// A reviewer's decision file from outside, read and attached to a small fixed result: the
// reader and the model answer a report or an error, never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kavrin_report/model/report.hpp"
#include "../model/test_fixtures.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrin_report::model;
  namespace fixtures = kavrin_report::model::testing;
  static const Input base = [] {
    auto changed = fixtures::match(1, kavrin_model::contract::Status::Modified, "a.dxf", "a.dxf");
    changed.geometry.push_back(fixtures::change(1, "geometry.hole_diameter", fixtures::number(10),
                                                fixtures::number(10.5)));
    changed.quality.push_back(
        fixtures::finding("quality.self_intersection", kavrin_model::contract::Severity::Error));
    return fixtures::input({changed, fixtures::match(2, kavrin_model::contract::Status::Added,
                                                     std::nullopt, "b.dxf")});
  }();
  auto entries = read_decisions(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!entries.ok()) return 0;
  Input input = base;
  input.decisions = std::move(entries).value();
  auto report = build(input);
  if (report.ok()) (void)report->sheets.size();
  return 0;
}
