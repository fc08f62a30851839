/*
 * Runs pair on small hand-built item lists and checks the pairings, rivals, clashes and lone
 * entries that come out. A Verifier stands in for the geometric check: it confirms the index pairs
 * it is given, answers others with its otherwise value, and records its calls. Names, keys and
 * fingerprints are chosen so that one rule at a time decides the result.
 */
#include "kavrin_pairing/pair.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test_fixtures.hpp"

namespace kavrin_pairing {
namespace {

using fixtures::fingerprint;
using fixtures::letters;
using fixtures::subject;
using fixtures::Verifier;

// Shared by many tests, so that equal geometry leaves the decision to names, keys or verification.
const Summary plate = fingerprint({{100, 100}});

std::vector<std::size_t> indices(const std::vector<Lone>& lone) {
  std::vector<std::size_t> out;
  for (const Lone& l : lone) out.push_back(l.index);
  return out;
}

TEST(Passes, OneSideEmpty) {
  const std::vector<Subject> items{subject("x.dxf", plate), subject("y.dxf")};
  Verifier v;
  const Outcome left = pair(items, {}, {}, v.callback(), {});
  EXPECT_TRUE(left.pairings.empty());
  // With nothing on the other side there are no candidates, and nothing counts as unchecked
  // either.
  EXPECT_EQ(left.lone_in_a, (std::vector<Lone>{{{}, 0, false}, {{}, 1, false}}));
  EXPECT_TRUE(left.lone_in_b.empty());
  const Outcome right = pair({}, items, {}, v.callback(), {});
  EXPECT_EQ(indices(right.lone_in_b), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(v.calls.empty());
}

TEST(Passes, TheHeavierEdgeWins) {
  const std::vector<Subject> a{subject("a/part.dxf", plate)};
  // All three names have the stem "part", so both edges have name likeness 1.0 and only the
  // fingerprint separates them; B1 has the same one as A0.
  const std::vector<Subject> b{subject("b/part.dxf", fingerprint({{100, 100}, {100, 100}})),
                               subject("c/part.dxf", plate)};
  Verifier v;
  const Outcome out = pair(a, b, {}, v.callback(), {});
  ASSERT_EQ(out.pairings.size(), 1u);
  EXPECT_EQ(out.pairings[0].b, 1u);
  EXPECT_EQ(out.pairings[0].basis, Basis::Similar);
  EXPECT_FALSE(out.pairings[0].verified);
  ASSERT_EQ(out.lone_in_b.size(), 1u);
  EXPECT_EQ(out.lone_in_b[0].index, 0u);
  // The losing item still lists A0, with the score of the edge that was not chosen.
  EXPECT_EQ(out.lone_in_b[0].candidates,
            (std::vector<Candidate>{{0, score(plate, b[0].summary, 1.0).total}}));
}

TEST(Passes, KeyBeatsConfirmedBeatsLikeness) {
  // Three A items want B0: by key, by verification, and by likeness with the same name.
  const std::vector<Subject> b{subject("x.dxf", plate, "P1")};
  const std::vector<Subject> keyed{subject("p.dxf", plate), subject("q.dxf", plate, "P1")};
  Verifier v;
  // A0 is confirmed with weight 2.0, but A1 shares the key "P1" and weighs 3.0.
  v.confirmed = {{0, 0}};
  Outcome out = pair(keyed, b, {}, v.callback(), {});
  ASSERT_EQ(out.pairings.size(), 1u);
  EXPECT_EQ(out.pairings[0].a, 1u);
  EXPECT_EQ(out.pairings[0].basis, Basis::Key);

  // With no key on the A side, the confirmed A0 wins although A1 has the same name and fingerprint
  // as B0.
  const std::vector<Subject> unkeyed{subject("p.dxf", plate), subject("x.dxf", plate)};
  out = pair(unkeyed, b, {}, v.callback(), {});
  ASSERT_EQ(out.pairings.size(), 1u);
  EXPECT_EQ(out.pairings[0].a, 0u);
  EXPECT_TRUE(out.pairings[0].verified);
  // The same-named edge survived pruning next to the confirmed one and keeps A1 a candidate.
  EXPECT_EQ(out.lone_in_a, (std::vector<Lone>{{{{0, 1.0}}, 1, false}}));
}

TEST(Passes, EqualWeightsGoToTheBetterName) {
  const std::vector<Subject> a{subject("p12.dxf", plate)};
  const std::vector<Subject> b{subject("q7.dxf", plate), subject("r12.dxf", plate)};
  Verifier v;
  // Both edges weigh 2.0. "p12" and "r12" share the number 12 for a name likeness of 0.5, while
  // "q7" gets 0, so B1 wins by 5e-7 in cost.
  v.confirmed = {{0, 0}, {0, 1}};
  const Outcome out = pair(a, b, {}, v.callback(), {});
  ASSERT_EQ(out.pairings.size(), 1u);
  EXPECT_EQ(out.pairings[0].b, 1u);
  EXPECT_TRUE(out.pairings[0].rivals.empty());  // a confirmed pairing has none
}

TEST(Passes, Rivals) {
  // A0–B0 score the best; B1 lies 0.02 below, B2 (an outline become a hole, more etching) 0.0575
  // below, beyond the margin; A1 is to B0 what B1 is to A0.
  const Summary etched = fingerprint({{100, 100}, {10, 5}}, 1, 10);
  const Summary fainter = fingerprint({{100, 100}, {10, 5}}, 1, 6);
  Summary holed = fingerprint({{100, 100}, {10, 5}}, 2, 10);
  holed.depths = {1, 1};
  for (const bool keys_differ : {true, false}) {
    // In the second run A0, A1, B0 and B1 all have an empty key, which rules them out as rivals of
    // each other. The key of B2 differs from that of B0 in both runs, so only the margin keeps it
    // out.
    const std::vector<Subject> a{subject("a/part.dxf", etched),
                                 subject("e/part.dxf", fainter, keys_differ ? "K9" : "")};
    const std::vector<Subject> b{subject("b/part.dxf", etched),
                                 subject("c/part.dxf", fainter, keys_differ ? "K2" : ""),
                                 subject("d/part.dxf", holed, "K3")};
    Verifier v;
    const Outcome out = pair(a, b, {}, v.callback(), {});
    ASSERT_EQ(out.pairings.size(), 2u);
    EXPECT_EQ(out.pairings[0].b, 0u);
    const double near = score(etched, fainter, 1.0).total;
    ASSERT_NEAR(near, 0.98, 1e-12);
    ASSERT_NEAR(score(etched, holed, 1.0).total, 0.9425, 1e-12);
    // Both rivals have index 1; the last field tells B1, an alternative for A0, from A1, an
    // alternative for B0.
    const std::vector<Rival> expected =
        keys_differ ? std::vector<Rival>{{1, near, true}, {1, near, false}} : std::vector<Rival>{};
    EXPECT_EQ(out.pairings[0].rivals, expected) << keys_differ;
    // The second pair sees the first from the other end, so it has as many rivals.
    EXPECT_EQ(out.pairings[1].rivals.size(), keys_differ ? 2u : 0u);
  }
}

TEST(Passes, ManualPairing) {
  const std::vector<Subject> a{subject("x.dxf", plate), subject("y.dxf", plate)};
  const std::vector<Subject> b{subject("y.dxf", plate), subject("x.dxf", plate)};
  Verifier v;
  // The decision joins the two "x.dxf" items. The basis is Manual although their names agree, and
  // verified stays false. The two "y.dxf" items are left for the normal assignment.
  const Outcome out = pair(a, b, std::vector<Decision>{{0, 1}}, v.callback(), {});
  ASSERT_EQ(out.pairings.size(), 2u);
  EXPECT_EQ(out.pairings[0],
            (Pairing{{}, 0, 1, score(plate, plate, 1.0), false, false, Basis::Manual}));
  EXPECT_EQ(out.pairings[1].basis, Basis::SameName);
}

TEST(Passes, NameClash) {
  // The pairing of B0 "b.dxf" while a B item named like its A item is free.
  struct Case {
    const char* what;
    std::vector<Subject> a;
    std::vector<Subject> b;
    bool clash;
  };
  const Summary other = fingerprint({{5, 1}});
  // In the first case A0 "a.dxf" goes to B0 while B1 "a.dxf" is free, which is a clash without
  // further conditions. In the keyed cases the key of B1 decides: "K" equals that of B0 and
  // excuses the twin, "L" does not.
  const Case cases[] = {
      {"by verification",
       {subject("a.dxf", plate)},
       {subject("b.dxf", plate), subject("a.dxf", other)},
       true},
      {"by key, the twin of the same key",
       {subject("a.dxf", plate, "K"), subject("a.dxf", plate, "K")},
       {subject("b.dxf", plate, "K"), subject("a.dxf", other, "K")},
       false},
      {"by key, the twin of another key",
       {subject("a.dxf", plate, "K"), subject("a.dxf", plate, "K")},
       {subject("b.dxf", plate, "K"), subject("a.dxf", other, "L")},
       true},
  };
  for (const Case& c : cases) {
    Verifier v;
    v.confirmed = {{0, 0}};
    const Outcome out = pair(c.a, c.b, {}, v.callback(), {});
    ASSERT_EQ(out.pairings.size(), c.a.size()) << c.what;
    // Both A items of the keyed cases are named "a.dxf", so the expected clash is the same
    // whichever of them gets B0. The record is therefore looked up by its B index.
    const auto paired = std::find_if(out.pairings.begin(), out.pairings.end(),
                                     [](const Pairing& p) { return p.b == 0; });
    ASSERT_NE(paired, out.pairings.end()) << c.what;
    EXPECT_EQ(paired->name_clash, c.clash) << c.what;
  }
}

// The fan of one A item over 40 B items of its stem and fingerprint: 32 verified, 8 near.
struct Fan {
  std::vector<std::string> names;
  std::vector<Subject> a, b;
  Fan() {
    // Only the directory varies, so all 40 stems are "part" and every score ties.
    for (std::size_t i = 0; i < 40; ++i) names.push_back("b" + letters(i) + "/part.dxf");
    a.push_back(subject("a/part.dxf", plate));
    for (const std::string& name : names) b.push_back(subject(name, plate));
  }
};

TEST(Passes, NearCandidatesAreRivalsAndUnchecked) {
  Fan fan;
  // Has no fingerprint, so only its key can relate it to B32.
  fan.a.push_back(subject("k.dxf", std::nullopt, "K"));
  fan.b[32].key = "K";  // taken strongly: no longer a near candidate of A0
  Verifier v;
  const Outcome out = pair(fan.a, fan.b, {}, v.callback(), {});
  ASSERT_EQ(out.pairings.size(), 2u);
  EXPECT_EQ(out.pairings[0].b, 0u);
  // B1 to B31 tie with B0 but share its key, so they are no rivals. The near list starts at B32,
  // which is taken; the next three fill the limit.
  EXPECT_EQ(out.pairings[0].rivals,
            (std::vector<Rival>{{33, 1.0, true}, {34, 1.0, true}, {35, 1.0, true}}));
  EXPECT_EQ(out.pairings[1].b, 32u);
  ASSERT_EQ(out.lone_in_b.size(), 38u);
  EXPECT_EQ(out.lone_in_b[0], (Lone{{{0, 1.0}}, 1, false}));
  // B0 and B32 are paired, so B1 to B31 fill positions 0 to 30 and B33 comes next. It was only a
  // near candidate, hence the set flag.
  EXPECT_EQ(out.lone_in_b[31], (Lone{{{0, 1.0}}, 33, true}));
}

TEST(Passes, LoneWithOnlyNearCandidates) {
  Fan fan;
  Verifier v;
  // A coincidence of 0.0 makes every checked pair drop out, leaving A0 with just the 40 - 32 = 8
  // near items.
  v.otherwise = verification::Coincidence{0.0};
  const Outcome out = pair(fan.a, fan.b, {}, v.callback(), {});
  EXPECT_TRUE(out.pairings.empty());
  ASSERT_EQ(out.lone_in_a.size(), 1u);
  EXPECT_TRUE(out.lone_in_a[0].unchecked);
  ASSERT_EQ(out.lone_in_a[0].candidates.size(), 8u);
  EXPECT_EQ(out.lone_in_a[0].candidates[0], (Candidate{32, 1.0}));
  // B0 was checked and rejected, so it has neither a candidate nor the flag, unlike B39.
  EXPECT_EQ(out.lone_in_b[0], (Lone{{}, 0, false}));
  EXPECT_EQ(out.lone_in_b[39], (Lone{{{0, 1.0}}, 39, true}));
}

TEST(Passes, SecondPass) {
  // A1 and B1 are alike but in count buckets too far apart for the indexes of the first pass
  // (4 pairs, above a budget of 3); the second pass over them alone scores every pair.
  const std::vector<Subject> a{subject("p/part.dxf", fingerprint({{50, 20}})),
                               subject("left.dxf", plate)};
  const std::vector<Subject> b{subject("q/part.dxf", fingerprint({{50, 20}})),
                               subject("right.dxf", fingerprint({{100, 100},
                                                                 {1e-3, 0},
                                                                 {1e-3, 0},
                                                                 {1e-3, 0},
                                                                 {1e-3, 0},
                                                                 {1e-3, 0},
                                                                 {1e-3, 0},
                                                                 {1e-3, 0}}))};
  PairingSettings settings;
  // The first pass has 2 × 2 = 4 pairs, one too many; the second has 1 × 1.
  settings.exhaustive_budget = 3;
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::size_t>> confirmed;
    std::vector<Decision> decisions;
    std::size_t pairings;
  };
  // Confirming (1, 1) has no effect until a pass proposes that pair. In the second case A0–B0 is
  // paired by likeness alone, so no second pass follows. In the third the decision names A1, which
  // leaves the A side without remaining items.
  const Case cases[] = {
      {"anchored by a verified pair", {{0, 0}, {1, 1}}, {}, 2},
      {"nothing verified or keyed: one pass", {{1, 1}}, {}, 1},
      {"left alone by decision", {{0, 0}, {1, 1}}, {{1, std::nullopt}}, 1},
  };
  for (const Case& c : cases) {
    Verifier v;
    v.confirmed = c.confirmed;
    const Outcome out = pair(a, b, c.decisions, v.callback(), settings);
    ASSERT_EQ(out.pairings.size(), c.pairings) << c.what;
    EXPECT_EQ(out.pairings[0].b, 0u);
    if (c.pairings == 2) {
      EXPECT_EQ(
          out.pairings[1],
          (Pairing{{}, 1, 1, score(a[1].summary, b[1].summary, 0.0), true, false, Basis::Similar}));
      EXPECT_TRUE(out.lone_in_a.empty());
      EXPECT_TRUE(out.lone_in_b.empty());
      // The second pass knows this pair as (0, 0); the verifier must still be asked with the
      // caller's indices.
      EXPECT_EQ(v.calls.back(), (std::pair<std::size_t, std::size_t>{1, 1}));
    } else {
      EXPECT_EQ(indices(out.lone_in_a), (std::vector<std::size_t>{1}));
      EXPECT_EQ(indices(out.lone_in_b), (std::vector<std::size_t>{1}));
    }
  }
}

TEST(Passes, TheKeylessBoundLeavesDeliveriesWithinTheBudgetAlone) {
  // 30 key-less parts a side, B renamed and in reverse order: only geometry relates them.
  const auto part = [](std::size_t i) {
    const double side = 50.0 + 7.0 * static_cast<double>(i);
    return fingerprint({{4 * side, side * side}, {side, 3}});
  };
  std::vector<std::string> names_a, names_b;
  for (std::size_t i = 0; i < 30; ++i) {
    names_a.push_back("a" + letters(i) + ".dxf");
    names_b.push_back("b" + letters(i) + ".dxf");
  }
  std::vector<Subject> a, b;
  for (std::size_t i = 0; i < 30; ++i) {
    a.push_back(subject(names_a[i], part(i)));
    b.push_back(subject(names_b[i], part(29 - i)));
  }
  const auto run = [&](std::size_t budget, std::size_t limit) {
    Verifier v;
    // B is reversed, so A0 belongs to B29, A1 to B28 and so on.
    for (std::size_t i = 0; i < 30; ++i) v.confirmed.emplace_back(i, 29 - i);
    v.otherwise = verification::Coincidence{0.2};
    PairingSettings settings;
    settings.exhaustive_budget = budget;
    settings.keyless_bucket_limit = limit;
    return pair(a, b, {}, v.callback(), settings);
  };
  // 30 × 30 = 900 pairs just fit a budget of 900, so even a limit of 0 changes nothing there. At
  // 899 the limit matters: 256 leaves the outcome intact, 0 removes every pairing.
  const Outcome within = run(900, 256);
  EXPECT_EQ(within.pairings.size(), 30u);
  EXPECT_EQ(run(900, 0), within);
  EXPECT_EQ(run(899, 256), within);
  EXPECT_TRUE(run(899, 0).pairings.empty());  // above the budget the bound applies
}

// Fingerprints large enough to be prepared and scored in parts give the outcome of those scored in
// turn, whatever order the parts run in.
TEST(Passes, ScoredInPartsAsInTurn) {
  const auto large = [](std::size_t i) {
    Summary s;
    const std::size_t n = 1'050'000;
    for (std::size_t k = 0; k < n; ++k) {
      // Lengths fall as k grows, from 20.5 down to just above 10 for i = 0, so the front contour
      // is the longest and can serve as largest below. The factor with i sets the items slightly
      // apart.
      const double length = 10 + static_cast<double>(n - k) * 1e-5 * (1 + 0.01 * static_cast<double>(i));
      s.contours.push_back({length, length * (2 + 0.1 * static_cast<double>(k % 3))});
    }
    s.depths = {static_cast<std::uint32_t>(n)};
    s.largest = s.contours.front();
    return s;
  };
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 8; ++i) names.push_back("p" + letters(i) + ".dxf");
  std::vector<Subject> a, b;
  for (std::size_t i = 0; i < 4; ++i) {
    a.push_back(subject(names[i], large(i)));
    b.push_back(subject(names[4 + i], large(3 - i)));
  }
  const auto run = [&](const Parts& parts) {
    Verifier v;
    v.otherwise = verification::Coincidence{0.9};
    return pair(a, b, {}, v.callback(), PairingSettings{}, parts);
  };
  const Outcome in_turn = run({});
  EXPECT_EQ(in_turn.pairings.size(), 4u);
  std::vector<std::size_t> calls;
  const Parts backwards = [&](std::size_t count, const std::function<void(std::size_t)>& part) {
    calls.push_back(count);
    // Running the last part first exposes any part that depends on an earlier one. A count of 0
    // runs none.
    for (std::size_t k = count; k-- > 0;) part(k);
  };
  EXPECT_EQ(run(backwards), in_turn);
  // A's and B's subjects prepared, then A's items scored, one a part.
  EXPECT_EQ(calls, (std::vector<std::size_t>{4, 4, 4}));
}

}  // namespace
}  // namespace kavrin_pairing
