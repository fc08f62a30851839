// The model step of a run over the fixture set, through the real host.

#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "kavrin_engine/solids/solids.hpp"
#include "testing.hpp"

namespace kavrin_occt {
namespace {

using namespace kavrin_engine::solids;
using kavrin_model::contract::Status;
using testing::fixture;
using V = std::vector<std::string>;

// The input of one run, held in memory: the packages of both sides and the tolerances. Fill it
// with put, then call run. The context points into this object, so the object must outlive the
// call.
struct Delivery {
  kavrin_engine::package::Package a, b;
  kavrin_model::contract::RunSpec spec;

  Delivery() {
    spec.tolerance_profile.compare_abs_mm = 0.001;
    spec.tolerance_profile.notice_abs_mm = 0.01;
  }
  void put(bool side_a, const std::string& name, std::string bytes) {
    (side_a ? a : b).add(name, std::move(bytes), kavrin_engine::package::Limits{});
  }
  ModelStepResult run(kavrin_solid::kernel::Kernel* kernel) const {
    Context c;
    // Only names with the ModelStep role enter the model lists. Drawings stay in the packages and
    // are reached through the package pointers set below.
    for (const auto& [names, package] : {std::pair{&c.models_a, &a}, std::pair{&c.models_b, &b}})
      for (const auto& [name, bytes] : package->files())
        if (kavrin_engine::role_by_name(name) == kavrin_model::contract::FileRole::ModelStep) names->push_back(name);
    c.spec = &spec;
    c.package_a = &a;
    c.package_b = &b;
    return kavrin_engine::solids::run(c, kernel);
  }
};

V kinds(const Match& m) {
  V out;
  for (const auto& c : m.geometry) out.emplace_back(c.kind.text());
  return out;
}
V codes(const Match& m) {
  V out;
  for (const auto& d : m.quality) out.emplace_back(d.code.text());
  return out;
}
V evidence(const Match& m) {
  V out;
  for (const auto& e : m.evidence) out.emplace_back(e.text());
  return out;
}
// Looks a match up by its name on side B. The pointer leads into r.matches, so r must stay alive
// and unchanged while it is used.
const Match* named(const ModelStepResult& r, const std::string& after) {
  for (const Match& m : r.matches)
    if (m.after == after) return &m;
  ADD_FAILURE() << "no match of " << after;
  return nullptr;
}

TEST(ModelStepRun, ChangesOfPairedModels) {
  auto kernel = testing::started();
  ASSERT_TRUE(kernel);
  Delivery d;
  d.put(true, "box.step", fixture("box.step"));
  // The name differs in case and the extra newline makes the bytes unequal, so neither an exact
  // name nor a byte comparison can pair and equate the two.
  d.put(false, "BOX.STEP", fixture("box.step") + "\n");
  d.put(true, "plate.step", fixture("plate.step"));
  d.put(false, "plate.step", fixture("plate-bore10.step"));
  d.put(true, "holes.step", fixture("plate.step"));
  d.put(false, "holes.step", fixture("plate-two-bores.step"));
  d.put(true, "screws.step", fixture("screws.step"));
  d.put(false, "screws.step", fixture("screws-one-moved.step"));
  d.put(true, "inch.step", fixture("units-mm.step"));
  d.put(false, "inch.step", fixture("units-inch.step"));
  const auto r = d.run(kernel.get());
  ASSERT_EQ(r.matches.size(), 5u);

  const Match* renamed = named(r, "BOX.STEP");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->status, Status::Equivalent);
  EXPECT_EQ(evidence(*renamed), V{"evidence.renamed"});

  const Match* bore = named(r, "plate.step");
  ASSERT_TRUE(bore);
  EXPECT_EQ(bore->status, Status::Modified);
  // V is compared in order, so the sequence of the changes is part of what is checked.
  EXPECT_EQ(kinds(*bore), (V{"geometry.volume", "geometry.material_removed", "geometry.hole_diameter"}));

  const Match* added = named(r, "holes.step");
  ASSERT_TRUE(added);
  const V hole_kinds = kinds(*added);
  // Other changes, such as the volume, may stand beside the added hole, so only its presence is
  // asked for.
  EXPECT_NE(std::find(hole_kinds.begin(), hole_kinds.end(), "geometry.hole_added"), hole_kinds.end());
  for (const auto& c : added->geometry) {
    if (c.kind.text() != "geometry.hole_added") continue;
    // A new hole has no earlier value. The field must still be set, holding Empty; value() throws
    // when it is missing.
    EXPECT_TRUE(std::holds_alternative<kavrin_model::contract::Value::Empty>(c.before_value.value().variant));
  }

  const Match* screws = named(r, "screws.step");
  ASSERT_TRUE(screws);
  EXPECT_EQ(kinds(*screws), V{"assembly.part_moved"});
  EXPECT_EQ(screws->status, Status::Modified);

  const Match* inch = named(r, "inch.step");
  ASSERT_TRUE(inch);
  EXPECT_EQ(inch->status, Status::Equivalent);
  EXPECT_EQ(evidence(*inch), V{"evidence.unit_converted"});
  EXPECT_TRUE(r.unreadable_a.empty() && r.unreadable_b.empty());
}

TEST(ModelStepRun, RepeatedPathsGetTheirOwnIdentifiers) {
  auto kernel = testing::started();
  ASSERT_TRUE(kernel);
  Delivery d;
  // The four screws share one name under one root, so their paths are equal. Side B holds three
  // spacers instead, so all four screws count as removed.
  d.put(true, "screws.step", fixture("screws.step"));
  d.put(false, "screws.step", fixture("placed-three.step"));
  const auto r = d.run(kernel.get());
  ASSERT_EQ(r.matches.size(), 1u);
  std::set<std::string> ids;
  std::size_t removed = 0;
  for (const auto& c : r.matches[0].geometry) {
    ids.emplace(c.id.text());
    removed += c.kind.text() == "assembly.part_removed";
  }
  EXPECT_GE(removed, 4u);
  // A set drops duplicates, so equal sizes mean that no two changes share an identifier.
  EXPECT_EQ(ids.size(), r.matches[0].geometry.size());
}

TEST(ModelStepRun, CrossCheckAgainstTheDrawings) {
  auto kernel = testing::started();
  ASSERT_TRUE(kernel);
  Delivery d;
  using kavrin_inspect::testing::plate;
  // Side A stays empty: the drawings are compared with the models of their own side.
  d.put(false, "plate.step", fixture("plate.step"));
  // Pairs with plate.step although the case differs. The next drawing pairs from another folder,
  // but its hole is at x = 30 instead of 50, which gives the second code. The .bak file adds no
  // code.
  d.put(false, "Plate.dxf", plate(100, 50).hole(50, 25, 8).dxf());
  d.put(false, "other/plate.DXF", plate(100, 50).hole(30, 25, 8).dxf());
  d.put(false, "plate.dxf.bak", plate(100, 50).dxf());
  d.put(false, "ball.step", fixture("sphere.step"));
  d.put(false, "ball.dxf", plate(20, 20).dxf());
  const auto r = d.run(kernel.get());
  ASSERT_EQ(r.matches.size(), 2u);
  const Match* p = named(r, "plate.step");
  ASSERT_TRUE(p);
  EXPECT_EQ(codes(*p), (V{"xref.outline_equal", "xref.outline_differs"}));
  const Match* ball = named(r, "ball.step");
  ASSERT_TRUE(ball);
  // A sphere has no flat face to take an outline from, so the drawing is paired but cannot be
  // compared.
  EXPECT_EQ(codes(*ball), V{"xref.not_comparable"});
}

}  // namespace
}  // namespace kavrin_occt
