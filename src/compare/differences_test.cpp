/*
 * Checks differences() by turning each result into short strings such as "CircleDiameter 1/1" and
 * comparing them with hand-written lists. The paired helper runs each comparison three times,
 * without a registrar, with one lending its matcher and with one that has already registered, and
 * expects equal results, so the tests that go through it also check the lending. Besides the fixed
 * cases, a randomised test replays the overlap pairing as a plain double loop and expects the same
 * pairs.
 */
#include "kavrin_compare/differences.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;

// "Kind a/b" with "-" for an absent index, and "minor" when it is.
std::string describe(const Difference& d) {
  // Looked up by kind.index(), so the order must be that of the alternatives of DifferenceKind.
  // The results are sorted by the same index, which is why "Local -/1" stands before
  // "CircleRemoved 1/-" in an expected list.
  static const char* const names[] = {"OutlineExtent", "Local",       "CircleDiameter", "CircleCentre",
                                      "CircleRemoved", "CircleAdded", "ProcessLayer"};
  const auto index = [](const std::optional<std::size_t>& i) { return i ? std::to_string(*i) : std::string("-"); };
  return std::string(names[d.kind.index()]) + " " + index(d.a) + "/" + index(d.b) + (d.minor ? " minor" : "");
}

// Keeps the order of the result, so a comparison checks the sorting as well as the findings.
std::vector<std::string> described(const Paired& p) {
  std::vector<std::string> out;
  for (const Difference& d : p.differences) out.push_back(describe(d));
  return out;
}

Paired paired(const std::vector<Contour>& a, const std::vector<Contour>& b, std::optional<double> scale = {}) {
  const auto lists = lists_of(b);
  // Tolerance 0.001 and notice 0.01: a change between them is listed but minor, like a centre
  // moved by 0.004, while a diameter grown by 0.5 is not minor.
  Paired plain = differences(a, b, lists, scale, 0.001, 0.01);
  // A registrar over the same lists lends its matcher, and nothing changes.
  Registrar registrar(a, lists, 0.001);
  EXPECT_EQ(differences(a, b, lists, scale, 0.001, 0.01, &registrar), plain);
  // After a plain registration it also lends the matches of its identity pass.
  if (!a.empty() && !b.empty()) registrar.best(false);
  EXPECT_EQ(differences(a, b, lists, scale, 0.001, 0.01, &registrar), plain);
  return plain;
}

const Contour plate = rectangle(0, 0, 120, 80);

// The rectangle with a notch of 10 × 5 in its top edge.
Contour notched(double w, double h) {
  // The notch stays inside the box, so the extent is still w by h and only the number of
  // primitives tells the outline step that the shape changed too. Needs w above 60 and h above 5.
  return contour({line(0, 0, w, 0), line(w, 0, w, h), line(w, h, 60, h), line(60, h, 60, h - 5),
                  line(60, h - 5, 50, h - 5), line(50, h - 5, 50, h), line(50, h, 0, h), line(0, h, 0, 0)},
                 w * h - 50);
}

// A contour number orders as an optional number does, none first, up to the largest number held.
TEST(ContourNumber, OrdersNoneFirstUpToTheLargestNumber) {
  // Listed in ascending order, so the positions i and j give the expected result of each
  // comparison.
  const ContourNumber ordered[] = {std::nullopt, 0u, 1u, 0xfffffffeu};
  for (std::size_t i = 0; i < std::size(ordered); ++i)
    for (std::size_t j = 0; j < std::size(ordered); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
      EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
    }
  EXPECT_EQ(std::optional<std::size_t>(ordered[0]), std::nullopt);
  EXPECT_EQ(std::optional<std::size_t>(ordered[3]), std::optional<std::size_t>(0xfffffffeu));
  EXPECT_FALSE(ordered[0].has_value());
  EXPECT_EQ(*ordered[2], 1u);
}

TEST(Differences, Cases) {
  struct Case {
    const char* what;
    std::vector<Contour> a, b;
    std::vector<std::string> expected;
    // Turns false once a pair is made by sampled shape instead of by primitives, as for the
    // outline of eight lines and the circle of two arcs.
    bool exact = true;
  };
  // Same geometry as the plain hole, so the primitives match and only the layer and process
  // differ.
  Contour on_etch = hole(20, 20, 10);
  on_etch.layer = "ETCH";
  on_etch.process = kavrin_inspect::Process::Etch;
  // Depth 1 keeps the slots from counting as outer contours. The lengthened one therefore reaches
  // the overlap pass and gives a Local, not an OutlineExtent.
  Contour slot = contour({line(40, 10, 60, 10), arc(60, 15, 5, 270, 450), line(60, 20, 40, 20), arc(40, 15, 5, 90, 270)},
                         0, 1);
  Contour longer = contour({line(40, 10, 65, 10), arc(65, 15, 5, 270, 450), line(65, 20, 40, 20), arc(40, 15, 5, 90, 270)},
                           0, 1);
  // In "two holes about one", both holes of A lie 1 from B's hole. Each contests the other's claim
  // at an equal distance, so no pass pairs them and all three circles end as removed or added. The
  // circle cut open cannot match by shape, since closed differs, but its arc lies on the circle,
  // so the two pair as a Local.
  const Case cases[] = {
      {"identical", {plate, hole(20, 20, 10)}, {plate, hole(20, 20, 10)}, {}},
      {"outline of eight lines", {plate}, {contour({line(0, 0, 60, 0), line(60, 0, 120, 0), line(120, 0, 120, 40),
                                                    line(120, 40, 120, 80), line(120, 80, 60, 80), line(60, 80, 0, 80),
                                                    line(0, 80, 0, 40), line(0, 40, 0, 0)}, 9600)},
       {}, false},
      {"hole enlarged", {plate, hole(20, 20, 10)}, {plate, hole(20, 20, 10.5)}, {"CircleDiameter 1/1"}},
      {"hole moved 0.004", {plate, hole(20, 20, 10)}, {plate, hole(20.004, 20, 10)}, {"CircleCentre 1/1 minor"}},
      {"two holes about one", {plate, hole(19, 20, 10), hole(21, 20, 10)}, {plate, hole(20, 20, 10)},
       {"CircleRemoved 1/-", "CircleRemoved 2/-", "CircleAdded -/1"}},
      {"hole deleted", {plate, hole(20, 20, 10), hole(50, 50, 4)}, {plate, hole(50, 50, 4)}, {"CircleRemoved 1/-"}},
      {"hole on another layer", {plate, hole(20, 20, 10)}, {plate, on_etch}, {"ProcessLayer 1/1"}},
      {"plate 2 mm wider", {plate}, {rectangle(0, 0, 122, 80)}, {"OutlineExtent 0/0"}},
      {"plate wider and notched", {plate}, {notched(122, 80)}, {"OutlineExtent 0/0", "Local 0/0"}},
      {"notch only", {plate}, {notched(120, 80)}, {"Local 0/0"}},
      {"slot added", {plate}, {plate, slot}, {"Local -/1"}},
      {"slot lengthened", {plate, slot}, {plate, longer}, {"Local 1/1"}},
      {"hole turned into a slot", {plate, hole(50, 15, 10)}, {plate, slot}, {"Local -/1", "CircleRemoved 1/-"}},
      {"circle drawn as two arcs", {plate, hole(20, 20, 10)},
       {plate, contour({arc(20, 20, 5, 0, 180), arc(20, 20, 5, 180, 360)})}, {}, false},
      {"circle cut open to an arc", {plate, hole(20, 20, 10)},
       {plate, contour({arc(20, 20, 5, 0, 270)}, 0, 0, false)}, {"Local 1/1"}},
  };
  for (const Case& c : cases) {
    const Paired p = paired(c.a, c.b);
    EXPECT_EQ(described(p), c.expected) << c.what;
    EXPECT_EQ(p.exact, c.exact) << c.what;
  }
}

TEST(Differences, ValuesOfCircleAndOutlineFindings) {
  const auto bigger = paired({plate, hole(20, 20, 10)}, {plate, hole(20, 20, 10.5)});
  ASSERT_EQ(bigger.differences.size(), 1u);
  // The kind carries diameters, 10 and 10.5, whereas CircleCentre below carries the radius, 5.
  EXPECT_EQ(bigger.differences[0].kind, DifferenceKind(kind::CircleDiameter{{20, 20}, 10, 10.5}));

  const auto moved = paired({plate, hole(20, 20, 10)}, {plate, hole(20.004, 20, 10)});
  EXPECT_EQ(moved.differences[0].kind, DifferenceKind(kind::CircleCentre{{20, 20}, {20.004, 20}, 5}));
  // Only primitive and shape matches feed the residual. The hole was paired by a circle pass, so
  // its shift of 0.004 is not in it.
  EXPECT_EQ(moved.residual, 0);

  const auto wider = paired({plate}, {rectangle(0, 0, 122, 80)});
  EXPECT_EQ(wider.differences[0].kind, DifferenceKind(kind::OutlineExtent{120, 122, Axis::X}));
}

TEST(Differences, OverlapTieGoesToTheLaterContour) {
  // A's slot-like contour overlaps both B contours by the same amount.
  const Contour mine = contour({line(0, 0, 10, 0), line(10, 0, 10, 4), line(10, 4, 0, 4)}, 0, 0, false);
  // Its box reaches x = 2 and the right one starts at x = 8, so each overlaps 0 to 10 by 2 in x
  // and 3 in y, and the smaller value, 2, ties. The loser is listed first because an absent index
  // sorts before a present one.
  const Contour left = contour({line(-5, 0, 2, 0), line(2, 0, -5, 3)}, 0, 0, false);
  const Contour right = contour({line(8, 0, 15, 0), line(15, 0, 8, 3)}, 0, 0, false);
  const auto p = paired({mine}, {left, right});
  EXPECT_EQ(described(p), (std::vector<std::string>{"Local -/0", "Local 0/1"}));
}

// Contours left to the pairing by overlap, in a field, in a long strip and with far or infinite
// ones among them: each A contour, in order, gets the free B contour whose box overlaps its own
// most, the later of equals, as a plain search over every B contour finds it.
TEST(Differences, OverlapPairsAsAPlainSearch) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  // Two lines left open: neither a circle nor an outer contour, so the circle and outline steps
  // pass it by, and its box is exactly w by h.
  const auto corner = [](double x, double y, double w, double h) {
    return contour({line(x, y, x + w, y), line(x + w, y, x + w, y + h)}, 0, 0, false);
  };
  for (const Point field : {Point{60, 60}, Point{3000, 4}}) {
    std::vector<Contour> a, b;
    for (int k = 0; k < 300; ++k) {
      const auto size = [&] { return double(1 + random() % 4); };  // ties of equal overlaps
      a.push_back(corner(std::floor(field.x * unit(random)), std::floor(field.y * unit(random)), size(), size()));
      // The extra 0.5 means no width of B equals one of A, so nothing pairs by primitives or shape
      // before the overlap pass.
      b.push_back(corner(std::floor(field.x * unit(random)), std::floor(field.y * unit(random)), size() + 0.5, size()));
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Boxes that are not finite take the other paths: this one makes its contour weigh every B
    // contour, and the one in B is weighed apart from the grid.
    a.push_back(contour({line(0, 0, inf, 1)}, 0, 0, false));
    b.push_back(contour({line(1, 1, 2, inf)}, 0, 0, false));
    b.push_back(corner(1e9, 1e9, 1, 1));

    std::vector<Box> box_a, box_b;
    for (const Contour& c : a) box_a.push_back(extent(c.prims));
    for (const Contour& c : b) box_b.push_back(extent(c.prims));
    std::vector<char> taken(b.size(), 0);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::optional<std::size_t> best;
      double most = 0;
      for (std::size_t j = 0; j < b.size(); ++j) {
        const Box &x = box_a[i], &y = box_b[j];
        const double o = std::min(std::min(x.max.x, y.max.x) - std::max(x.min.x, y.min.x),
                                  std::min(x.max.y, y.max.y) - std::max(x.min.y, y.min.y));
        // The >= lets a later j replace an equal one, and o >= 0 lets boxes that merely touch
        // pair. Taken contours are skipped, so the order of A matters.
        if (!taken[j] && o >= 0 && (!best || o >= most)) best = j, most = o;
      }
      if (best) taken[*best] = 1;
      expected.push_back(std::to_string(i) + "/" + (best ? std::to_string(*best) : "-"));
    }
    std::vector<std::string> found;
    // Leaves out B's unpaired contours, which have no a. The rest are sorted by a, the order in
    // which expected was filled.
    for (const Difference& d : paired(a, b).differences)
      if (d.a && std::holds_alternative<kind::Local>(d.kind)) found.push_back(std::to_string(*d.a) + "/" + (d.b ? std::to_string(*d.b) : "-"));
    EXPECT_EQ(found, expected) << field.x;
  }
}

TEST(Differences, ScaledHolesPairFirst) {
  // B is A scaled by 2: its holes pair with A's scaled ones and still report their changes.
  const auto p = paired({plate, hole(20, 20, 10)}, {rectangle(0, 0, 240, 160), hole(40, 40, 20)}, 2.0);
  // The scaled pass places A's hole at (40, 40) with radius 10, exactly on B's. The changes are
  // then measured unscaled: diameter 10 to 20, and a centre about 28.3 away. Without the scale
  // that distance would fail the other passes, leaving one hole removed and one added. Width and
  // height both change, hence two OutlineExtent entries.
  EXPECT_EQ(described(p), (std::vector<std::string>{"OutlineExtent 0/0", "OutlineExtent 0/0", "CircleDiameter 1/1",
                                                    "CircleCentre 1/1"}));
}

}  // namespace
}  // namespace kavrin_compare
