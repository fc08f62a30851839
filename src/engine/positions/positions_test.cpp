/*
 * Builds packages of drawings in memory, runs them through positions and the steps behind it, and
 * compares the outcome mostly as short text lines. The first tests load both sides through
 * TwoSides and check pairs, swapped keys and findings; two others call verify_pair and
 * position_findings directly. The later tests use drawings of many holes and runners that reverse
 * or count their jobs, to show that answers worked out ahead equal those computed alone and that
 * what is kept between steps is bounded and dropped by rule.
 */
#include "kavrin_engine/positions/positions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>
#include <variant>

#include "dxf_plate.hpp"
#include "kept_analyses.hpp"
#include "steps.hpp"
#include "kavrin_engine/drawing_changes/comparisons.hpp"
#include "kavrin_engine/drawing_changes/drawing_changes.hpp"
#include "kavrin_engine/spec/default_spec.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_model/json/codec.hpp"

namespace kavrin_engine {
namespace {

using kavrin_inspect::testing::plate;
using kavrin_model::contract::ManualMatch;
using Files = std::vector<std::pair<std::string, std::string>>;

// Both sides of a run, loaded, and their positions.
class TwoSides {
 public:
  // The order matters: the default spec is made from the filled packages, the manual matches go in
  // before the sides are built and loaded, and positions runs last, on the loaded sides.
  TwoSides(const Files& a, const Files& b, std::vector<ManualMatch> manual = {}) {
    for (const auto& [name, bytes] : a) EXPECT_TRUE(package_a_.add(name, bytes, {}));
    for (const auto& [name, bytes] : b) EXPECT_TRUE(package_b_.add(name, bytes, {}));
    spec_ = default_spec(&package_a_, package_b_);
    spec_.manual_matches = std::move(manual);
    a_.emplace(Side::A, package_a_, spec_);
    b_.emplace(Side::B, package_b_, spec_);
    a_->load(spec_, nullptr);
    b_->load(spec_, nullptr);
    result_ = positions(&*a_, *b_, spec_);
  }
  // Positions refer to their rows by pointer, so a copied result_ would still point at the rows
  // the original loaded.
  TwoSides(const TwoSides&) = delete;

  const Positions& result() const { return result_; }
  std::vector<std::string> described() const;
  // The codes of each position's findings, evidence first.
  std::vector<std::vector<std::string>> findings() const {
    std::vector<std::vector<std::string>> out;
    for (const Position& p : result_.list) {
      const PositionFindings f = position_findings(p, result_.swapped, &*a_, *b_);
      std::vector<std::string>& codes = out.emplace_back(f.evidence.begin(), f.evidence.end());
      // The whole JSON text, so that severity, parameters and source refs are compared along with
      // the code.
      for (const Diagnostic& d : f.quality) codes.push_back(kavrin_model::json::to_text(d));
    }
    return out;
  }

 private:
  package::Package package_a_, package_b_;
  RunSpec spec_;
  // Declared after the packages and the spec they are built from, so that the sides are destroyed
  // before them.
  std::optional<SideData> a_, b_;
  Positions result_;
};

// Gives "-" for an absent side, "row 3" for a row without a file, "x.dxf row 5" for a file with
// its row and "x.dxf" for a file alone. A RowOnly side must have its row set, as it is
// dereferenced unchecked.
std::string held(const Position::Held& h) {
  using State = Position::Held::State;
  if (h.state == State::Absent) return "-";
  if (h.state == State::RowOnly) return "row " + std::to_string(h.row->number);
  return h.file + (h.row ? " row " + std::to_string(h.row->number) : "");
}

// "key: A side / B side basis ~alternatives flags"
std::string describe(const Position& p) {
  std::string s = p.key ? *p.key + ": " : "";
  s += held(p.a) + " / " + held(p.b);
  // Basis and alternatives are written only if the optional is set, even to an empty list. That
  // tells the pairing's positions, which show at least "none", from those of the bills of
  // materials, which show no basis.
  if (p.alternatives) {
    // Indexed by the enumerator's value, so the names must stand in the order of MatchBasis.
    s += " " + std::string(json_names(p.basis)[static_cast<std::size_t>(p.basis)]);
    for (const Alternative& alt : *p.alternatives) {
      s += std::string(" ~") + (alt.side == Side::A ? "a:" : "b:") + alt.file;
    }
    if (p.ambiguous) s += " ambiguous";
  }
  if (p.unlisted_a) s += " unlisted_a";
  if (p.unlisted_b) s += " unlisted_b";
  if (p.duplicate_key) s += " duplicate";
  return s;
}

std::vector<std::string> TwoSides::described() const {
  std::vector<std::string> out;
  for (const Position& p : result_.list) out.push_back(describe(p));
  return out;
}

// Distinct parts: plates of different size.
std::string part(double w) { return plate(w, 40).hole(10, 10, 5).dxf(); }

// Rows count from the header as row 1: in A's list P2 is row 2, P10 row 3, P1 row 4, and the two
// rows with key 10 are 5 and 6. The first of the two gives the position, the second just marks it
// duplicate. P2 stays a pair by its key although the drawings differ in width, 150 against 151.
TEST(Positions, FromBothBillsOfMaterials) {
  const TwoSides run({{"list.csv", "Pos;Datei\nP2;p2.dxf\nP10;\nP1;p1.dxf\n10;x.dxf\n10;y.dxf\n"},
                 {"p1.dxf", part(100)}, {"p2.dxf", part(150)}, {"x.dxf", part(200)},
                 {"y.dxf", part(250)}, {"extra.dxf", part(300)}},
                {{"list.csv", "Pos;Datei\nP1;p1.dxf\nP2;p2.dxf\n10;\n"},
                 {"p1.dxf", part(100)}, {"p2.dxf", part(151)}, {"x.dxf", part(200)}});
  // Keys are ordered by the numbers in them, P2 before P10, not letter by letter. Drawings left
  // over by the keys follow. B's x.dxf stays alone although A has the same content, because A's
  // x.dxf already belongs to key 10.
  EXPECT_EQ(run.described(), (std::vector<std::string>{
                                 "10: x.dxf row 5 / row 4 duplicate",
                                 "P1: p1.dxf row 4 / p1.dxf row 2",
                                 "P2: p2.dxf row 2 / p2.dxf row 3",
                                 "P10: row 3 / -",
                                 // y.dxf is named by the duplicate row, so it is not paired
                                 "extra.dxf / - none unlisted_a",
                                 "- / x.dxf none unlisted_b",
                             }));
  const auto findings = run.findings();
  ASSERT_EQ(findings.size(), 6u);
  EXPECT_EQ(findings[0], (std::vector<std::string>{
                             "evidence.bom_key",
                             R"({"code":"bom.duplicate_key","severity":"review","params":{"key":"10"},"source_refs":[]})"}));
  EXPECT_EQ(findings[1], std::vector<std::string>{"evidence.bom_key"});
  // extra.dxf has no key, so the finding stands without evidence before it.
  EXPECT_EQ(findings[4], std::vector<std::string>{
                             R"({"code":"bom.unlisted_drawing","severity":"review","params":{},"source_refs":[{"type":"file","side":"a","file":"extra.dxf"}]})"});
}

// The basis in the expected text shows what decided a pair: bytes for equal contents, geometry for
// bracket.dxf, which has one hole more in B, name for the cover, which has no hole in B, and
// manual for a given pair.
TEST(Positions, PairingTheDrawings) {
  struct Case {
    std::string name;
    Files a, b;
    // A's file, then B's; nullopt in B's place leaves A's drawing without a partner.
    std::vector<ManualMatch> manual;
    std::vector<std::string> expected;
  } cases[] = {
      {"only B has a bill of materials: nothing keyed, B drawings without row unlisted",
       {{"p1.dxf", part(100)}, {"p2.dxf", part(150)}},
       {{"list.csv", "Pos;Datei\n1;p1.dxf\n"}, {"p1.dxf", part(100)}, {"p2.dxf", part(150)}},
       {},
       {"p1.dxf / p1.dxf row 2 bytes", "p2.dxf / p2.dxf bytes unlisted_b"}},
      {"item names keep the extension only where two drawings share a name",
       {{"bracket.dxf", part(100)}, {"bracket.dwg", "not a drawing"}, {"cover.DXF", part(50)}},
       {{"bracket.dxf", plate(100, 40).hole(10, 10, 5).hole(80, 20, 5).dxf()},
        {"cover.dxf", plate(50, 40).dxf()}},
       {},
       {"bracket.dwg / - none ~b:bracket.dxf", "bracket.dxf / bracket.dxf geometry", "cover.DXF / cover.dxf name"}},
      {"a manual match of a alone keeps identical contents apart",
       {{"x.dxf", part(100)}},
       {{"x.dxf", part(100)}},
       {{"x.dxf", std::nullopt}},
       {"x.dxf / - none", "- / x.dxf none"}},
      {"a manual match naming an unknown file is ignored",
       {{"x.dxf", part(100)}},
       {{"x.dxf", part(100)}},
       {{"x.dxf", "nope.dxf"}, {"nope.dxf", std::nullopt}},
       {"x.dxf / x.dxf bytes"}},
      {"a manual pair",
       {{"x.dxf", part(100)}, {"y.dxf", part(200)}},
       {{"x.dxf", part(100)}, {"y.dxf", part(200)}},
       {{"x.dxf", "y.dxf"}},
       {"x.dxf / y.dxf manual", "- / x.dxf none", "y.dxf / - none"}},
  };
  for (const Case& c : cases) {
    const TwoSides run(c.a, c.b, c.manual);
    EXPECT_EQ(run.described(), c.expected) << c.name;
    // None of these cases has a bill of materials on both sides, so no position may carry a key.
    for (const Position& p : run.result().list) EXPECT_FALSE(p.key) << c.name;
  }
}

// The widths 100 and 200 trade places between K1 and K2, so each names the other. K3 goes from 300
// to 301: its contents turn up under no other key, so it changed without being swapped.
TEST(Positions, SwappedContents) {
  const std::string list = "Pos;Datei\nK1;k1.dxf\nK2;k2.dxf\nK3;k3.dxf\n";
  const TwoSides run({{"list.csv", list}, {"k1.dxf", part(100)}, {"k2.dxf", part(200)}, {"k3.dxf", part(300)}},
                {{"list.csv", list}, {"k1.dxf", part(200)}, {"k2.dxf", part(100)}, {"k3.dxf", part(301)}});
  EXPECT_EQ(run.result().swapped, (SwappedKeys{{"K1", "K2"}, {"K2", "K1"}}));
  const auto findings = run.findings();
  ASSERT_EQ(findings.size(), 3u);
  // back() is the swap because drawings that can be read add no findings after it; findings[2]
  // shows the same, with its evidence alone.
  EXPECT_EQ(findings[0].back(), R"({"code":"match.swapped","severity":"review","params":{"key":"K2"},"source_refs":[]})");
  EXPECT_EQ(findings[1].back(), R"({"code":"match.swapped","severity":"review","params":{"key":"K1"},"source_refs":[]})");
  EXPECT_EQ(findings[2], std::vector<std::string>{"evidence.bom_key"});
}

Loaded::Read read(const std::string& dxf) {
  auto drawing = kavrin_io_dxf::read(dxf);
  EXPECT_TRUE(drawing.ok());
  Loaded::Read r;
  r.drawing = std::move(drawing).value();
  // Made from r.drawing, so the move out of the result has to come first.
  r.analysis = kavrin_inspect::analyze(r.drawing, kavrin_inspect::Profile::cut_etch());
  return r;
}

// The same plate and hole answer with alternative 0, a drawing with one hole more with 1.
// Alternative 2 stands for pairs that cannot be judged: a drawing without units on one side or on
// both, or a null reading.
TEST(Positions, VerificationOfACandidate) {
  namespace v = kavrin_pairing::verification;
  const Loaded::Read base = read(part(100));
  const Loaded::Read moved = read(plate(100, 40).hole(10, 10, 5).dxf());
  const Loaded::Read other = read(plate(100, 40).hole(10, 10, 5).hole(60, 20, 8).dxf());
  const Loaded::Read unitless = read(plate(100, 40).hole(10, 10, 5).no_units().dxf());
  ToleranceProfile tolerance;
  tolerance.compare_abs_mm = 0.001;
  tolerance.notice_abs_mm = 0.01;
  struct Case {
    const Loaded::Read* a;
    const Loaded::Read* b;
    std::size_t verdict;  // the alternative of the answer
  } cases[] = {
      {&base, &moved, 0}, {&base, &other, 1}, {&base, &unitless, 2},
      {&unitless, &unitless, 2}, {nullptr, &base, 2},
  };
  for (const Case& c : cases) {
    const kavrin_pairing::Verification answer = verify_pair(c.a, c.b, tolerance);
    EXPECT_EQ(answer.index(), c.verdict);
    // The share is checked within bounds and not as an exact number, and just for the answers that
    // carry one.
    if (const auto* share = std::get_if<v::Coincidence>(&answer)) {
      EXPECT_GT(share->share, 0.5);
      EXPECT_LT(share->share, 1.0);
    }
  }
}

// Positions filled in by hand, so that combinations of flags can be checked without drawings that
// produce them. The expected texts follow the order in which position_findings appends: evidence,
// unlisted, ambiguous, swapped, duplicate, then the drawings.
TEST(Positions, FindingsOfAPosition) {
  auto alternatives = [](std::size_t n) {
    return std::vector<Alternative>(n, Alternative{Side::B, "q.dxf", 0.5, {}});
  };
  Position ambiguous;
  ambiguous.a = {Position::Held::State::File, "p.dxf", nullptr};
  ambiguous.b = {Position::Held::State::File, "q.dxf", nullptr};
  // Three alternatives and the matched q.dxf make the 4.0 candidates expected below; the number is
  // a double, hence the decimal.
  ambiguous.alternatives = alternatives(3);
  ambiguous.ambiguous = true;
  ambiguous.basis = MatchBasis::Geometry;
  ambiguous.unlisted_b = true;
  Position keyed;
  keyed.key = "7";
  keyed.a.state = Position::Held::State::RowOnly;
  keyed.unlisted_a = true;  // no file on the side: no finding
  keyed.duplicate_key = true;
  Position unkeyed_duplicate;
  // Without a key the parameter falls back to an empty text, and the finding is still made.
  unkeyed_duplicate.duplicate_key = true;

  const std::string missing_a = R"({"code":"file.missing","severity":"error","params":{},"source_refs":[{"type":"file","side":"a","file":"p.dxf"}]})";
  const std::string missing_b = R"({"code":"file.missing","severity":"error","params":{},"source_refs":[{"type":"file","side":"b","file":"q.dxf"}]})";
  const std::pair<const Position*, std::vector<std::string>> cases[] = {
      {&ambiguous,
       {"evidence.shape_similar",
        R"({"code":"bom.unlisted_drawing","severity":"review","params":{},"source_refs":[{"type":"file","side":"b","file":"q.dxf"}]})",
        R"({"code":"match.ambiguous","severity":"review","params":{"candidates":4.0},"source_refs":[{"type":"file","side":"a","file":"p.dxf"},{"type":"file","side":"b","file":"q.dxf"}]})",
        missing_a, missing_b}},
      {&keyed,
       {"evidence.bom_key",
        R"({"code":"bom.duplicate_key","severity":"review","params":{"key":"7"},"source_refs":[]})"}},
      {&unkeyed_duplicate,
       {R"({"code":"bom.duplicate_key","severity":"review","params":{"key":""},"source_refs":[]})"}},
  };
  package::Package empty;
  // Both sides share one empty package, so a file that a position names is missing. The ambiguous
  // position names p.dxf and q.dxf and ends with two file.missing entries, A's first; the other
  // two name no file and get none.
  const RunSpec spec = default_spec(&empty, empty);
  const SideData a(Side::A, empty, spec);
  const SideData b(Side::B, empty, spec);
  for (const auto& [position, expected] : cases) {
    const PositionFindings f = position_findings(*position, {}, &a, b);
    std::vector<std::string> codes(f.evidence.begin(), f.evidence.end());
    for (const Diagnostic& d : f.quality) codes.push_back(kavrin_model::json::to_text(d));
    EXPECT_EQ(codes, expected);
    EXPECT_FALSE(f.read_a || f.read_b);
  }
}

// Grids of holes with a few moved: many contours, so the comparisons are answered before the
// pairing asks. The names tell nothing; only the verification pairs A with B.
// `reordered` writes the same holes in another order: other bytes, the same part.
std::string perforated(double moved, double other, bool reordered = false) {
  auto p = plate(200, 200);
  for (int k = 0; k < 100; ++k) {
    // Reordering swaps the roles of the two digits of k: k = 47 is column 4, row 7 in one order, k
    // = 74 in the other. The set of holes stays the same, and so does the hole that is shifted.
    const int i = reordered ? k % 10 : k / 10, j = reordered ? k / 10 : k % 10;
    // The grid runs from 10 to 190 in steps of 20. moved = 3 puts the hole at (90, 150) to x = 93,
    // other = 4 puts the one at (50, 50) to x = 54.
    p.hole(10 + 20 * i + (i == 4 && j == 7 ? moved : 0) + (i == 2 && j == 2 ? other : 0),
           10 + 20 * j, 6);
  }
  return p.dxf();
}

// A: three perforated parts; B: the same three under other names, and a fourth.
struct PerforatedParts {
  package::Package a, b;
  // The partners are one and b4, two and b3, three and b1, equal in shape but written in another
  // order, so equal bytes cannot pair them. b2 is the near miss: it differs from one.dxf by a
  // single hole 0.5 off.
  PerforatedParts() {
    for (const auto& [name, bytes] : Files{{"one.dxf", perforated(0, 0)},
                                           {"two.dxf", perforated(3, 0)},
                                           {"three.dxf", perforated(0, 4)}}) {
      EXPECT_TRUE(a.add(name, bytes, {}));
    }
    for (const auto& [name, bytes] : Files{{"b1.dxf", perforated(0, 4, true)},
                                           {"b2.dxf", perforated(0, 0.5)},
                                           {"b3.dxf", perforated(3, 0, true)},
                                           {"b4.dxf", perforated(0, 0, true)}}) {
      EXPECT_TRUE(b.add(name, bytes, {}));
    }
  }
};

TEST(Positions, AnsweredAheadWhateverTheRunnerAndWhatIsHeldWhole) {
  const PerforatedParts parts;
  const package::Package& package_a = parts.a;
  const package::Package& package_b = parts.b;
  const RunSpec spec = default_spec(&package_a, package_b);
  // One full run with its own sides and comparisons, so that nothing kept by one call can help the
  // next. held_entities sets how much stays whole after loading; with 0 the drawings are released.
  const auto pairs = [&](std::size_t held_entities, const Runner& runner) {
    SideData a(Side::A, package_a, spec), b(Side::B, package_b, spec);
    SideData* const sides[] = {&a, &b};
    SideData::load_all(sides, spec, nullptr, {}, run_in_turn, held_entities);
    Comparisons kept(spec.tolerance_profile);
    const Positions made = positions(&a, b, spec, &kept, runner);
    std::vector<std::string> out;
    for (const Position& p : made.list) {
      out.push_back(describe(p));
      if (!p.a.has_file() || !p.b.has_file()) continue;
      // What the pairing kept for the pair is what comparing it anew gives.
      const auto x = a.whole(p.a.file);
      const auto y = b.whole(p.b.file);
      EXPECT_EQ(kept.take(*x, *y),
                kavrin_compare::compare(x->drawing, x->analysis, y->drawing, y->analysis,
                                        kavrin_compare::Tolerances::of(spec.tolerance_profile)));
    }
    return out;
  };
  std::vector<std::size_t> handed;
  // Runs the last job first and notes how many jobs each call brought, so a result that depends on
  // the order of the jobs would differ from that of run_in_turn.
  const Runner backwards = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
    handed.push_back(count);
    for (std::size_t i = count; i-- > 0;) job(i);
  };
  // b4 wins over b2 for one.dxf, as its holes match exactly. The lone B drawing comes first, the
  // pairs follow by A's name.
  const std::vector<std::string> expected = {"- / b2.dxf none", "one.dxf / b4.dxf geometry",
                                             "three.dxf / b1.dxf geometry",
                                             "two.dxf / b3.dxf geometry"};
  EXPECT_EQ(pairs(kHeldEntities, run_in_turn), expected);
  EXPECT_EQ(pairs(kHeldEntities, backwards), expected);
  // Shows that the runner was really used; otherwise equal results would prove nothing about it.
  EXPECT_FALSE(handed.empty());
  handed.clear();
  EXPECT_EQ(pairs(0, backwards), expected);  // every drawing read again for its comparisons
  // With nothing held whole, the pairing hands this runner no jobs at all.
  EXPECT_TRUE(handed.empty());
}

// A plate with `rows` rows of 400 holes of radius r, placed through nested inserts: 100,000
// entities and more.
std::string holes(int rows, double r) {
  // A step of 3 leaves a gap between circles of the radii used here, at most 1.004. 400 of them
  // end at x = 5 + 1197 = 1202, within the plate's 1300.
  kavrin_inspect::testing::Block row;
  for (int i = 0; i < 400; ++i) row.insert("HOLE", {3.0 * i, 0});
  auto grid = plate(1300, 800).block("HOLE", kavrin_inspect::testing::Block().circle({0, 0}, r))
                  .block("ROW", row);
  // 256 rows end at y = 5 + 765 = 770, within 800, and make 102,400 circles; with the outline that
  // gives the 102,401 primitives counted further down.
  for (int j = 0; j < rows; ++j) grid.insert("ROW", {5, 5 + 3.0 * j});
  return grid.dxf();
}

// Pairs of large released drawings, each drawing read again while the pair before is compared,
// get the answers of each pair compared alone, whatever order the runner runs its jobs in; so do
// they when the pairing keeps the analyses of drawings it let go, which then measures each drawing
// once and only parses it when it reads it again.
TEST(Positions, AnswersOfDrawingsReadAheadAreThoseOfEachPairAlone) {
  package::Package package_a, package_b;
  // Row counts and radii differ slightly so that the pairs get different answers; only a1 and b2
  // are the same drawing.
  ASSERT_TRUE(package_a.add("a0.dxf", holes(256, 1), {}));
  ASSERT_TRUE(package_a.add("a1.dxf", holes(250, 1.004), {}));
  ASSERT_TRUE(package_b.add("b0.dxf", holes(252, 1), {}));
  ASSERT_TRUE(package_b.add("b1.dxf", holes(256, 1.002), {}));
  ASSERT_TRUE(package_b.add("b2.dxf", holes(250, 1.004), {}));
  const RunSpec spec = default_spec(&package_a, package_b);
  SideData a(Side::A, package_a, spec), b(Side::B, package_b, spec);
  SideData* const sides[] = {&a, &b};
  // A budget of 0 entities releases every drawing here, so that each comparison has to read them
  // again.
  SideData::load_all(sides, spec, nullptr, {}, run_in_turn, 0);
  std::size_t measured = 0, parsed = 0;
  const auto verified = [&](const SideData& side, std::vector<const Loaded::Read*>& reads,
                            bool keeping) {
    std::vector<std::string_view> names = side.drawings();
    for (std::string_view name : names) {
      reads.push_back(side.loaded().find(name)->second.read());
      // A drawing still held whole, or too small, would pass the test without going through the
      // path it is meant for.
      EXPECT_TRUE(reads.back()->released && reads.back()->entities() >= kLargeEntities) << name;
    }
    // reads and names are filled in the same order, so index i means the same drawing in both.
    // names is captured by copy because the returned struct is used after this call has ended.
    positions_detail::VerifiedSide out{
        reads, [&side, names](std::size_t i) { return side.read_again(names[i]); }};
    if (keeping) {
      out.again = [&, names](std::size_t i, std::optional<kavrin_inspect::Analysis> kept) {
        // An analysis handed in means the drawing is just parsed; without one it is measured as
        // well.
        ++(kept ? parsed : measured);
        // What is kept is the item's own analysis: what measuring it again gives.
        if (kept) {
          // Has to be compared before the move below hands the analysis on.
          EXPECT_TRUE(*kept == side.read_again(names[i])->analysis) << names[i];
        }
        return side.read_released(names[i], std::move(kept));
      };
    }
    return out;
  };
  // The alternative's index and, for a coincidence, its share to six decimals: enough to compare
  // two answers and to collect them in a set.
  const auto text = [](const kavrin_pairing::Verification& v) {
    const auto* c = std::get_if<kavrin_pairing::verification::Coincidence>(&v);
    return std::to_string(v.index()) + (c ? " " + std::to_string(c->share) : "");
  };
  using Asked = std::vector<positions_detail::Asked>;
  // Both A drawings against the three of B, ordered so that neighbouring pairs share no drawing:
  // no pair can go on with one from the pair before.
  const Asked six = {{0, 0}, {1, 2}, {0, 1}, {1, 0}, {0, 2}, {1, 1}};
  struct Case {
    Asked asked;
    bool keeping;
    // Both stay 0 without keeping, since again is then not set and nothing else counts. With it,
    // five measured are the five drawings once each.
    std::size_t measured, parsed;  // readings again, once the pairing keeps analyses
    std::vector<std::size_t> handed;
  } cases[] = {
      // The first pair reads both drawings side by side, each pair but the last one reads ahead;
      // of the seven readings the pairs need when analyses are kept, two only parse.
      {six, false, 0, 0, std::vector<std::size_t>(6, 2)},
      {six, true, 5, 2, std::vector<std::size_t>(6, 2)},
      // A pair that needs both drawings again gets one measured beside the pair before, the
      // other after it.
      {{{0, 0}, {1, 1}}, true, 4, 0, {2, 2}},
  };
  for (const Case& c : cases) {
    // The lambdas count into the same two variables for every case, so they start anew here.
    measured = parsed = 0;
    std::vector<const Loaded::Read*> reads_a, reads_b;
    const positions_detail::VerifiedSide side_a = verified(a, reads_a, c.keeping),
                                         side_b = verified(b, reads_b, c.keeping);
    // The pairing's calls (of two jobs) apart from those of the coincidences, which measure each
    // side's 102,401 primitives in four parts.
    std::vector<std::size_t> handed;
    std::size_t parts = 0;
    const Runner backwards = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
      if (count == 4) ++parts;
      else handed.push_back(count);
      for (std::size_t i = count; i-- > 0;) job(i);
    };
    const positions_detail::Answers answers = positions_detail::answer_ahead(
        c.asked, side_a, side_b, spec.tolerance_profile, nullptr, backwards);
    std::set<std::string> distinct;
    for (const auto& pair : c.asked) {
      const auto x = side_a.whole(pair.first);
      const auto y = side_b.whole(pair.second);
      // The reference is worked out from readings through whole, which touches neither counter, so
      // measured and parsed below are still those of answer_ahead.
      const std::string alone = text(positions_detail::answer(*x, *y, spec.tolerance_profile));
      // Fatal, because at() would throw for a pair that got no answer.
      ASSERT_TRUE(answers.contains(pair));
      EXPECT_EQ(text(answers.at(pair)), alone) << pair.first << " " << pair.second;
      distinct.insert(alone);
    }
    EXPECT_EQ(distinct.size(), c.asked.size());  // a pair answered with the wrong drawings shows
    EXPECT_EQ(handed, c.handed) << testing::PrintToString(handed);
    const auto measured_apart = std::count_if(answers.begin(), answers.end(), [](const auto& answer) {
      return std::holds_alternative<kavrin_pairing::verification::Coincidence>(answer.second);
    });
    // One call of four parts for each of the two sides of a coincidence.
    EXPECT_EQ(parts, 2 * static_cast<std::size_t>(measured_apart));
    // Without a single coincidence the check above would hold as 0 == 0.
    EXPECT_GT(measured_apart, 0);
    EXPECT_EQ(measured, c.measured);
    EXPECT_EQ(parsed, c.parsed);
  }
}

// The analyses kept stay within their budget: beyond it those with the fewest pairs left go, the
// oldest first; one that no pair is left for, or larger than the budget, is not kept.
TEST(Positions, AnalysesKeptWithinTheirEntities) {
  // Pairs per drawing: a0 and a1 have two, a2 one, b0 two and b1 three. These counts decide what
  // goes first; the 10 is the budget in entities.
  const std::vector<positions_detail::Asked> pairs = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 1}};
  positions_detail::KeptAnalyses kept(pairs, 10);
  // Lists what is held as "a0 b1 ", A's items first. It asks for three items on both sides, though
  // no pair names a third of B.
  const auto held = [&] {
    std::string out;
    for (std::size_t s = 0; s < 2; ++s) {
      for (std::size_t item = 0; item < 3; ++item) {
        if (kept.holds(s, item)) out += (s == 0 ? "a" : "b") + std::to_string(item) + " ";
      }
    }
    return out;
  };
  kept.let_go(0, 0, 4, kavrin_inspect::Analysis{});
  // 4 + 4 = 8 fits into 10, so both stay. An item let go without an analysis takes up its entities
  // all the same.
  kept.let_go(1, 0, 4, std::nullopt);
  EXPECT_EQ(held(), "a0 b0 ");
  // 8 + 4 = 12 is over 10, and dropping one item brings it back to 8. Between a0 and b0, with two
  // pairs each, age decides.
  kept.let_go(1, 1, 4, std::nullopt);  // b1 has three pairs left, a0 and b0 two: a0 goes
  EXPECT_EQ(held(), "b0 b1 ");
  // 11 cannot fit even into an empty budget, so it must not push out the others either.
  kept.let_go(0, 1, 11, std::nullopt);  // beyond the budget alone
  EXPECT_EQ(held(), "b0 b1 ");
  kept.verified({0, 0});
  kept.verified({1, 0});  // none left for b0
  EXPECT_EQ(held(), "b1 ");
  // Refused although there is room, 4 + 4 being within 10: both pairs of b0 are verified already.
  kept.let_go(1, 0, 4, std::nullopt);
  EXPECT_EQ(held(), "b1 ");
  EXPECT_FALSE(kept.take(0, 0));
  // take removes the item even if it has no analysis to give, hence holds before and after it. The
  // order of the three terms matters, and && keeps it.
  EXPECT_TRUE(kept.holds(1, 1) && !kept.take(1, 1) && !kept.holds(1, 1));  // kept without one
  // a2 still has its pair with b1, and the budget is empty again after the take above, so 6 fits.
  kept.let_go(0, 2, 6, kavrin_inspect::Analysis{});
  EXPECT_TRUE(kept.take(0, 2).has_value());
  EXPECT_EQ(held(), "");
}

// Before the matches, the comparisons kept are those of the positions' drawings held whole: what
// the pairing kept of other pairs goes, what it did not keep is made on the runner.
TEST(Positions, ComparedAheadAreThoseOfThePositionsHeldWhole) {
  const PerforatedParts parts;
  const RunSpec spec = default_spec(&parts.a, parts.b);
  // Four runs: drawings held whole or released, comparisons kept by the pairing or not.
  for (const std::size_t held_entities : {kHeldEntities, std::size_t{0}}) {
    for (const bool kept_by_pairing : {true, false}) {
      SideData a(Side::A, parts.a, spec), b(Side::B, parts.b, spec);
      SideData* const sides[] = {&a, &b};
      SideData::load_all(sides, spec, nullptr, {}, run_in_turn, held_entities);
      Comparisons kept(spec.tolerance_profile);
      // With a null pointer the pairing has nowhere to keep its comparisons, so kept is still
      // empty when compare_ahead gets it.
      const Positions made = positions(&a, b, spec, kept_by_pairing ? &kept : nullptr);
      using Names = std::set<std::pair<std::string, std::string>>;
      // Asks for every combination, three drawings by four, so that comparisons of drawings that
      // did not become a position show up too.
      const auto held_pairs = [&] {
        Names out;
        for (const auto& [x, read_x] : a.loaded()) {
          for (const auto& [y, read_y] : b.loaded()) {
            if (kept.holds(*read_x.read(), *read_y.read())) out.emplace(x, y);
          }
        }
        return out;
      };
      Names paired;
      for (const Position& p : made.list) {
        if (p.a.has_file() && p.b.has_file()) paired.emplace(p.a.file, p.b.file);
      }
      const bool whole = held_entities > 0;
      // The pairing kept more than the positions take.
      EXPECT_EQ(held_pairs().size() > paired.size(), whole && kept_by_pairing);
      std::size_t handed = 0;
      const Runner counted = [&](std::size_t count, const std::function<void(std::size_t)>& job) {
        // Adds up jobs, not calls, so the sum can be compared with the number of pairs however
        // they are split.
        handed += count;
        run_in_turn(count, job);
      };
      compare_ahead(made.list, &a, b, kept, counted);
      // Three pairs are compared if the drawings are whole and nothing was kept. Otherwise no job
      // is due: the pairing's comparisons are there already, or the drawings are released.
      EXPECT_EQ(handed, whole && !kept_by_pairing ? paired.size() : 0u);
      EXPECT_EQ(held_pairs(), whole ? paired : Names{});
      // Whether a comparison was held or not, take has to give what a fresh one gives, with
      // released drawings as well.
      for (const auto& [x, y] : paired) {
        const auto wx = a.whole(x);
        const auto wy = b.whole(y);
        EXPECT_EQ(kept.take(*wx, *wy),
                  kavrin_compare::compare(wx->drawing, wx->analysis, wy->drawing, wy->analysis,
                                          kavrin_compare::Tolerances::of(spec.tolerance_profile)));
      }
    }
  }
}

}  // namespace
}  // namespace kavrin_engine
