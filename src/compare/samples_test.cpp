// Drawings saved by a real CAD program in every release, as text and as binary DXF: one drawing
// throughout, so every file must match itself and its twins geometrically.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.hpp"

namespace kavrin_compare {
namespace {

using namespace test;

const std::filesystem::path folder = KAVRIN_CAD_SAMPLES;

std::optional<std::string> contents(const std::string& name) {
  std::ifstream in(folder / ("sample_" + name + ".dxf"), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The sample measured with every layer it uses as a cut layer; the oldest release states no unit
// and is taken in inches like the others. What would send the pair to a person (entities the
// reader does not interpret, open paths) is set aside so that the geometry and texts decide.
std::optional<Measured> sample(const std::string& name) {
  const auto text = contents(name);
  if (!text) return std::nullopt;
  Measured m = measure(*text);
  auto profile = kavrin_inspect::Profile::cut_etch();
  for (const auto& e : m.drawing.entities) profile.layers[e.layer] = kavrin_inspect::Process::Cut;
  if (std::holds_alternative<kavrin_geom::units::Unstated>(m.drawing.units)) profile.unit = kavrin_geom::DrawingUnit::Inch;
  m.analysis = kavrin_inspect::analyze(m.drawing, profile);
  m.drawing.uninterpreted.clear();
  m.analysis.issues.clear();
  return m;
}

TEST(CadSamples, AsDeliveredTheyGoToReview) {
  const auto text = contents("AC1018_ascii");
  if (!text) GTEST_SKIP() << "no sample drawings at " << folder;
  const Measured m = measure(*text);
  const auto c = compare(m, m);
  EXPECT_EQ(c.verdict, verdicts::review);
  using R = ReviewReason;
  EXPECT_EQ(c.reasons, (std::vector<R>{R::IssuesInA, R::IssuesInB, R::UninterpretedInA, R::UninterpretedInB}));
}

TEST(CadSamples, EachMatchesItself) {
  for (const char* release : {"AC1009", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"})
    for (const char* form : {"_ascii", "_binary"}) {
      const std::string name = std::string(release) + form;
      const auto m = sample(name);
      if (!m) GTEST_SKIP() << "no sample drawings at " << folder;
      ASSERT_FALSE(m->analysis.contours.empty()) << name;
      const auto c = compare(*m, *m);
      EXPECT_EQ(c.verdict, verdicts::same) << name;
      EXPECT_TRUE(c.transform_verified) << name;
    }
}

TEST(CadSamples, TwinsAgreeInGeometry) {
  struct Twin {
    const char* a;
    const char* b;
    std::uint8_t verdict;
    std::size_t texts;
    const char* why;
  };
  // Every twin lays onto the other by the identity with every contour matched primitive by
  // primitive; what differs is text.
  const Twin twins[] = {
      {"AC1009_ascii", "AC1009_binary", verdicts::same, 0, "the same entities"},
      {"AC1015_ascii", "AC1015_binary", verdicts::same, 0, "the same entities"},
      {"AC1018_ascii", "AC1018_binary", verdicts::modified, 4, "line breaks of MTEXT read as ^J from text"},
      {"AC1021_ascii", "AC1021_binary", verdicts::modified, 4, "line breaks of MTEXT read as ^J from text"},
      {"AC1024_ascii", "AC1024_binary", verdicts::modified, 4, "line breaks of MTEXT read as ^J from text"},
      {"AC1027_ascii", "AC1027_binary", verdicts::modified, 4, "line breaks of MTEXT read as ^J from text"},
      {"AC1032_ascii", "AC1032_binary", verdicts::modified, 4, "line breaks of MTEXT read as ^J from text"},
      {"AC1015_binary", "AC1018_binary", verdicts::same, 0, "the same entities"},
      {"AC1018_binary", "AC1021_binary", verdicts::same, 0, "the same entities"},
      {"AC1021_binary", "AC1024_binary", verdicts::modified, 2, "two texts moved from layer '0 @ 1' to '0'"},
      {"AC1024_binary", "AC1027_binary", verdicts::same, 0, "the same entities"},
      {"AC1027_binary", "AC1032_binary", verdicts::modified, 2, "a multi-line attribute read empty"},
  };
  for (const Twin& t : twins) {
    const auto a = sample(t.a);
    const auto b = sample(t.b);
    if (!a || !b) GTEST_SKIP() << "no sample drawings at " << folder;
    const auto c = compare(*a, *b);
    EXPECT_EQ(c.verdict, t.verdict) << t.a << " / " << t.b << ": " << t.why;
    EXPECT_EQ(c.texts.size(), t.texts) << t.a << " / " << t.b;
    EXPECT_TRUE(c.differences.empty()) << t.a << " / " << t.b;
    EXPECT_EQ(c.placement, Rigid::identity()) << t.a << " / " << t.b;
    EXPECT_TRUE(c.transform_verified) << t.a << " / " << t.b;
  }
}

}  // namespace
}  // namespace kavrin_compare
