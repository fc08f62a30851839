#include "candidates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_fixtures.hpp"

namespace kavrin_pairing {
namespace {

using fixtures::fingerprint;
using fixtures::letters;
using fixtures::subject;
using fixtures::Verifier;
using Calls = std::vector<std::pair<std::size_t, std::size_t>>;

const Summary plate = fingerprint({{100, 100}});
// The plate among seven specks: another count bucket, yet alike enough for an edge (0.675).
const Summary plate_among_specks = fingerprint(
    {{100, 100}, {1e-3, 0}, {1e-3, 0}, {1e-3, 0}, {1e-3, 0}, {1e-3, 0}, {1e-3, 0}, {1e-3, 0}});

// n × n items with names of distinct stems and no fingerprint, except the last of each side.
struct Delivery {
  std::vector<std::string> names_a, names_b;
  std::vector<Subject> a, b;
  explicit Delivery(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      names_a.push_back("a" + letters(i) + ".dxf");
      names_b.push_back("b" + letters(i) + ".dxf");
    }
    for (std::size_t i = 0; i < n; ++i) {
      a.push_back(subject(names_a[i]));
      b.push_back(subject(names_b[i]));
    }
    a.back().summary = plate;
    b.back().summary = plate_among_specks;
  }
};

TEST(Stage, EveryPairWithinTheBudgetIndexesAbove) {
  ASSERT_GE(score(plate, plate_among_specks, 0).total, 0.5);
  Delivery small(600);  // 360,000 pairs: every one scored
  Verifier v;
  find_candidates(small.a, small.b, {}, v.callback(), {});
  EXPECT_EQ(v.calls, (Calls{{599, 599}}));

  // 490,000 pairs: indexed, and a key-less item draws neither every key-less B item nor one
  // outside its count buckets.
  Delivery large(700);
  Verifier w;
  const Candidates c = find_candidates(large.a, large.b, {}, w.callback(), {});
  EXPECT_TRUE(w.calls.empty());
  for (const auto& edges : c.edges) EXPECT_TRUE(edges.empty());
}

TEST(Stage, KeysAboveTheBudget) {
  Delivery large(700);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < 700; ++i) keys.push_back("P-" + std::to_string(i));
  for (std::size_t i = 0; i < 700; ++i) large.a[i].key = large.b[699 - i].key = keys[i];
  Verifier v;
  const Candidates c = find_candidates(large.a, large.b, {}, v.callback(), {});
  EXPECT_TRUE(v.calls.empty());
  for (std::size_t i = 0; i < 700; ++i) {
    ASSERT_EQ(c.edges[i].size(), 1u);
    EXPECT_EQ(c.edges[i][0].b, 699 - i);
    EXPECT_TRUE(c.edges[i][0].key_match);
  }
}

// One A item and `n` B items with names of its stem and its fingerprint, except where `lower`
// gives a B item two contours (count likeness 0.5, total 0.9).
struct Fan {
  std::vector<std::string> names;
  std::vector<Subject> a, b;
  Fan(std::size_t n, std::size_t lower_from) {
    for (std::size_t i = 0; i < n; ++i) names.push_back("b" + letters(i) + "/part.dxf");
    a.push_back(subject("a/part.dxf", plate));
    for (std::size_t i = 0; i < n; ++i) {
      b.push_back(subject(names[i], i < lower_from ? plate : fingerprint({{100, 100}, {1, 1}})));
    }
  }
};

TEST(Stage, VerificationStopsAtItsCap) {
  Fan fan(40, 40);
  Verifier v;
  const Candidates c = find_candidates(fan.a, fan.b, {}, v.callback(), {});
  EXPECT_EQ(v.calls.size(), 32u);
  EXPECT_EQ(c.edges[0].size(), 32u);  // CannotTell keeps equal stems
  ASSERT_EQ(c.near[0].size(), 8u);
  EXPECT_EQ(c.near[0][0], (Near{32, 1.0}));
  EXPECT_EQ(c.near[0][7].b, 39u);
}

TEST(Stage, VerificationStopsBelowTheMargin) {
  Fan fan(12, 8);
  Verifier v;
  const Candidates c = find_candidates(fan.a, fan.b, {}, v.callback(), {});
  EXPECT_EQ(v.calls.size(), 8u);
  EXPECT_EQ(c.edges[0].size(), 8u);
  EXPECT_TRUE(c.near[0].empty());
}

TEST(Stage, Answers) {
  // A total between 0.5 and 0.6: a coincidence of 0.9 keeps the edge, 0.8 does not.
  const Summary doubled = fingerprint({{100, 100}, {100, 100}});
  const double total = score(plate, doubled, 0).total;
  ASSERT_TRUE(total >= 0.5 && total < 0.6);
  struct Case {
    const char* b_name;
    Verification answer;
    bool kept;
    std::optional<double> refined;
  };
  const Case cases[] = {
      {"other.dxf", verification::Coincidence{0.9}, true, 0.9},
      {"other.dxf", verification::Coincidence{0.8}, false, {}},
      {"other.dxf", verification::Coincidence{1.7}, true, 1.0},
      {"q/plate.dxf", verification::CannotTell{}, true, {}},  // equal stems
      {"plate12.dxf", verification::CannotTell{}, false, {}},
      {"p/plate12.dxf", verification::Coincidence{0.0}, true, 0.0},  // the same name
      {"p/plate12.dxf", verification::CannotTell{}, true, {}},
  };
  for (const Case& c : cases) {
    const bool same = std::string_view(c.b_name) == "p/plate12.dxf";
    const std::vector<Subject> a{subject(same ? "p/plate12.dxf" : "p/plate.dxf", plate)};
    const std::vector<Subject> b{subject(c.b_name, doubled)};
    Verifier v;
    v.otherwise = c.answer;
    const Candidates found = find_candidates(a, b, {}, v.callback(), {});
    ASSERT_EQ(found.edges[0].size(), c.kept ? 1u : 0u) << c.b_name;
    if (c.kept) {
      EXPECT_EQ(found.edges[0][0].refined, c.refined) << c.b_name;
    }
  }
}

TEST(Stage, KeyMatchSkipsVerificationAndPrunes) {
  const std::vector<Subject> b{
      subject("b/keyed.dxf", plate, "P1"),
      subject("b/similar.dxf", plate),
      subject("a/part.dxf", fingerprint({{7, 3}})),
  };
  // A1 keeps its edge to B0 through verification (equal stems) and loses it in pruning, since
  // B0 is key-matched; A2, named like B0, keeps it.
  const std::vector<Subject> a{
      subject("a/part.dxf", plate, "P1"),
      subject("x/keyed.dxf", plate),
      subject("b/keyed.dxf"),
  };
  Verifier v;
  const Candidates c = find_candidates(a, b, {}, v.callback(), {});
  for (const auto& call : v.calls) EXPECT_NE(call.first, 0u);
  ASSERT_EQ(c.edges[0].size(), 2u);
  EXPECT_TRUE(c.edges[0][0].key_match);
  EXPECT_EQ(c.edges[0][1].b, 2u);  // the same name, not verified
  EXPECT_TRUE(c.edges[1].empty());
  ASSERT_EQ(c.edges[2].size(), 1u);
  EXPECT_EQ(c.edges[2][0].b, 0u);
}

TEST(Stage, DecisionsThatCannotApplyChangeNothing) {
  const std::vector<Subject> a{subject("x.dxf"), subject("y.dxf")};
  const std::vector<Subject> b{subject("x.dxf"), subject("y.dxf")};
  const std::vector<Decision> decisions{
      {0, 1}, {0, 0}, {1, 5}, {7, std::nullopt}, {std::nullopt, 1}, {std::nullopt, 0}, {}};
  Verifier v;
  const Candidates c = find_candidates(a, b, decisions, v.callback(), {});
  ASSERT_EQ(c.manual_pairings.size(), 1u);
  EXPECT_EQ(c.manual_pairings[0].a, 0u);
  EXPECT_EQ(c.manual_pairings[0].b, 1u);
  EXPECT_EQ(c.manual_pairings[0].basis, Basis::Manual);
  ASSERT_EQ(c.manual_lone_b.size(), 1u);
  EXPECT_EQ(c.manual_lone_b[0].index, 0u);
  EXPECT_TRUE(c.manual_lone_a.empty());
  EXPECT_EQ(c.free_a, (std::vector<char>{0, 1}));
  EXPECT_EQ(c.free_b, (std::vector<char>{0, 0}));
  EXPECT_TRUE(c.edges[1].empty());  // no free B item left
}

}  // namespace
}  // namespace kavrin_pairing
