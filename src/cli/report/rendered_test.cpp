/*
 * Tests drawing_loader, rendered and position_of on two small in-memory packages and a hand-built
 * request. The fixture derives one run spec from both packages, and that spec then feeds the
 * loader, the run id in the request and the calls to rendered. Where the number of drawing loads
 * matters, a counting lambda takes the place of the real loader.
 */
#include "kavrin_cli/report.hpp"

#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_model/run_id.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using kavrin_model::contract::Side;
namespace contract = kavrin_model::contract;

// Both packages hold p.dxf, but the hole is 8 in a and 9 in b, so the same name has different
// content. notes.txt is only in b and is no drawing.
struct Fixture {
  kavrin_engine::package::Package a, b;
  contract::RunSpec spec;
  Fixture() {
    EXPECT_TRUE(a.add("p.dxf", plate(100, 50).hole(20, 20, 8).dxf(), {}));
    EXPECT_TRUE(b.add("p.dxf", plate(100, 50).hole(20, 20, 9).dxf(), {}));
    EXPECT_TRUE(b.add("notes.txt", "not a drawing", {}));
    // Comes after the add calls because the spec is made from the filled packages.
    spec = kavrin_engine::default_spec(&a, b);
  }

  // A request for one modified position drawn from p.dxf on both sides.
  kavrin_report::Request request(kavrin_report::Format format) const {
    kavrin_report::Request made;
    // The from_text results here are dereferenced unchecked, so these texts must keep their valid
    // form.
    made.result.run_id = *contract::RunId::from_text(kavrin_model::run_id(spec));
    made.result.engine_version = *contract::Version::from_text("0.1.0");
    made.result.timings.started_utc = *contract::UtcTime::from_text("2026-12-31T12:00:00Z");
    made.result.inventory.a = contract::SideInventory{};
    contract::Match match;
    match.id = *contract::MatchId::from_text("m_aaaaaaaaaaaaaaaaaaaaaaaaab");
    match.status = contract::Status::Modified;
    match.before = "p.dxf";
    match.after = "p.dxf";
    made.result.matches.push_back(match);
    // The counts are kept in step with matches by hand: one Modified match, one count.
    made.result.issue_counts.add(match.status);
    made.locale = "en";
    made.format = std::move(format);
    return made;
  }
};

TEST(Rendered, TheLoaderReadsViewsOfBothSides) {
  Fixture f;
  const kavrin_report::Loader loader = drawing_loader(f.spec, f.a, f.b);
  const auto a = loader(Side::A, "p.dxf");
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->bbox_mm);
  // The hole at 20, 20 lies inside the plate, so the box is the 100 by 50 outline alone.
  EXPECT_EQ(*a->bbox_mm, (kavrin_report::drawing::Box{0, 0, 100, 50}));
  EXPECT_EQ(a->paths.size(), 2u);
  EXPECT_FALSE(loader(Side::B, "notes.txt"));
  EXPECT_FALSE(loader(Side::A, "missing.dxf"));
}

TEST(Rendered, AnAnonymousReportLoadsNoDrawing) {
  Fixture f;
  int calls = 0;
  // Gives no view, so attempts to load are counted, not successes.
  const kavrin_report::Loader counting = [&](Side, const std::string&) -> std::optional<kavrin_report::drawing::View> {
    ++calls;
    return std::nullopt;
  };
  kavrin_report::Request anonymous = f.request({kavrin_report::Format::Svg{"m_aaaaaaaaaaaaaaaaaaaaaaaaab"}});
  anonymous.anonymous = true;
  auto refused = rendered(std::move(anonymous), f.spec, counting);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, Kind::Usage);
  // Zero calls show that the refusal comes before any loading.
  EXPECT_EQ(calls, 0);
  auto named = rendered(f.request({kavrin_report::Format::Svg{"m_aaaaaaaaaaaaaaaaaaaaaaaaab"}}), f.spec, counting);
  (void)named;
  // Without the anonymous flag the same request asks once for each side of the match, before and
  // after.
  EXPECT_EQ(calls, 2);
  auto table = rendered(f.request({kavrin_report::Format::Csv{"changes"}}), f.spec, f.a, f.b);
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error(), failed("write: no table changes"));
}

TEST(PositionOf, PositionKeyOrIdInMatchOrder) {
  contract::RunResult result;
  const char* ids[] = {"m_aaaaaaaaaaaaaaaaaaaaaaaaab", "m_aaaaaaaaaaaaaaaaaaaaaaaaac"};
  for (const char* id : ids) {
    contract::Match match;
    match.id = *contract::MatchId::from_text(id);
    result.matches.push_back(match);
  }
  // The key of the first match is the id of the second: the earlier match wins.
  result.matches[0].part_key = ids[1];
  EXPECT_EQ(*position_of(result, ids[1]), ids[0]);
  EXPECT_EQ(*position_of(result, ids[0]), ids[0]);
  const auto missing = position_of(result, "KV-1");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), usage("no position KV-1"));
}

}  // namespace
}  // namespace kavrin
