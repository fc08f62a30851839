// The drawings of real CAD programs measure without a crash, and binary twins as their ASCII ones.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "test_support.hpp"

namespace kavrin_inspect {
namespace {

// Binary mode keeps line-end bytes as they are, which a binary drawing needs. A file that cannot
// be opened gives an empty string, not an error here.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The margin is 1e-9 near zero and grows with the first argument: for a = 1000 it is about 1e-6.
// The overloads below come down to this one, coordinate by coordinate.
void expect_near(double a, double b) { EXPECT_NEAR(a, b, 1e-9 * (1 + std::fabs(a))); }
void expect_near(kavrin_geom::Point a, kavrin_geom::Point b) {
  expect_near(a.x, b.x);
  expect_near(a.y, b.y);
}
void expect_near(const Box& a, const Box& b) {
  expect_near(a.min, b.min);
  expect_near(a.max, b.max);
}

// Lists the primitive's numbers in a fixed order for its kind, so two lists can be compared place
// by place only when both primitives are of one kind. An arc gives nine: its radius, then the x
// and y of four points.
std::vector<double> numbers_of(const Prim& p) {
  std::vector<double> out;
  const auto add = [&](kavrin_geom::Point q) { out.insert(out.end(), {q.x, q.y}); };
  if (const auto* l = std::get_if<Prim::Line>(&p.variant)) add(l->a), add(l->b);
  if (const auto* a = std::get_if<Prim::Arc>(&p.variant)) out.push_back(a->r), add(a->a), add(a->mid), add(a->b), add(a->c);
  if (const auto* c = std::get_if<Prim::Circle>(&p.variant)) out.push_back(c->r), add(c->c);
  if (const auto* c = std::get_if<Prim::Curve>(&p.variant))
    for (auto q : c->points) add(q);
  return out;
}

// The twins' numbers agree to about nine digits, so their analyses agree in everything but the
// last digits of their numbers.
void expect_same_analysis(const Analysis& a, const Analysis& b) {
  EXPECT_EQ(a.unit, b.unit);
  // An ASSERT leaves only this function, so the caller's loop goes on to the next profile. Here it
  // keeps the lines below from reading totals that b does not have.
  ASSERT_EQ(a.totals.has_value(), b.totals.has_value());
  if (a.totals) {
    expect_near(a.totals->net_area_mm2, b.totals->net_area_mm2);
    expect_near(a.totals->bounding_area_mm2, b.totals->bounding_area_mm2);
    expect_near(a.totals->cut_length_mm, b.totals->cut_length_mm);
    expect_near(a.totals->raw_cut_length_mm, b.totals->raw_cut_length_mm);
    expect_near(a.totals->etch_length_mm, b.totals->etch_length_mm);
    EXPECT_EQ(a.totals->pierces, b.totals->pierces);
  }
  ASSERT_EQ(a.contours.size(), b.contours.size());
  for (std::size_t i = 0; i < a.contours.size(); ++i) {
    const Contour& x = a.contours[i];
    const Contour& y = b.contours[i];
    EXPECT_EQ(x.entities, y.entities);
    EXPECT_EQ(x.layer, y.layer);
    EXPECT_EQ(std::tie(x.depth, x.closed, x.process), std::tie(y.depth, y.closed, y.process));
    expect_near(x.area, y.area);
    expect_near(x.length, y.length);
    expect_near(x.bbox, y.bbox);
    ASSERT_EQ(x.prims.size(), y.prims.size());
    for (std::size_t k = 0; k < x.prims.size(); ++k) {
      // The kinds must match before the numbers are compared, since the order from numbers_of
      // differs by kind.
      ASSERT_EQ(x.prims[k].variant.index(), y.prims[k].variant.index());
      const auto nx = numbers_of(x.prims[k]);
      const auto ny = numbers_of(y.prims[k]);
      ASSERT_EQ(nx.size(), ny.size());
      for (std::size_t n = 0; n < nx.size(); ++n) expect_near(nx[n], ny[n]);
    }
  }
  ASSERT_EQ(a.issues.size(), b.issues.size());
  for (std::size_t i = 0; i < a.issues.size(); ++i) {
    // With equal kinds established, the std::get on b's issue below cannot throw. An open
    // contour's gap is a measured length and is compared with a margin; the other kinds must be
    // exactly equal.
    ASSERT_EQ(a.issues[i].kind.variant.index(), b.issues[i].kind.variant.index());
    if (const auto* gap = std::get_if<IssueKind::OpenContour>(&a.issues[i].kind.variant))
      expect_near(gap->gap_mm, std::get<IssueKind::OpenContour>(b.issues[i].kind.variant).gap_mm);
    else
      EXPECT_EQ(a.issues[i].kind, b.issues[i].kind);
    EXPECT_EQ(a.issues[i].entities, b.issues[i].entities);
    expect_near(a.issues[i].bbox, b.issues[i].bbox);
  }
}

// Every layer of the drawing cut.
Profile cutting_everything(const kavrin_geom::Drawing& d) {
  // Layers are taken from the drawing's own list and also from its entities, so a layer that only
  // an entity names is cut too. An ETCH layer in the drawing changes from etched to cut.
  Profile p = Profile::cut_etch();
  p.unit = kavrin_geom::DrawingUnit::Mm;
  for (const auto& layer : d.layers) p.layers[layer] = Process::Cut;
  for (const auto& e : d.entities) p.layers[std::string(d.layer(e))] = Process::Cut;
  return p;
}

TEST(Samples, AnalysedUnderBothProfiles) {
  const std::filesystem::path folder = KAVRIN_CAD_SAMPLES;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no " << folder;
  std::size_t measured = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const std::string name = file.path().filename().string();
    // The suffix is 10 characters long, so "part_ascii.dxf" leaves "part" and its twin is
    // "part_binary.dxf". Other files, the binary twins among them, are passed over.
    if (name.size() < 10 || name.substr(name.size() - 10) != "_ascii.dxf") continue;
    SCOPED_TRACE(name);
    const auto ascii = test::read_dxf(read_file(file.path()));
    std::filesystem::path twin = file.path();
    twin.replace_filename(name.substr(0, name.size() - 10) + "_binary.dxf");
    const auto binary = test::read_dxf(read_file(twin));
    // The second profile is built from the ASCII drawing but serves both twins, so a layer name
    // that differs between them shows up as a difference in the analyses.
    for (const Profile& p : {Profile::cut_etch(), cutting_everything(ascii)}) {
      const Analysis a = analyze(ascii, p);
      expect_same_analysis(a, analyze(binary, p));
      for (const Issue& i : a.issues)
        for (std::uint64_t e : i.entities) ASSERT_LT(e, ascii.entities.size());
    }
    // With each layer cut, a sample that still gives no contour was not really read or measured.
    EXPECT_FALSE(analyze(ascii, cutting_everything(ascii)).contours.empty());
    ++measured;
  }
  // A folder without a matching file would otherwise pass with nothing compared.
  EXPECT_GT(measured, 0u);
}

}  // namespace
}  // namespace kavrin_inspect
