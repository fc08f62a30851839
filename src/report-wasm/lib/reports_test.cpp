/*
 * Tests Reports with real input: the core module compares two small plates once, and the spec,
 * result and view it gives are pasted as JSON text into bundles. The tests read answers back
 * through member and fetch the bytes with take. Every test makes its own Reports, so no kept bytes
 * pass from one to another, while the comparison is shared and only read.
 */
#include "kavrin_report_wasm/reports.hpp"

#include <gtest/gtest.h>

#include <string>

#include "dxf_plate.hpp"
#include "kavrin_model/json/value.hpp"
#include "kavrin_wasm/state.hpp"

namespace kavrin_report_wasm {
namespace {

namespace json = kavrin_model::json;
using kavrin_inspect::testing::plate;

// The least a host can be: the clock stands at 0, progress and partial results are dropped, and a
// tool call gives no value.
class NoHost final : public kavrin_wasm::Host {
 public:
  double now_ms() override { return 0; }
  void progress(std::int32_t, std::uint32_t, std::int32_t) override {}
  void partial(std::string_view) override {}
  std::optional<std::string> tool(std::string_view, std::string_view) override { return {}; }
};

// Returns a member as JSON text, so strings keep their quotes and "csv" must be compared with its
// quotes on. Text that does not parse or lacks the key gives an empty string, which no JSON value
// is written as.
std::string member(const std::string& text, std::string_view key) {
  auto value = json::parse(text);
  const json::Value* found = value ? value->as_object()->find(key) : nullptr;
  std::string out;
  if (found) json::write_value(out, *found);
  return out;
}

// A comparison run by the core module: its specification, result and the view of B's drawing.
struct Compared {
  std::string spec, result, view;
  Compared() {
    NoHost host;
    kavrin_wasm::ModuleState state(host);
    const std::uint32_t a = state.open(), b = state.open();
    state.add(a, "p.dxf", plate(100, 50).hole(20, 20, 8).dxf());
    // The plates differ in one size, 52 against 50, and in the hole, 9 against 8, so the
    // comparison has changes to report.
    state.add(b, "p.dxf", plate(100, 52).hole(20, 20, 9).dxf());
    // The order is needed: run and view both take the spec that propose has just returned.
    spec = member(state.propose(a, b), "spec");
    result = member(state.run(spec, a, b, "2026-01-02T03:04:05Z"), "result");
    view = member(state.view(spec, a, b, "b", "p.dxf"), "view");
  }

  // All arguments are raw JSON: a reference brings its own quotes, and null means none. An empty
  // spec_text stands for the spec that belongs to the result.
  std::string bundle(std::string_view format, std::string_view reference = "null",
                     std::string_view spec_text = {}) const {
    return R"({"result":)" + result + R"(,"spec":)" + std::string(spec_text.empty() ? spec : spec_text) +
           R"(,"decisions":[],"locale":"en","reference":)" + std::string(reference) +
           R"(,"filter":{"group":null,"query":"","only_open":false,"only_queries":false},"anonymous":false,"format":)" +
           std::string(format) + R"(,"drawings":[{"side":"b","file":"p.dxf","view":)" + view + "}]}";
  }
};

// Made on first use and then kept, so the comparison runs once for all tests.
const Compared& compared() {
  static const Compared c;
  return c;
}

TEST(Reports, ComparisonFilesWithTheirEndingAndType) {
  Reports reports;
  const struct {
    const char* format;
    const char* extension;
    const char* mime;
  } cases[] = {
      {R"({"kind":"csv","table":"Changes"})", "csv", "text/csv;charset=utf-8"},
      {R"({"kind":"xlsx"})", "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {R"({"kind":"json"})", "json", "application/json"},
  };
  for (const auto& c : cases) {
    const std::string answer = reports.report(compared().bundle(c.format));
    const std::string file = member(answer, "file");
    ASSERT_FALSE(file.empty()) << answer;
    EXPECT_EQ(member(file, "extension"), "\"" + std::string(c.extension) + "\"");
    EXPECT_EQ(member(file, "mime"), "\"" + std::string(c.mime) + "\"");
    const std::string bytes = reports.take();
    // The size told in the answer has to match the bytes handed out, compared here as digits.
    EXPECT_EQ(member(file, "bytes"), std::to_string(bytes.size()));
    EXPECT_EQ(reports.take(), "") << "the bytes are taken once";
  }
}

TEST(Reports, RefusalsOfTheBundle) {
  Reports reports;
  // 150 letters but 300 bytes in UTF-8: accepted below only because the limit counts characters.
  const std::string two_byte_letters = [] {
    std::string s;
    for (int i = 0; i < 150; ++i) s += "ä";
    return s;
  }();
  const std::string csv = R"({"kind":"csv","table":"Changes"})";
  EXPECT_NE(member(reports.report(compared().bundle(csv, "\"" + std::string(200, 'r') + "\"")), "file"), "");
  EXPECT_NE(member(reports.report(compared().bundle(csv, "\"" + two_byte_letters + "\"")), "file"), "");
  // One past the limit: 200 characters passed above, 201 are refused.
  EXPECT_EQ(reports.report(compared().bundle(csv, "\"" + std::string(201, 'r') + "\"")),
            R"({"refused":{"detail":"invalid request: reference longer than 200 characters","reason":"invalid"}})");
  // The two accepted reports above left their bytes untaken, so an empty answer shows that the
  // refusal also dropped the earlier file.
  EXPECT_EQ(reports.take(), "") << "a refused report keeps no bytes";

  std::string other_spec = compared().spec;
  // Swaps one label for another of the same length, 15 characters with key and quotes. The spec
  // stays readable but no longer fits the result, which makes the answer stale instead of invalid.
  // Should the label ever be missing, replace throws and the test fails.
  other_spec.replace(other_spec.find(R"("label":"order")"), 15, R"("label":"offer")");
  const std::string stale = reports.report(compared().bundle(csv, "null", other_spec));
  EXPECT_EQ(stale, R"({"refused":{"detail":"the result was not calculated from these inputs with these settings","reason":"stale"}})");

  // rfind with position 0 asks whether the answer starts with this text, which leaves the reader's
  // further wording free. "[" already fails in parsing; the next bundle parses and fails
  // afterwards.
  EXPECT_EQ(reports.report("[").rfind(R"({"refused":{"detail":"invalid request: )", 0), 0u);
  EXPECT_EQ(reports.report(R"({"spec":{}})").rfind(R"({"refused":{"detail":"invalid request: )", 0), 0u);
}

TEST(Reports, OneDrawingOnItsOwn) {
  Reports reports;
  // A result of 5 could not pass as a comparison; it does no harm because "single" is looked for
  // first.
  const std::string svg = reports.report(R"({"result":5,"single":{"view":)" + compared().view +
                                         R"(,"format":{"kind":"svg"}}})");
  const std::string file = member(svg, "file");
  ASSERT_FALSE(file.empty()) << svg;
  EXPECT_EQ(member(file, "extension"), R"("svg")");
  // An svg has no page, so neither member may appear; the pdf further down has a scale.
  EXPECT_EQ(member(file, "scale"), "");
  EXPECT_EQ(member(file, "page_mm"), "");
  EXPECT_EQ(reports.take().rfind("<", 0), 0u);

  const std::string pdf = member(reports.report(R"({"single":{"view":)" + compared().view +
                                                R"(,"format":{"kind":"pdf","paper":"a4"}}})"),
                                 "file");
  EXPECT_EQ(member(pdf, "mime"), R"("application/pdf")");
  EXPECT_NE(member(pdf, "scale"), "");
  EXPECT_EQ(reports.take().rfind("%PDF-", 0), 0u);

  // A view without a unit is answered with none and a reason, not with a refusal.
  EXPECT_EQ(reports.report(R"({"single":{"view":{"paths":[],"unit":null},"format":{"kind":"svg"}}})"),
            R"({"none":"unit"})");
  // The detail starts right with the missing field, as single adds no "invalid request" prefix.
  EXPECT_EQ(reports.report(R"({"single":{"format":{"kind":"svg"}}})").rfind(R"({"refused":{"detail":"missing field)", 0),
            0u);
}

}  // namespace
}  // namespace kavrin_report_wasm
