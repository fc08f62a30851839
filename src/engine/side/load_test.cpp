#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_engine/side/side_data.hpp"
#include "kavrin_engine/spec/default_spec.hpp"

namespace kavrin_engine {
namespace {

using kavrin_inspect::testing::plate;
using DwgKind = kavrin_io_dwg::DwgError::Kind;

// A DWG reader that counts its calls and never answers.
struct SilentReader : kavrin_io_dwg::Reader {
  int calls = 0;
  std::optional<std::string> read(std::string_view) override {
    ++calls;
    return std::nullopt;
  }
};

// The state of a loaded drawing as a short text.
std::string state(const Loaded& loaded) {
  struct Show {
    std::string operator()(const Loaded::Read& r) const {
      return "read " + std::string(r.analysis.unit ? unit_name(*r.analysis.unit) : "none");
    }
    std::string operator()(const Loaded::Missing&) const { return "missing"; }
    std::string operator()(const Loaded::Unparsed& u) const { return "unparsed " + std::to_string(u.line); }
    std::string operator()(const Loaded::Unchecked&) const { return "unchecked"; }
    std::string operator()(const Loaded::Failed& f) const {
      return "failed " + std::to_string(static_cast<int>(f.error.kind));
    }
  };
  return std::visit(Show{}, loaded.variant);
}

TEST(Loading, EveryStateOfAPartDrawing) {
  const std::string dwg_bytes = "AC1015" + std::string(200, '\0');  // a release, damaged inside
  package::Package package;
  for (auto [name, bytes] : std::initializer_list<std::pair<std::string, std::string>>{
           {"plate.dxf", plate(100, 50).dxf()},
           {"bare.dxf", plate(100, 50).no_units().dxf()},
           {"inch.dxf", plate(100, 50).no_units().dxf()},
           {"broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n"},
           {"hidden.dxf", dwg_bytes},          // DWG bytes under a DXF name
           {"text.dwg", "not a drawing"},      // fails its version check without a reader
           {"old.dwg", "AC1009" + std::string(10, ' ')},
           {"notes.csv", "a\n"}}) {
    ASSERT_TRUE(package.add(name, bytes, {}));
  }
  package.set_aside("../evil.dxf");
  RunSpec spec = default_spec(nullptr, package);
  spec.unit_overrides = {{Side::B, "inch.dxf", LengthUnit::Inch},
                         {Side::B, "inch.dxf", LengthUnit::Mm},  // the first one counts
                         {Side::A, "bare.dxf", LengthUnit::Mm}};

  const std::map<std::string, std::string> without_reader{
      {"../evil.dxf", "missing"},
      {"bare.dxf", "read none"},
      {"broken.dxf", "unparsed 8"},
      {"hidden.dxf", "unchecked"},
      {"inch.dxf", "read inch"},
      {"old.dwg", "failed " + std::to_string(static_cast<int>(DwgKind::UnsupportedRelease))},
      {"plate.dxf", "read mm"},
      {"text.dwg", "failed " + std::to_string(static_cast<int>(DwgKind::NotDwg))},
  };
  SideData side(Side::B, package, spec);
  int reported = 0;
  side.load(spec, nullptr, [&] { ++reported; });
  std::map<std::string, std::string> states;
  for (const auto& [name, loaded] : side.loaded()) states[name] = state(loaded);
  EXPECT_EQ(states, without_reader);
  EXPECT_EQ(reported, 7 + 1);
  const Loaded::Read* read = side.loaded().at("plate.dxf").read();
  ASSERT_TRUE(read && read->analysis.totals);
  EXPECT_DOUBLE_EQ(read->analysis.totals->net_area_mm2, 5000);
  EXPECT_EQ(read->remarks, 0u);
  EXPECT_FALSE(read->integrity_unchecked);
  EXPECT_EQ(side.inventory().unreadable,
            (std::vector<std::string>{"../evil.dxf", "broken.dxf", "old.dwg", "text.dwg"}));

  // Loaded names are skipped, but still reported.
  SilentReader reader;
  side.load(spec, &reader, [&] { ++reported; });
  EXPECT_EQ(reported, 2 * 8);
  EXPECT_EQ(reader.calls, 0);

  // With a reader, the damaged DWG fails its own check and the reader is not asked.
  SideData again(Side::B, package, spec);
  again.load(spec, &reader);
  EXPECT_EQ(state(again.loaded().at("hidden.dxf")),
            "failed " + std::to_string(static_cast<int>(DwgKind::Unreadable)));
  EXPECT_EQ(reader.calls, 0);
}

TEST(Loading, SeveralSidesThroughARunner) {
  package::Package a, b;
  for (auto [name, bytes] : std::initializer_list<std::pair<std::string, std::string>>{
           {"plate.dxf", plate(100, 50).dxf()},
           {"broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n"},
           {"hidden.dxf", "AC1015" + std::string(200, '\0')},
           {"old.dwg", "AC1009" + std::string(10, ' ')}}) {
    ASSERT_TRUE(a.add(name, bytes, {}));
    ASSERT_TRUE(b.add("b-" + name, bytes, {}));
  }
  const RunSpec spec = default_spec(&a, b);
  const auto states_of = [](const SideData& side) {
    std::map<std::string, std::string> states;
    for (const auto& [name, loaded] : side.loaded()) states[name] = state(loaded);
    return states;
  };
  SideData plain_a(Side::A, a, spec), plain_b(Side::B, b, spec);
  plain_a.load(spec, nullptr);
  plain_b.load(spec, nullptr);

  // The runner takes the DXF jobs of both sides at once and runs them backwards; the DWG ones
  // stay on the caller's thread. Progress comes once per name, already loaded ones included.
  SideData side_a(Side::A, a, spec), side_b(Side::B, b, spec);
  side_b.load(spec, nullptr);
  std::vector<std::size_t> handed;
  const Runner backwards = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
    handed.push_back(count);
    for (std::size_t i = count; i-- > 0;) job(i);
  };
  SideData* const sides[] = {&side_a, &side_b};
  int reported = 0;
  SideData::load_all(sides, spec, nullptr, [&] { ++reported; }, backwards);
  EXPECT_EQ(handed, std::vector<std::size_t>{2});  // broken.dxf and plate.dxf of side A
  EXPECT_EQ(reported, 8);
  EXPECT_EQ(states_of(side_a), states_of(plain_a));
  EXPECT_EQ(states_of(side_b), states_of(plain_b));
}

// The jobs of the runner measure what fits the entities measured at once; the drawings they let
// go are read again and measured alone after them, in name order, and load as they load in turn.
TEST(Loading, DrawingsBeyondTheMeasuredEntitiesLoadAlone) {
  package::Package package;
  ASSERT_TRUE(package.add("a-small.dxf", plate(100, 50).dxf(), {}));
  ASSERT_TRUE(package.add("b-holes.dxf", plate(100, 50).hole(20, 20, 5).hole(60, 20, 5).dxf(), {}));
  ASSERT_TRUE(package.add("c-broken.dxf", "0\nSECTION\n2\nENTITIES\nbroken", {}));
  ASSERT_TRUE(package.add("d-old.dwg", "AC1009" + std::string(10, ' '), {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData plain(Side::B, package, spec);
  plain.load(spec, nullptr);
  const std::size_t small = plain.loaded().at("a-small.dxf").read()->drawing.entities.size();
  ASSERT_LT(small, plain.loaded().at("b-holes.dxf").read()->drawing.entities.size());

  // Budgets for none, for the small plate only and for every drawing.
  for (const std::size_t budget : {std::size_t{0}, small, kMeasuredEntities}) {
    SideData side(Side::B, package, spec);
    SideData* const one = &side;
    std::vector<std::string> progress;
    SideData::load_all({&one, 1}, spec, nullptr,
                       [&] { progress.push_back(std::to_string(side.loaded().size())); }, run_in_turn,
                       kHeldEntities, budget);
    EXPECT_EQ(progress, (std::vector<std::string>{"1", "2", "3", "4"})) << budget;
    ASSERT_EQ(side.loaded().size(), plain.loaded().size()) << budget;
    for (const auto& [name, loaded] : plain.loaded()) {
      EXPECT_EQ(state(side.loaded().at(name)), state(loaded)) << name << " " << budget;
      if (const Loaded::Read* read = loaded.read()) {
        EXPECT_EQ(side.loaded().at(name).read()->analysis, read->analysis) << name;
        EXPECT_EQ(side.loaded().at(name).read()->drawing.entities.size(),
                  read->drawing.entities.size()) << name;
      }
    }
  }
}

TEST(Loading, TheCompareToleranceJoinsContours) {
  // An outline with a gap of 0.01 mm: open at the default tolerance, closed at 0.05 mm.
  const std::string dxf = kavrin_inspect::testing::drawing()
                              .open_path({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0.01}})
                              .dxf();
  package::Package package;
  ASSERT_TRUE(package.add("gap.dxf", dxf, {}));
  for (double tolerance : {0.001, 0.05}) {
    RunSpec spec = default_spec(nullptr, package);
    spec.tolerance_profile.compare_abs_mm = tolerance;
    SideData side(Side::B, package, spec);
    side.load(spec, nullptr);
    const Loaded::Read* read = side.loaded().at("gap.dxf").read();
    ASSERT_TRUE(read && !read->analysis.contours.empty());
    EXPECT_EQ(read->analysis.contours[0].closed, tolerance > 0.01) << tolerance;
  }
}

// A drawing beyond the entities held whole keeps its measurement without entities and contours
// and reads again, under the run's profile (a tolerance that closes the gap), as it read first;
// the drawings within the entities held (in name order here) stay whole.
TEST(Loading, ReleasedDrawingsReadAgainWhole) {
  package::Package package;
  ASSERT_TRUE(package.add("a-plate.dxf", plate(100, 50).hole(20, 20, 5).dxf(), {}));
  ASSERT_TRUE(package.add("gap.dxf",
                          kavrin_inspect::testing::drawing()
                              .open_path({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0.01}})
                              .hole(20, 20, 5)
                              .dxf(),
                          {}));
  ASSERT_TRUE(package.add("broken.dxf", "0\nSECTION\n2\nENTITIES\nbroken", {}));
  RunSpec spec = default_spec(nullptr, package);
  spec.tolerance_profile.compare_abs_mm = 0.05;
  SideData held(Side::B, package, spec), released(Side::B, package, spec);
  SideData* const held_side = &held;
  SideData* const released_side = &released;
  SideData::load_all({&held_side, 1}, spec, nullptr, {}, run_in_turn);
  const std::size_t first = held.loaded().at("a-plate.dxf").read()->drawing.entities.size();
  SideData::load_all({&released_side, 1}, spec, nullptr, {}, run_in_turn, first);

  EXPECT_FALSE(released.loaded().at("a-plate.dxf").read()->released);
  const Loaded::Read& whole = *held.loaded().at("gap.dxf").read();
  const Loaded::Read& kept = *released.loaded().at("gap.dxf").read();
  EXPECT_FALSE(whole.released);
  ASSERT_TRUE(kept.released);
  EXPECT_TRUE(kept.drawing.entities.empty() && kept.analysis.contours.empty());
  EXPECT_EQ(kept.drawing.entities.capacity() + kept.analysis.contours.capacity(), 0u);
  EXPECT_EQ(kept.analysis.totals, whole.analysis.totals);
  EXPECT_EQ(kept.analysis.issues.capacity(), 0u);  // its findings come from reading it again
  EXPECT_EQ(kept.summary(), whole.summary());
  EXPECT_EQ(kept.contours(), 2u);

  EXPECT_EQ(held.whole("gap.dxf").get(), &whole);
  const std::shared_ptr<const Loaded::Read> again = released.whole("gap.dxf");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->analysis.contours[0].closed);
  EXPECT_EQ(again->analysis, whole.analysis);
  EXPECT_EQ(again->drawing.entities.size(), whole.drawing.entities.size());
  EXPECT_EQ(again->identity(), kept.identity());
  EXPECT_EQ(released.whole("gap.dxf"), again);  // the last one read again is kept
  EXPECT_FALSE(released.whole("broken.dxf"));
  EXPECT_FALSE(released.whole("none.dxf"));
}

// Once loading releases a drawing, the large ones it held whole go too, and read again as they
// read first; small ones stay whole.
TEST(Loading, LargeDrawingsGoOnceAnyIsReleased) {
  kavrin_inspect::testing::Block row;
  for (int i = 0; i < 400; ++i) row.insert("HOLE", {3.0 * i, 0});
  auto grid = plate(1300, 800).block("HOLE", kavrin_inspect::testing::Block().circle({0, 0}, 1))
                  .block("ROW", row);
  for (int j = 0; j < 256; ++j) grid.insert("ROW", {5, 5 + 3.0 * j});
  package::Package package;
  ASSERT_TRUE(package.add("a-grid.dxf", grid.dxf(), {}));
  ASSERT_TRUE(package.add("b-plate.dxf", plate(100, 50).hole(20, 20, 5).dxf(), {}));
  ASSERT_TRUE(package.add("c-plate.dxf", plate(100, 50).hole(30, 20, 5).hole(60, 20, 5).dxf(), {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData plain(Side::B, package, spec);
  plain.load(spec, nullptr);
  const std::size_t large = plain.loaded().at("a-grid.dxf").read()->drawing.entities.size();
  const std::size_t small = plain.loaded().at("b-plate.dxf").read()->drawing.entities.size();
  ASSERT_GE(large, kLargeEntities);
  for (const auto& [name, loaded] : plain.loaded()) EXPECT_FALSE(loaded.read()->released) << name;

  SideData side(Side::B, package, spec);
  SideData* const one = &side;
  SideData::load_all({&one, 1}, spec, nullptr, {}, run_in_turn, large + small);
  EXPECT_TRUE(side.loaded().at("a-grid.dxf").read()->released);
  EXPECT_FALSE(side.loaded().at("b-plate.dxf").read()->released);
  EXPECT_TRUE(side.loaded().at("c-plate.dxf").read()->released);
  for (const auto& [name, loaded] : plain.loaded()) {
    const std::shared_ptr<const Loaded::Read> again = side.whole(name);
    ASSERT_TRUE(again) << name;
    EXPECT_EQ(again->analysis, loaded.read()->analysis) << name;
    EXPECT_EQ(again->drawing.entities.size(), loaded.read()->drawing.entities.size()) << name;
  }
}

// While every drawing is held whole, the drawings measured at once and those held stay within half
// the entities measured at once: those that wait keep their readings for their rounds, and while
// one that takes more than half of that waits, the large ones measured before it let their
// drawings go meanwhile, it lets its entities go while it is measured, and all of them read their
// drawings again after. Each stays whole as it loads alone.
TEST(Loading, LargeDrawingsHeldWholeMeasuredInTurn) {
  kavrin_inspect::testing::Block row;
  for (int i = 0; i < 400; ++i) row.insert("HOLE", {3.0 * i, 0});
  package::Package package;
  for (const double r : {1.0, 1.1}) {
    auto grid = plate(1300, 800).block("HOLE", kavrin_inspect::testing::Block().circle({0, 0}, r))
                    .block("ROW", row);
    for (int j = 0; j < 256; ++j) grid.insert("ROW", {5, 5 + 3.0 * j});
    ASSERT_TRUE(package.add("grid-" + std::to_string(r) + ".dxf", grid.dxf(), {}));
  }
  ASSERT_TRUE(package.add("plate.dxf", plate(100, 50).hole(20, 20, 5).dxf(), {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData plain(Side::B, package, spec);
  plain.load(spec, nullptr);
  const std::size_t large = plain.loaded().at("grid-1.000000.dxf").read()->drawing.entities.size();
  ASSERT_GE(large, kLargeEntities);

  // The runner's calls: the jobs, then the rounds, then the drawings read again.
  const struct {
    std::size_t measured;
    std::vector<std::size_t> handed;
  } cases[] = {{6 * large, {3}}, {4 * large, {3, 1}}, {2 * large, {3, 1, 1, 2}}};
  for (const auto& c : cases) {
    std::vector<std::size_t> handed;
    const Runner counted = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
      handed.push_back(count);
      run_in_turn(count, job);
    };
    SideData side(Side::B, package, spec);
    SideData* const one = &side;
    SideData::load_all({&one, 1}, spec, nullptr, {}, counted, kHeldEntities, c.measured);
    EXPECT_EQ(handed, c.handed) << c.measured;
    for (const auto& [name, loaded] : plain.loaded()) {
      const Loaded::Read& read = *side.loaded().at(name).read();
      const Loaded::Read& alone = *loaded.read();
      EXPECT_FALSE(read.released) << name;
      EXPECT_EQ(read.analysis, alone.analysis) << name;
      ASSERT_EQ(read.drawing.entities.size(), alone.drawing.entities.size()) << name;
      for (std::size_t k = 0; k < alone.drawing.entities.size(); ++k) {
        ASSERT_EQ(read.drawing.entities[k].shape(), alone.drawing.entities[k].shape()) << name << k;
        ASSERT_EQ(read.drawing.layer(read.drawing.entities[k]),
                  alone.drawing.layer(alone.drawing.entities[k])) << name << k;
      }
    }
  }
}

// A released drawing lets its issues go when released and the pairing's summary after pairing,
// keeps its totals and unit, and reads again as before; a drawing held whole keeps everything.
TEST(Loading, LightenedReleasedDrawingsReadAgainTheSame) {
  const std::string open_plate = kavrin_inspect::testing::drawing()
                                     .open_path({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 1}})
                                     .hole(20, 20, 5)
                                     .dxf();
  package::Package package;
  ASSERT_TRUE(package.add("a-open.dxf", open_plate, {}));
  ASSERT_TRUE(package.add("b-open.dxf", open_plate, {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData plain(Side::B, package, spec), side(Side::B, package, spec);
  plain.load(spec, nullptr);
  const Loaded::Read& whole = *plain.loaded().at("b-open.dxf").read();
  ASSERT_FALSE(whole.analysis.issues.empty());
  SideData* const one = &side;
  SideData::load_all({&one, 1}, spec, nullptr, {}, run_in_turn, whole.drawing.entities.size());
  const std::shared_ptr<const Loaded::Read> before = side.whole("b-open.dxf");

  EXPECT_TRUE(side.loaded().at("b-open.dxf").read()->summary());
  side.drop_released_summaries();
  const Loaded::Read& held = *side.loaded().at("a-open.dxf").read();
  EXPECT_FALSE(held.released);
  EXPECT_EQ(held.analysis, plain.loaded().at("a-open.dxf").read()->analysis);
  const Loaded::Read& lighter = *side.loaded().at("b-open.dxf").read();
  ASSERT_TRUE(lighter.released);
  EXPECT_FALSE(lighter.summary());
  EXPECT_EQ(lighter.contours(), whole.analysis.contours.size());
  EXPECT_EQ(lighter.analysis.issues.capacity(), 0u);
  EXPECT_EQ(lighter.analysis.totals, whole.analysis.totals);
  EXPECT_EQ(lighter.analysis.unit, whole.analysis.unit);
  const std::shared_ptr<const Loaded::Read> again = side.whole("b-open.dxf");
  ASSERT_TRUE(again);
  EXPECT_NE(again, before);  // what was read again before went
  EXPECT_EQ(again->analysis, whole.analysis);
  EXPECT_EQ(again->identity(), lighter.identity());
}

// The pairing takes a released drawing's summary, which the drawing then no longer holds, and a new
// one of a drawing held whole; either is the summary of the drawing measured, and a drawing read
// again afterwards is the same drawing, under the read's new identity.
TEST(Loading, SummariesHandedOverToThePairing) {
  package::Package package;
  ASSERT_TRUE(package.add("a-held.dxf", plate(100, 50).hole(20, 20, 5).dxf(), {}));
  ASSERT_TRUE(
      package.add("b-released.dxf", plate(100, 50).hole(30, 20, 5).hole(60, 20, 5).dxf(), {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData plain(Side::B, package, spec), side(Side::B, package, spec);
  plain.load(spec, nullptr);
  SideData* const one = &side;
  SideData::load_all({&one, 1}, spec, nullptr, {}, run_in_turn,
                     plain.loaded().at("a-held.dxf").read()->drawing.entities.size());
  ASSERT_TRUE(side.loaded().at("b-released.dxf").read()->released);
  const std::shared_ptr<const Loaded::Read> before = side.whole("b-released.dxf");
  for (const std::string name : {"a-held.dxf", "b-released.dxf"}) {
    const Loaded::Read& measured = *plain.loaded().at(name).read();
    EXPECT_EQ(side.take_summary(name), kavrin_pairing::summary(measured.analysis)) << name;
    const Loaded::Read& read = *side.loaded().at(name).read();
    EXPECT_EQ(read.summary().has_value(), !read.released) << name;
    const std::shared_ptr<const Loaded::Read> again = side.whole(name);
    EXPECT_EQ(again->analysis, measured.analysis) << name;
    EXPECT_EQ(again->identity(), read.identity()) << name;
  }
  EXPECT_NE(side.whole("b-released.dxf"), before);
  EXPECT_FALSE(side.take_summary("c-missing.dxf"));
}

// A released drawing tells how many entities and contours its measuring gave, and still
// does once the pairing took its summary.
TEST(Loading, ReleasedDrawingsKeepTheirCounts) {
  package::Package package;
  ASSERT_TRUE(package.add("open.dxf",
                          plate(100, 50).hole(20, 20, 5).open_path({{5, 5}, {20, 5}, {20, 15}}).dxf(),
                          {}));
  const RunSpec spec = default_spec(nullptr, package);
  SideData plain(Side::B, package, spec), side(Side::B, package, spec);
  plain.load(spec, nullptr);
  SideData* const one = &side;
  SideData::load_all({&one, 1}, spec, nullptr, {}, run_in_turn, 0);
  const Loaded::Read& measured = *plain.loaded().at("open.dxf").read();
  ASSERT_FALSE(measured.analysis.issues.empty());
  for (const bool taken : {false, true}) {
    if (taken) {
      ASSERT_TRUE(side.take_summary("open.dxf"));
    }
    const Loaded::Read& read = *side.loaded().at("open.dxf").read();
    ASSERT_TRUE(read.released);
    EXPECT_EQ(read.entities(), measured.drawing.entities.size()) << taken;
    EXPECT_EQ(read.contours(), measured.analysis.contours.size()) << taken;
  }
}

}  // namespace
}  // namespace kavrin_engine
