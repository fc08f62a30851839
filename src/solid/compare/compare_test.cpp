#include <gtest/gtest.h>

#include "kavrin_solid/compare.hpp"
#include "scripted_kernel.hpp"

namespace kavrin_solid::compare {
namespace {

using read::Facts;
using read::Model;
using read::Round;
using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Indices = std::vector<std::uint32_t>;

Facts body(double volume, double x = 10, double y = 20, double z = 30) {
  Facts f;
  f.volume = volume;
  f.area = 2 * (x * y + y * z + x * z);
  f.bounds = {0, 0, 0, x, y, z};
  f.centre = {x / 2, y / 2, z / 2};
  return f;
}

Placement at(double x, double y = 0, double z = 0) { return Placement{{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}}; }

// A model of the parts and the occurrences (path, part, placement).
Model model(std::vector<Facts> parts,
            std::vector<std::tuple<std::vector<std::string>, std::uint32_t, Placement>> placed) {
  Model m;
  for (auto& f : parts) m.parts.push_back({std::move(f), "", 0});
  for (auto& [path, part, placement] : placed) m.occurrences.push_back({path, part, placement});
  return m;
}

Pairing paired(const Model& a, const Model& b) {
  auto p = pairing(a, b);
  EXPECT_TRUE(p.ok());
  return p.ok() ? *p : Pairing{};
}

TEST(Pairing, TheStagesAndTheirOrder) {
  // Single bodies pair whatever they are.
  const auto single = paired(model({body(1)}, {{{"A"}, 0, {}}}), model({body(99)}, {{{"B"}, 0, {}}}));
  EXPECT_EQ(single.pairs, (Pairs{{0, 0}}));

  // Unique unchanged paths pair even when the body changed beyond recognition; a renamed part
  // with an unchanged body pairs by likeness.
  const auto paths = paired(model({body(6000), body(100)}, {{{"asm", "x"}, 0, {}}, {{"asm", "y"}, 1, {}}}),
                            model({body(1), body(100)}, {{{"asm", "x"}, 0, {}}, {{"asm", "z"}, 1, {}}}));
  EXPECT_EQ(paths.pairs, (Pairs{{0, 0}, {1, 1}}));
  EXPECT_TRUE(paths.left_a.empty() && paths.left_b.empty());

  // Four equal bolts on one path: nearest first, ties to the lower index of A, then of B.
  const auto bolts = paired(
      model({body(10)}, {{{"bolt"}, 0, at(0)}, {{"bolt"}, 0, at(10)}, {{"bolt"}, 0, at(20)}, {{"bolt"}, 0, at(30)}}),
      model({body(10)}, {{{"bolt"}, 0, at(31)}, {{"bolt"}, 0, at(0)}, {{"bolt"}, 0, at(12)}, {{"bolt"}, 0, at(20)}}));
  EXPECT_EQ(bolts.pairs, (Pairs{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));

  // A halved volume (term 0.5) and a body without volume against one with: no candidates.
  Facts open = body(6000);
  open.volume.reset();
  const auto none = paired(model({body(6000)}, {{{"a"}, 0, {}}, {{"b"}, 0, {}}}),
                           model({body(3000), open}, {{{"c"}, 0, {}}, {{"d"}, 1, {}}}));
  EXPECT_TRUE(none.pairs.empty());
  EXPECT_EQ(none.left_a, (Indices{0, 1}));
  EXPECT_EQ(none.left_b, (Indices{0, 1}));

  // Three occurrences of a path in A and two in B all go to the likeness stage.
  const auto five = paired(model({body(1)}, {{{"p"}, 0, at(0)}, {{"p"}, 0, at(5)}, {{"p"}, 0, at(9)}}),
                           model({body(1)}, {{{"p"}, 0, at(9)}, {{"p"}, 0, at(5)}}));
  EXPECT_EQ(five.pairs, (Pairs{{1, 1}, {2, 0}}));
  EXPECT_EQ(five.left_a, (Indices{0}));

  // No occurrences on one side.
  const auto empty = paired(model({}, {}), model({body(1)}, {{{"p"}, 0, {}}, {{"q"}, 0, {}}}));
  EXPECT_TRUE(empty.pairs.empty());
  EXPECT_EQ(empty.left_b, (Indices{0, 1}));
}

Round bore(double x, double diameter, double length = 5, std::optional<bool> hole = true) {
  return Round{{1}, {x, 25, 0}, {0, 0, 1}, diameter / 2, length, 0, hole};
}

TEST(HoleChanges, PartnersOnOneAxisLine) {
  const double tol = 0.25;  // exact in binary, so "exactly the tolerance" is exact
  using K = HoleChangeKind;
  const auto kinds = [&](const std::vector<Round>& a, const std::vector<Round>& b) {
    std::vector<K> out;
    for (const auto& c : hole_changes(a, b, Placement{}, Placement{}, tol)) out.push_back(c.kind);
    return out;
  };
  const auto enlarged = hole_changes({bore(50, 8)}, {bore(50, 10)}, Placement{}, at(0, 0, 7), tol);
  ASSERT_EQ(enlarged.size(), 1u);
  EXPECT_EQ(enlarged[0], (HoleChange{K::Diameter, 8, 10, {1}, {1}, {50, 25, 7}}));
  EXPECT_EQ(kinds({bore(50, 8, 3)}, {bore(50, 8, 4)}), std::vector<K>{K::Depth});
  EXPECT_EQ(kinds({bore(50, 8, 3)}, {bore(50, 10, 4)}), (std::vector<K>{K::Diameter, K::Depth}));
  EXPECT_EQ(kinds({bore(50, 8)}, {bore(60, 8)}), (std::vector<K>{K::Removed, K::Added}));
  Round along = bore(50, 8);
  along.point[2] = 3;
  EXPECT_EQ(kinds({bore(50, 8)}, {along}), std::vector<K>{});
  Round reversed = bore(50, 8);
  reversed.axis = {0, 0, -1};
  EXPECT_EQ(kinds({bore(50, 8)}, {reversed}), std::vector<K>{});
  const auto two = hole_changes({bore(50, 8)}, {along, bore(50, 8)}, Placement{}, Placement{}, tol);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].kind, K::Added);
  EXPECT_EQ(two[0].position[2], 0);  // the second of B's bores was left
  EXPECT_EQ(kinds({bore(50, 8)}, {bore(50, 8 + tol)}), std::vector<K>{});
  EXPECT_EQ(kinds({bore(50, 8, 5, false), bore(20, 8, 5, std::nullopt)}, {}), std::vector<K>{});
  EXPECT_EQ(kinds({}, {}), std::vector<K>{});
}

TEST(Compare, BodiesWithoutVolumeAndLoneBodies) {
  Facts sheet = body(0);
  sheet.volume.reset();
  sheet.solids = 0;
  const Model a = model({sheet}, {{{"x"}, 0, {}}, {{"y"}, 0, at(5)}});
  const Model b = model({sheet}, {{{"x"}, 0, {}}, {{"z"}, 0, at(50)}, {{"w"}, 0, at(90)}});
  testing::ScriptedKernel kernel;
  const auto c = compare(kernel, a, b, 0.001);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(kernel.total_calls(), 0u);
  // x pairs by path; y, z and w are equally alike, y and z the nearest.
  ASSERT_EQ(c->pairs.size(), 3u);
  EXPECT_EQ(c->pairs[0].verdict, Verdict::NotCompared);
  EXPECT_EQ(c->pairs[1].verdict, Verdict::NotCompared);
  EXPECT_EQ(c->pairs[1].occurrence_b, 1u);
  const Pair& added = c->pairs[2];
  EXPECT_EQ(added.verdict, Verdict::Added);
  EXPECT_EQ(added.occurrence_b, 2u);
  EXPECT_FALSE(added.occurrence_a);
  EXPECT_EQ(added.area_b, sheet.area);
  EXPECT_EQ(added.solids_b, 0u);
  EXPECT_FALSE(added.volume_b);
  EXPECT_FALSE(added.area_a);
}

}  // namespace
}  // namespace kavrin_solid::compare
