// The compare command over two deliveries of STEP models with their drawings and bills of
// materials, through the real kernel host and through its fault-injecting twin.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "dxf_plate.hpp"
#include "kavrin_model/contract/run_result.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using kavrin_model::contract::Match;
using kavrin_model::contract::RunResult;
using testing::contents;
using testing::put;
using testing::run;
using testing::Scratch;
using V = std::vector<std::string>;

std::string fixture(const std::string& name) {
  const std::string bytes = contents(std::string(KAVRIN_STEP_FIXTURES) + "/" + name);
  if (bytes == "<missing>") ADD_FAILURE() << "missing fixture " << name;
  return bytes;
}

// The plate's text with a fault marker after its head line.
std::string with_fault(const std::string& text, const std::string& fault) {
  const auto line = text.find('\n');
  return text.substr(0, line + 1) + "/* kavrin-fault: " + fault + " */\n" + text.substr(line + 1);
}

// Two deliveries: each row puts a model fixture (or nothing) under one name on each side.
struct Deliveries {
  Scratch scratch;
  std::string a = scratch / "a", b = scratch / "b";

  Deliveries() {
    ::mkdir(a.c_str(), 0755);
    ::mkdir(b.c_str(), 0755);
    struct Row {
      const char *name_a, *fixture_a, *name_b, *fixture_b;
    };
    const Row rows[] = {
        {"plate.step", "plate.step", "plate.step", "plate-bore10.step"},        // bore changed
        {"holes.step", "plate.step", "holes.step", "plate-two-bores.step"},     // bore added
        {"turned.step", "asymmetric.step", "turned.step", "asymmetric-half-turn.step"},
        {"screws.step", "screws.step", "screws.step", "screws-one-moved.step"},  // one screw moved
        {"box.step", "box.step", "crate.step", "box.step"},                     // renamed
        {"cut.step", "broken-cut.step", "cut.step", "plate.step"},              // truncated in A
        {"inch.step", "units-mm.step", "inch.step", "units-inch.step"},         // inch twin
    };
    for (const Row& r : rows) {
      put(a + "/" + r.name_a, fixture(r.fixture_a));
      put(b + "/" + r.name_b, fixture(r.fixture_b));
    }
    // The drawings of the changed plate, each equal to its side's model.
    using kavrin_inspect::testing::plate;
    put(a + "/plate.dxf", plate(100, 50).hole(50, 25, 8).dxf());
    put(b + "/plate.dxf", plate(100, 50).hole(50, 25, 10).dxf());
    const std::string bom =
        "Part number;File;Quantity;Material;Thickness\n"
        "KV-1;plate.dxf;2;S235JR;5\n";
    put(a + "/bom.csv", bom);
    put(b + "/bom.csv", bom);
  }
};

struct Seen {
  std::string status;
  V codes;  // geometry kinds, then quality codes, then evidence
};

std::map<std::string, Seen> by_file(const RunResult& r) {
  std::map<std::string, Seen> out;
  for (const Match& m : r.matches) {
    Seen s;
    s.status = std::string(json_names(m.status)[static_cast<std::size_t>(m.status)]);
    for (const auto& c : m.geometry) s.codes.emplace_back(c.kind.text());
    for (const auto& d : m.quality) s.codes.emplace_back(d.code.text());
    for (const auto& e : m.evidence) s.codes.emplace_back(e.text());
    out[m.after ? *m.after : "-" + m.before.value_or("")] = s;
  }
  return out;
}

// The result text without its timings, which differ from run to run.
std::string timeless(std::string text) {
  const auto at = text.find("\"timings\"");
  if (at != std::string::npos) text.erase(at, text.find('}', at) + 1 - at);
  return text;
}

// The processes running this program, found through /proc.
std::size_t running(const std::string& program) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path() / "exe", ignored) == program) ++n;
  }
  return n;
}

const std::map<std::string, Seen> EXPECTED = {
    {"plate.dxf", {"modified", {"geometry.circle_diameter", "evidence.bom_key"}}},
    {"plate.step",
     {"modified",
      {"geometry.volume", "geometry.material_removed", "geometry.hole_diameter",
       "xref.outline_equal", "xref.outline_equal"}}},
    {"holes.step",
     {"modified", {"geometry.volume", "geometry.material_removed", "geometry.hole_added"}}},
    {"turned.step", {"equivalent", {"evidence.rotated", "evidence.transform_verified"}}},
    {"screws.step", {"modified", {"assembly.part_moved"}}},
    {"crate.step", {"equivalent", {"evidence.bytes_identical", "evidence.renamed"}}},
    {"cut.step", {"review", {"file.model_truncated"}}},
    {"inch.step", {"equivalent", {"evidence.unit_converted"}}},
};

void expect_seen(const std::map<std::string, Seen>& seen, const std::map<std::string, Seen>& expected) {
  EXPECT_EQ(seen.size(), expected.size());
  for (const auto& [file, want] : expected) {
    const auto it = seen.find(file);
    if (it == seen.end()) {
      ADD_FAILURE() << "no position for " << file;
      continue;
    }
    EXPECT_EQ(it->second.status, want.status) << file;
    EXPECT_EQ(it->second.codes, want.codes) << file;
  }
}

TEST(CompareModels, TwoDeliveriesEndToEnd) {
  Deliveries d;
  const auto first = run(d.scratch, {"compare", d.a, d.b});
  const auto second = run(d.scratch, {"compare", d.a, d.b});
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.status, 2);  // the truncated model leaves the run partial
  EXPECT_EQ(timeless(first.out), timeless(second.out));
  auto result = RunResult::from_json(first.out);
  ASSERT_TRUE(result.ok()) << first.out;
  expect_seen(by_file(*result), EXPECTED);
  EXPECT_EQ(result->completeness, kavrin_model::contract::Completeness::Partial);
  ASSERT_TRUE(result->inventory.a);
  EXPECT_EQ(result->inventory.a->unreadable, V{"cut.step"});
  EXPECT_EQ(result->inventory.b.unreadable, V{});
  EXPECT_EQ(result->inventory.b.by_role.at(kavrin_model::contract::FileRole::ModelStep), 7u);
}

// A model that crashes the host costs that file alone; the next model starts a fresh host, and
// no host outlives the run.
TEST(CompareModels, AModelThatCrashesTheHostCostsOnlyItsFile) {
  Deliveries d;
  const std::string host = d.scratch / "kavrin-occt-faults";
  std::filesystem::copy_file(KAVRIN_FAULT_HOST, host);
  put(d.a + "/holes.step", with_fault(fixture("plate.step"), "crash-open"), 0755);
  const auto ran = run(d.scratch, {"compare", d.a, d.b}, {"KAVRIN_OCCT_HOST=" + host});
  auto result = RunResult::from_json(ran.out);
  ASSERT_TRUE(result.ok()) << ran.out << ran.err;
  auto expected = EXPECTED;
  expected["holes.step"] = {"review", {"file.model_unreadable"}};
  expect_seen(by_file(*result), expected);
  EXPECT_EQ(result->inventory.a->unreadable, (V{"cut.step", "holes.step"}));
  EXPECT_EQ(running(host), 0u);
}

}  // namespace
}  // namespace kavrin
