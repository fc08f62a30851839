// Reading the generated fixtures and Debian's sample models through the real host.

#include <gtest/gtest.h>

#include <cmath>

#include "kavrin_solid/part21.hpp"
#include "kavrin_solid/read.hpp"
#include "testing.hpp"

namespace kavrin_occt {
namespace {

using namespace kavrin_solid::read;
using testing::fixture;
using Kind = ReadError::Kind;
using Counts = std::map<std::string, std::uint32_t>;

// Reads fixtures and installed sample models through a real host and checks the facts, placements,
// names, units and error kinds that come out. Tests that expect a model use must_read, which
// reports a failure and goes on with an empty model; tests that expect an error use read_fixture,
// which keeps the result as it is. Each test has a host of its own, shared by all the files it
// reads.
class Model_ : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel_ = testing::started();
    ASSERT_TRUE(kernel_);
  }
  kavrin_model::Result<Model, ReadError> read_fixture(const std::string& name) {
    return read(fixture(name), *kernel_);
  }
  Model must_read(const std::string& name) {
    auto model = read_fixture(name);
    if (!model.ok()) {
      ADD_FAILURE() << name << ": " << static_cast<int>(model.error().kind) << " " << model.error().text;
      return {};
    }
    return std::move(model).value();
  }
  std::unique_ptr<Native> kernel_;
};

TEST_F(Model_, ThePlateAndItsRounds) {
  const Model plate = must_read("plate.step");
  ASSERT_EQ(plate.parts.size(), 1u);
  const Facts& f = plate.parts[0].facts;
  // The six outer faces of the plate are planes and the wall of its bore is the one cylinder.
  EXPECT_EQ(f.surfaces, (Counts{{"cylinder", 1}, {"plane", 6}}));
  EXPECT_TRUE(f.closed && f.valid);
  EXPECT_EQ(f.solids, 1u);
  EXPECT_EQ(f.open_edges, 0u);
  ASSERT_EQ(f.rounds.size(), 1u);
  EXPECT_EQ(f.rounds[0].hole, true);
  EXPECT_NEAR(f.rounds[0].length, 5, 1e-9);
  EXPECT_NEAR(f.rounds[0].radius, 4, 1e-12);

  const struct {
    const char* file;
    std::size_t rounds;
    std::optional<bool> hole;
    std::size_t faces;  // of the first round
  } cases[] = {
      {"plate-split-bore.step", 1, true, 2}, {"plate-pin.step", 1, false, 1},
      {"quarter-fillet.step", 0, std::nullopt, 0}, {"plate-coaxial.step", 2, true, 1},
      {"plate-parallel-bores.step", 2, true, 1}, {"plate-no-bore.step", 0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const Model m = must_read(c.file);
    ASSERT_EQ(m.parts.size(), 1u) << c.file;
    const auto& rounds = m.parts[0].facts.rounds;
    ASSERT_EQ(rounds.size(), c.rounds) << c.file;
    // Without rounds there is no first round to look at, so the cases with a count of 0 end here.
    if (c.rounds == 0) continue;
    EXPECT_EQ(rounds[0].hole, c.hole) << c.file;
    EXPECT_EQ(rounds[0].faces.size(), c.faces) << c.file;
    if (std::string(c.file) == "plate-split-bore.step") {
      // The bore's two faces form one round, so its length stays at the plate's thickness of 5 and
      // is not summed to 10.
      EXPECT_NEAR(rounds[0].length, 5, 1e-9);
    }
  }
}

TEST_F(Model_, SheetsAndCubes) {
  // The facts are copied out of the temporary model, and at() throws for the empty model of a
  // failed read where an index would reach past the end.
  const Facts sheet = must_read("sheet.step").parts.at(0).facts;
  EXPECT_FALSE(sheet.closed);
  EXPECT_EQ(sheet.solids, 0u);
  // Each of the four border edges belongs to one face only, which is what leaves the sheet open
  // and without a volume.
  EXPECT_EQ(sheet.open_edges, 4u);
  EXPECT_FALSE(sheet.volume);
  EXPECT_EQ(sheet.centre, (Vec3{50, 25, 0}));
  const Facts cube = must_read("cube.step").parts.at(0).facts;
  EXPECT_EQ(cube.surfaces, (Counts{{"plane", 6}}));
  // An edge of 10 gives 10 * 10 * 10 = 1000; a missing volume counts as 0 and fails the check
  // without throwing.
  EXPECT_NEAR(cube.volume.value_or(0), 1000, 1e-9);
  EXPECT_NEAR(cube.moments[0], cube.moments[2], 1e-9);
  const Facts cylinder = must_read("cylinder.step").parts.at(0).facts;
  EXPECT_TRUE(cylinder.closed);
  // The side face of a cylinder closes on itself along a seam, and that edge must not count as
  // open.
  EXPECT_EQ(cylinder.open_edges, 0u);
}

TEST_F(Model_, Assemblies) {
  const Model three = must_read("placed-three.step");
  // The three occurrences share one part; only their placements differ.
  EXPECT_EQ(three.parts.size(), 1u);
  ASSERT_EQ(three.occurrences.size(), 3u);
  EXPECT_EQ(three.occurrences[2].placement.m[3], 40);

  const Model nested = must_read("nested.step");
  ASSERT_EQ(nested.occurrences.size(), 1u);
  const auto& m = nested.occurrences[0].placement.m;
  // The placement is the product of all levels of the assembly, stored row by row with the
  // translation at 3, 7 and 11. A quarter turn about z puts -sin(90 degrees) = -1 at index 1.
  EXPECT_NEAR(m[3], 10, 1e-12);
  EXPECT_NEAR(m[7], 5, 1e-12);
  EXPECT_NEAR(m[1], -1, 1e-12);  // the inner quarter turn about z
  EXPECT_EQ(nested.occurrences[0].path, (std::vector<std::string>{"Machine", "Frame", "Pin"}));

  const Model names = must_read("instance-names.step");
  ASSERT_EQ(names.occurrences.size(), 4u);
  const char* expected[] = {"Bolt", "Bolt", "Bolt", "Bolt 1"};
  // Only the last name of each path is compared; three instances may bear the same name, as names
  // need not be unique.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(names.occurrences[i].path.back(), expected[i]);

  EXPECT_EQ(must_read("two-prototypes.step").parts.size(), 2u);
  EXPECT_EQ(must_read("screws.step").occurrences.size(), 5u);
  // These two files stand on either side of the nesting limit: 65 is still read and 66 is refused
  // as too large.
  EXPECT_TRUE(read_fixture("chain-65.step").ok());
  EXPECT_EQ(read_fixture("chain-66.step").error().kind, Kind::TooLarge);
  EXPECT_EQ(read_fixture("empty-assemblies.step").error().kind, Kind::Empty);
}

TEST_F(Model_, UnitsAndBrokenFiles) {
  EXPECT_EQ(must_read("units-mm.step").units, std::vector<std::string>{"mm"});
  EXPECT_EQ(must_read("units-inch.step").units, std::vector<std::string>{"inch"});
  EXPECT_EQ(must_read("units-cm.step").units, std::vector<std::string>{"cm"});
  for (const char* sample : {"screw.step", "linkrods.step"}) {
    if (auto text = testing::occt_sample(sample)) {
      // The units are taken from the text alone, without the kernel; a sample that is not
      // installed is passed over.
      EXPECT_EQ(kavrin_solid::part21::length_units(*text), std::vector<std::string>{"mm"}) << sample;
    }
  }
  const struct {
    const char* file;
    Kind kind;
  } broken[] = {
      {"broken-text-before.step", Kind::NotStep}, {"broken-lower-case.step", Kind::NotStep},
      {"broken-vertical-tab.step", Kind::NotStep}, {"broken-cut.step", Kind::Truncated},
      {"broken-garbage.step", Kind::Kernel},      {"broken-empty-data.step", Kind::Kernel},
  };
  // The kind tells how far a file came: text without the expected frame is NotStep, a cut one is
  // Truncated, and a framed file with unusable content fails in the kernel.
  for (const auto& b : broken) EXPECT_EQ(read_fixture(b.file).error().kind, b.kind) << b.file;
  // Framed; whether OCCT imports a text that starts with a byte-order mark is its own affair.
  const auto bom = read_fixture("bom-whitespace.step");
  EXPECT_TRUE(bom.ok() || bom.error().kind == Kind::Kernel);
}

TEST_F(Model_, DebianSamples) {
  const struct {
    const char* sample;
    Counts surfaces;
  } samples[] = {
      {"screw.step", {{"cone", 2}, {"cylinder", 1}, {"plane", 4}, {"torus", 3}}},
      {"linkrods.step", {{"cylinder", 4}, {"other", 18}, {"plane", 6}, {"torus", 9}}},
  };
  for (const auto& s : samples) {
    const auto text = testing::occt_sample(s.sample);
    if (!text) continue;
    const auto model = read(*text, *kernel_);
    ASSERT_TRUE(model.ok()) << s.sample << ": " << model.error().text;
    Counts total;
    for (const auto& part : model->parts) {
      // Faces are summed over the parts, not the occurrences, so a part that is placed several
      // times counts once. A kind met for the first time starts from 0.
      for (const auto& [kind, n] : part.facts.surfaces) total[kind] += n;
    }
    EXPECT_EQ(total, s.surfaces) << s.sample;
  }
}

}  // namespace
}  // namespace kavrin_occt
