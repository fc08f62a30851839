// Drawings saved by real CAD programs in every release, as text and as binary DXF.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kavrin_io_dxf/read.hpp"

namespace kavrin_io_dxf {
namespace {

namespace shape = kavrin_geom::shape;

// Binary mode keeps the bytes as stored: newline translation would damage a binary DXF and shift
// its offsets. A file that cannot be opened gives an empty string, so the failure shows when that
// string is read.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A shape as its numbers and its text, for a comparison that allows for the rounding of numbers
// written as text.
struct Flat {
  std::vector<double> numbers;
  std::string text;
};

// For each kind of shape `if constexpr` keeps the branch written for it, so what a number means
// depends on its place and on the kind. Two results are comparable only when the shapes are of the
// same kind.
Flat flatten(const kavrin_geom::Shape& s) {
  Flat f;
  auto& n = f.numbers;
  const auto point = [&](kavrin_geom::Point p) { n.insert(n.end(), {p.x, p.y}); };
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, shape::Line>) point(v.a), point(v.b);
        if constexpr (std::is_same_v<T, shape::Circle>) point(v.centre), n.push_back(v.radius);
        if constexpr (std::is_same_v<T, shape::Arc>)
          point(v.centre), n.insert(n.end(), {v.radius, v.start, v.end});
        if constexpr (std::is_same_v<T, shape::Polyline>) {
          // Three numbers a vertex, then the closed flag: a closed polyline of two vertices gives
          // seven numbers, the last of them 1.
          for (const auto& x : v.vertices) n.insert(n.end(), {x.x, x.y, x.bulge});
          n.push_back(v.closed);
        }
        if constexpr (std::is_same_v<T, shape::Ellipse>)
          point(v.centre), point(v.major), point(v.minor), n.insert(n.end(), {v.start, v.end});
        if constexpr (std::is_same_v<T, shape::Spline>) {
          n.insert(n.end(), v->knots.begin(), v->knots.end());
          for (const auto& p : v->control) point(p);
          n.insert(n.end(), v->weights.begin(), v->weights.end());
          // Braces accept no narrowing from an integer or a bool to double, hence the casts.
          n.insert(n.end(), {double(v->degree), double(v->closed)});
        }
        if constexpr (std::is_same_v<T, shape::Text>)
          point(v.at), n.insert(n.end(), {v.height, v.rotation}), f.text = v.content;
        if constexpr (std::is_same_v<T, shape::Point>) point(v.at);
        // Absent text becomes "-", which keeps it apart from text that is present but empty.
        if constexpr (std::is_same_v<T, shape::Annotation>)
          f.text = v.text.value_or("-"), n.push_back(v.hatch);
      },
      s);
  return f;
}

// Handles are compared only for presence: the two files of the oldest release were saved with
// handles of their own.
void expect_same_drawing(const kavrin_geom::Drawing& a, const kavrin_geom::Drawing& b) {
  EXPECT_EQ(a.layers, b.layers);
  EXPECT_EQ(a.hidden_layers, b.hidden_layers);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.units, b.units);
  EXPECT_EQ(a.problems, b.problems);
  // Sizes are asserted because the loop indexes both lists by the first one's positions. A failure
  // leaves this function, not the calling test.
  ASSERT_EQ(a.uninterpreted.size(), b.uninterpreted.size());
  for (std::size_t i = 0; i < a.uninterpreted.size(); ++i) {
    EXPECT_EQ(a.uninterpreted[i].kind, b.uninterpreted[i].kind);
    EXPECT_EQ(a.uninterpreted[i].layer, b.uninterpreted[i].layer);
  }
  ASSERT_EQ(a.entities.size(), b.entities.size());
  for (std::size_t i = 0; i < a.entities.size(); ++i) {
    const auto& x = a.entities[i];
    const auto& y = b.entities[i];
    // Names, block paths and attributes are stored in the drawing, so each entity is looked up
    // through the drawing that holds it.
    EXPECT_EQ(a.layer(x), b.layer(y));
    EXPECT_EQ(a.block_path(x), b.block_path(y));
    EXPECT_EQ(a.handle(x).has_value(), b.handle(y).has_value());
    EXPECT_EQ(a.linetype(x), b.linetype(y));
    EXPECT_EQ(x.paper_space, y.paper_space);
    EXPECT_EQ(x.visible, y.visible);
    // Asserted before flattening, since numbers of different kinds would be compared without
    // meaning.
    ASSERT_EQ(x.kind(), y.kind()) << "entity " << i;
    const Flat fx = flatten(x.shape()), fy = flatten(y.shape());
    EXPECT_EQ(fx.text, fy.text) << "entity " << i;
    ASSERT_EQ(fx.numbers.size(), fy.numbers.size());
    // The tolerance grows with the value: 1e-9 at 0, about 1e-6 at 1000.
    for (std::size_t k = 0; k < fx.numbers.size(); ++k)
      EXPECT_NEAR(fx.numbers[k], fy.numbers[k], 1e-9 * (1 + std::fabs(fx.numbers[k])))
          << "entity " << i << " number " << k;
  }
}

TEST(DxfSamples, BinaryFilesReadLikeTheirTextTwins) {
  const std::filesystem::path folder = KAVRIN_CAD_SAMPLES;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  int pairs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The binary files are passed over here and reached through the names of their text twins.
    if (!name.starts_with("sample_") || !name.ends_with("_ascii.dxf")) continue;
    SCOPED_TRACE(name);
    const auto text = read(contents(entry.path()));
    // The suffix "_ascii.dxf" has 10 characters, so "sample_x_ascii.dxf" leads to
    // "sample_x_binary.dxf".
    const std::string twin = name.substr(0, name.size() - 10) + "_binary.dxf";
    const auto binary = read(contents(folder / twin));
    ASSERT_TRUE(text.ok()) << "line " << text.error().line;
    ASSERT_TRUE(binary.ok()) << "offset " << binary.error().line;
    EXPECT_FALSE(text->entities.empty());
    expect_same_drawing(*text, *binary);
    ++pairs;
  }
  // A folder that exists but holds no matching file fails the test, where an absent folder skips
  // it.
  EXPECT_GT(pairs, 0);
}

}  // namespace
}  // namespace kavrin_io_dxf
