// Drawings saved by a real CAD program in every release, as text and as binary DXF: one drawing
// throughout. Every file matches itself and its binary or text twin; one release matches the next
// unless the files themselves hold the drawing otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;
using R = ReviewReason;

const std::filesystem::path folder = KAVRIN_CAD_SAMPLES;

std::optional<std::string> contents(const std::string& name) {
  std::ifstream in(folder / ("sample_" + name + ".dxf"), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The sample measured with every layer it uses as a cut layer; the oldest release states no unit
// and is taken in inches like the others. Read once.
const Measured* sample(const std::string& name) {
  static std::map<std::string, Measured> read;
  if (const auto found = read.find(name); found != read.end()) return &found->second;
  const auto text = contents(name);
  if (!text) return nullptr;
  Measured m = measure(*text);
  auto profile = kavrin_inspect::Profile::cut_etch();
  for (const auto& e : m.drawing.entities) profile.layers[std::string(m.drawing.layer(e))] = kavrin_inspect::Process::Cut;
  if (std::holds_alternative<kavrin_geom::units::Unstated>(m.drawing.units))
    profile.unit = kavrin_geom::DrawingUnit::Inch;
  m.analysis = kavrin_inspect::analyze(m.drawing, profile);
  return &read.emplace(name, std::move(m)).first->second;
}

// Every sample sends itself to a person, whatever it is compared with: it holds entities the
// reader does not interpret (3DSOLID, MLINE, MULTILEADER, ...) and, with every layer cut, open
// paths. Those reasons come from each drawing alone; set aside, the geometry and texts decide. The
// check here is that they are all that is set aside: the rest of the comparison stays as it was.
Comparison with_own_reasons_aside(const Measured& a, const Measured& b) {
  const auto aside = [](Measured m) {
    m.drawing.uninterpreted.clear();
    m.analysis.issues.clear();
    return m;
  };
  const Comparison delivered = compare(a, b);
  const Comparison decided = compare(aside(a), aside(b));
  EXPECT_EQ(delivered.reasons, (std::vector<R>{R::IssuesInA, R::IssuesInB, R::UninterpretedInA, R::UninterpretedInB}));
  EXPECT_EQ(delivered.verdict, verdicts::review);
  EXPECT_TRUE(decided.reasons.empty());
  Comparison rest = delivered;
  rest.reasons = decided.reasons;
  rest.verdict = decided.verdict;
  EXPECT_EQ(rest, decided);
  return decided;
}

void expect_same(const Comparison& c, const std::string& what) {
  EXPECT_EQ(c.verdict, verdicts::same) << what;
  EXPECT_TRUE(c.differences.empty()) << what;
  EXPECT_TRUE(c.texts.empty()) << what;
  EXPECT_EQ(c.placement, Rigid::identity()) << what;
  EXPECT_TRUE(c.transform_verified) << what;
}

TEST(CadSamples, AsDeliveredTheyGoToReview) {
  const auto text = contents("AC1018_ascii");
  if (!text) GTEST_SKIP() << "no sample drawings at " << folder;
  const Measured m = measure(*text);
  const auto c = compare(m, m);
  EXPECT_EQ(c.verdict, verdicts::review);
  EXPECT_EQ(c.reasons, (std::vector<R>{R::IssuesInA, R::IssuesInB, R::UninterpretedInA, R::UninterpretedInB}));
}

TEST(CadSamples, EachMatchesItself) {
  for (const char* release : {"AC1009", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"})
    for (const char* form : {"_ascii", "_binary"}) {
      const std::string name = std::string(release) + form;
      const Measured* m = sample(name);
      if (!m) GTEST_SKIP() << "no sample drawings at " << folder;
      ASSERT_FALSE(m->analysis.contours.empty()) << name;
      expect_same(with_own_reasons_aside(*m, *m), name);
    }
}

TEST(CadSamples, TwinsAreTheSame) {
  struct Twin {
    const char* a;
    const char* b;
    const char* why;
  };
  const Twin twins[] = {
      // One release written as text and as binary: the text file writes control characters in
      // caret notation (a line break of MTEXT as ^J), the binary file holds them as they are.
      {"AC1009_ascii", "AC1009_binary", "same entities; only texts and 3-D polylines stand rounded in text"},
      {"AC1015_ascii", "AC1015_binary", "same entities"},
      {"AC1018_ascii", "AC1018_binary", "same entities, MTEXT line breaks as ^J in the text file"},
      {"AC1021_ascii", "AC1021_binary", "same entities, MTEXT line breaks as ^J in the text file"},
      {"AC1024_ascii", "AC1024_binary", "same entities, MTEXT line breaks as ^J in the text file"},
      {"AC1027_ascii", "AC1027_binary", "same entities, MTEXT line breaks as ^J in the text file"},
      {"AC1032_ascii", "AC1032_binary", "same entities, MTEXT line breaks as ^J in the text file"},
      // One release against the next, where the files hold the same entities.
      {"AC1015_binary", "AC1018_binary", "same entities"},
      {"AC1018_binary", "AC1021_binary", "same entities"},
      {"AC1024_binary", "AC1027_binary", "same entities"},
  };
  for (const Twin& t : twins) {
    const Measured* a = sample(t.a);
    const Measured* b = sample(t.b);
    if (!a || !b) GTEST_SKIP() << "no sample drawings at " << folder;
    expect_same(with_own_reasons_aside(*a, *b), std::string(t.a) + " / " + t.b + ": " + t.why);
  }
}

// Where one release saves the drawing otherwise than the one before, the files really differ and
// the pair is modified.
TEST(CadSamples, ReleasesThatSaveTheDrawingOtherwise) {
  const Measured* r12 = sample("AC1009_binary");
  const Measured* r2000 = sample("AC1015_binary");
  const Measured* r2007 = sample("AC1021_binary");
  const Measured* r2010 = sample("AC1024_binary");
  const Measured* r2013 = sample("AC1027_binary");
  const Measured* r2018 = sample("AC1032_binary");
  if (!r12 || !r2000 || !r2007 || !r2010 || !r2013 || !r2018) GTEST_SKIP() << "no sample drawings at " << folder;

  // R12 knows no MTEXT, ELLIPSE, SPLINE, HATCH, MLINE, tables or multileaders: the file holds
  // their exploded pieces (lines, polylines, single-line texts) in inserted blocks, and its layer
  // names are in capitals. More contours, other texts.
  const Comparison exploded = with_own_reasons_aside(*r12, *r2000);
  EXPECT_EQ(exploded.verdict, verdicts::modified);
  EXPECT_FALSE(exploded.differences.empty());
  EXPECT_FALSE(exploded.texts.empty());
  EXPECT_GT(r12->analysis.contours.size(), r2000->analysis.contours.size());

  // Up to AC1021 two annotative texts lie on the layers "0 @ 1" and "Layer_color_80 @ 1", which
  // the layer table of AC1024 no longer holds; there they lie on "0" and "Layer_color_80".
  const std::string hello = "Hello this is a single line text";
  const Comparison moved = with_own_reasons_aside(*r2007, *r2010);
  EXPECT_EQ(moved.verdict, verdicts::modified);
  EXPECT_TRUE(moved.differences.empty());
  EXPECT_EQ(moved.texts, (std::vector<TextDifference>{{25, 25, "0 @ 1", hello, hello},
                                                      {71, 71, "Layer_color_80 @ 1", hello, hello}}));
  EXPECT_EQ(r2010->drawing.layer(r2010->drawing.entities[25]), "0");
  EXPECT_EQ(r2010->drawing.layer(r2010->drawing.entities[71]), "Layer_color_80");

  // AC1032 writes a multi-line attribute with an empty value of its own and the text in the
  // embedded object after group 101; an ATTRIB's content is its first group 1, so it reads empty
  // (and stands a little elsewhere).
  const Comparison emptied = with_own_reasons_aside(*r2013, *r2018);
  EXPECT_EQ(emptied.verdict, verdicts::modified);
  EXPECT_TRUE(emptied.differences.empty());
  const std::string value = "my multi line text for the attrrib";
  EXPECT_EQ(emptied.texts, (std::vector<TextDifference>{{77, std::nullopt, "0", value, std::nullopt},
                                                        {std::nullopt, 77, "0", std::nullopt, ""}}));
}

}  // namespace
}  // namespace kavrin_compare
