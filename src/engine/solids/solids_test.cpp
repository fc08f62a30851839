/*
 * Drives the model step and its pairing with small in-memory packages and a scripted kernel, so no
 * real solid modeller is needed. A Delivery holds two packages and the run flags, context() lists
 * their files as models, and run() or pairing() is then checked for order, basis, status and
 * codes. The kernel's call counts show that documents are closed, marks released and needless work
 * avoided. A context points into its Delivery, which must outlive it.
 */
#include "kavrin_engine/solids/solids.hpp"

#include <gtest/gtest.h>

#include "scripted_kernel.hpp"

namespace kavrin_engine::solids {
namespace {

using kavrin_model::contract::Status;
using kavrin_solid::testing::ScriptedKernel;
using V = std::vector<std::string>;

// Text added after the end line makes files differ in bytes while the scripted kernel still gives
// one body.
const std::string FRAMED = "ISO-10303-21;\n#12=(LENGTH_UNIT()SI_UNIT(.MILLI.,.METRE.));\nEND-ISO-10303-21;";

// Every framed file reads as one closed body.
ScriptedKernel one_body() {
  ScriptedKernel k;
  k.add_body(10);
  k.labels[1] = {"Plate", false, std::nullopt, 10, {}, {}};
  k.root_labels = {1};
  return k;
}

struct Delivery {
  package::Package a, b;
  RunSpec spec;
  bool single = false;
  bool complete = true;

  void put(bool side_a, const std::string& name, std::string bytes) {
    (side_a ? a : b).add(name, std::move(bytes), package::Limits{});
  }
  Context context() const {
    Context c;
    // Both model lists take every file of their package, without the suffix test of is_model.
    for (const auto& [names, package] : {std::pair{&c.models_a, &a}, std::pair{&c.models_b, &b}})
      for (const auto& [name, bytes] : package->files()) names->push_back(name);
    c.spec = &spec;
    c.package_a = &a;
    c.package_b = &b;
    c.single_side = single;
    c.inventory_complete = complete;
    return c;
  }
};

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
std::string names(const Match& m) { return m.before.value_or("-") + " " + m.after.value_or("-"); }

// Even with nothing to read, the outer mark of the step is taken and released once; the loops over
// files and pairs add none.
TEST(ModelStep, NoModelsStillMarkAndRelease) {
  Delivery d;
  ScriptedKernel k = one_body();
  const auto r = run(d.context(), &k);
  EXPECT_TRUE(r.matches.empty());
  EXPECT_EQ(k.calls["mark"], 1u);
  EXPECT_EQ(k.calls["release_since"], 1u);
}

TEST(ModelStep, NamesBytesAndStemsWithoutKernel) {
  Delivery d;
  d.put(true, "a.step", FRAMED + " ");
  d.put(false, "A.STEP", FRAMED + "  ");
  d.put(true, "same.step", FRAMED);
  d.put(false, "same.step", FRAMED);
  d.put(true, "part.step", FRAMED + "1");
  d.put(false, "part.stp", FRAMED + "2");
  d.put(false, "sub/part.step", FRAMED + "3");
  Context c = d.context();
  c.models_b.push_back("zz.step");  // named, but not in the package
  const auto r = run(c, nullptr);
  V shown;
  for (const Match& m : r.matches) shown.push_back(names(m));
  // Order is by the name on side B, or on side A where B has none, which puts part.step between
  // A.STEP and part.stp.
  EXPECT_EQ(shown, (V{"a.step A.STEP", "part.step -", "- part.stp", "same.step same.step",
                      "- sub/part.step", "- zz.step"}));
  EXPECT_EQ(r.matches[0].match_basis, MatchBasis::Name);
  EXPECT_EQ(r.matches[3].match_basis, MatchBasis::Bytes);
  EXPECT_EQ(r.matches[1].match_basis, MatchBasis::None);
  for (const Match& m : r.matches) EXPECT_EQ(m.status, Status::Review) << names(m);
  EXPECT_EQ(codes(r.matches[0]), (V{"file.model_unchecked", "file.model_unchecked"}));
  // A file absent from the package is reported as missing, not unchecked, even without a kernel.
  // That is also why it counts as unreadable while the others do not.
  EXPECT_EQ(codes(r.matches[5]), (V{"file.missing"}));
  EXPECT_TRUE(r.unreadable_a.empty());
  EXPECT_EQ(r.unreadable_b, V{"zz.step"});
}

TEST(ModelStep, FilesThatDoNotRead) {
  Delivery d;
  d.put(true, "bad.step", "not a model");
  d.put(false, "bad.step", "no model either");
  d.put(false, "cut.step", "ISO-10303-21;\nDATA;");
  ScriptedKernel k = one_body();
  const auto r = run(d.context(), &k);
  ASSERT_EQ(r.matches.size(), 2u);
  EXPECT_EQ(codes(r.matches[0]), (V{"file.model_unreadable", "file.model_unreadable"}));
  EXPECT_EQ(r.matches[0].match_basis, MatchBasis::Name);
  EXPECT_EQ(r.matches[0].status, Status::Review);
  // The opening line is there but the end line is not, which separates truncated from unreadable.
  EXPECT_EQ(codes(r.matches[1]), (V{"file.model_truncated"}));
  EXPECT_EQ(r.unreadable_a, V{"bad.step"});
  EXPECT_EQ(r.unreadable_b, (V{"bad.step", "cut.step"}));
  EXPECT_EQ(k.calls["open"], 0u);  // neither is framed
}

TEST(ModelStep, ReadModels) {
  {
    // Identical bytes under one name: the same, without booleans.
    Delivery d;
    d.put(true, "p.step", FRAMED);
    d.put(false, "p.step", FRAMED);
    ScriptedKernel k = one_body();
    const auto r = run(d.context(), &k);
    ASSERT_EQ(r.matches.size(), 1u);
    EXPECT_EQ(r.matches[0].match_basis, MatchBasis::Bytes);
    EXPECT_EQ(evidence(r.matches[0]), V{"evidence.bytes_identical"});
    EXPECT_EQ(r.matches[0].status, Status::Same);
    EXPECT_EQ(k.calls["cut"], 0u);
    // One close per side: files paired by name are read once, inside their pair.
    EXPECT_EQ(k.calls["close"], 2u);
    EXPECT_TRUE(k.open_documents.empty());
  }
  {
    // A comparison that fails: unclear, with the B file named.
    Delivery d;
    d.put(true, "p.step", FRAMED);
    d.put(false, "p.step", FRAMED + " ");
    ScriptedKernel k = one_body();
    // The extra space makes the bytes differ, so the pair is not taken as identical and the
    // comparison runs into the scripted failure.
    k.failures["moved"] = "no shape 10";
    const auto r = run(d.context(), &k);
    ASSERT_EQ(r.matches.size(), 1u);
    EXPECT_EQ(codes(r.matches[0]), V{"quality.difference_unclear"});
    EXPECT_EQ(r.matches[0].status, Status::Review);
  }
  for (const bool complete : {true, false}) {
    // A model on one side only.
    Delivery d;
    d.complete = complete;
    d.put(false, "new.step", FRAMED);
    ScriptedKernel k = one_body();
    const auto r = run(d.context(), &k);
    ASSERT_EQ(r.matches.size(), 1u);
    // With an incomplete inventory the A file may just be absent from the delivery, so Added
    // cannot be claimed.
    EXPECT_EQ(r.matches[0].status, complete ? Status::Added : Status::Review);
    EXPECT_EQ(codes(r.matches[0]), complete ? V{} : V{"match.inventory_incomplete"});
  }
  {
    // A single-side run: same, unless a finding says otherwise.
    Delivery d;
    d.single = true;
    d.put(false, "one.step", FRAMED);
    d.put(false, "two.step", "ISO-10303-21;\nEND-ISO-10303-21;");  // framed, but no units
    ScriptedKernel k = one_body();
    const auto r = run(d.context(), &k);
    ASSERT_EQ(r.matches.size(), 2u);
    EXPECT_EQ(r.matches[0].status, Status::Same);
    EXPECT_EQ(r.matches[0].match_basis, MatchBasis::None);
    EXPECT_EQ(codes(r.matches[1]), V{"quality.units_unknown"});
    EXPECT_EQ(r.matches[1].status, Status::Review);
  }
}

// All occurrences share part 0, so a count of two would double the area and volume totals.
kavrin_solid::read::Model summary(double area, double volume, std::size_t occurrences = 1) {
  kavrin_solid::read::Model m;
  kavrin_solid::read::Part part;
  part.facts.area = area;
  part.facts.volume = volume;
  m.parts.push_back(part);
  for (std::size_t k = 0; k < occurrences; ++k) m.occurrences.push_back({{"P"}, 0, {}});
  return m;
}

TEST(ModelPairing, ByLikenessOfTheModels) {
  Delivery d;
  // The bytes of a file are its own name, so names, bytes and stems all differ and likeness
  // decides.
  for (const char* name : {"a1.step", "a2.step", "a3.step"}) d.put(true, name, name);
  for (const char* name : {"b1.step", "b2.step", "b3.step"}) d.put(false, name, name);
  // a1 and b2 alike; a2 against b1 differs by exactly 0.5 in area; a3 like b2 and b3 alike.
  const std::vector<Read> a = {{summary(100, 1000)}, {summary(100, 7)}, {summary(100, 1000)}};
  const std::vector<Read> b = {{summary(50, 7)}, {summary(100, 1000)}, {summary(100, 1000)}};
  const auto found = pairing(d.context(), a, b);
  // Both a1 and a3 score 0 against b2 and b3. The tie goes by index: a1 takes b2, which leaves b3
  // for a3. a2 and b1 score 0 + 50/100 + 0 = 0.5, not below the limit, so both stay alone.
  EXPECT_EQ(found, (std::vector<Found>{{0, 1, MatchBasis::Geometry},
                                       {2, 2, MatchBasis::Geometry},
                                       {1, std::nullopt, MatchBasis::None},
                                       {std::nullopt, 0, MatchBasis::None}}));
}

TEST(ModelPairing, ManualMatchesFirst) {
  Delivery d;
  d.put(true, "x.step", "1");
  d.put(false, "x.step", "1");
  d.put(false, "y.step", "2");
  kavrin_model::contract::ManualMatch manual;
  manual.a = "x.step";
  manual.b = "y.step";
  d.spec.manual_matches.push_back(manual);
  const std::vector<Read> none_a(1), none_b(2);
  const auto found = pairing(d.context(), none_a, none_b);
  // x.step is on both sides with equal bytes, yet the manual match takes A's file first, so B's
  // x.step, index 0, is left over.
  EXPECT_EQ(found, (std::vector<Found>{{0, 1, MatchBasis::Manual}, {std::nullopt, 0, MatchBasis::None}}));
}

}  // namespace
}  // namespace kavrin_engine::solids
