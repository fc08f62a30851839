/*
 * Runs the model reader on scripted kernels and checks the model, the error or the count of kernel
 * calls that results. Most kernels start from one_body, which place and chain wrap in assemblies,
 * so the label graph is the real input and the STEP text adds only the frame and the units. Facts
 * and principal moments are tested directly, without the label walk.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kavrin_solid/math.hpp"
#include "kavrin_solid/read.hpp"
#include "scripted_kernel.hpp"

namespace kavrin_solid::read {
namespace {

using testing::ScriptedKernel;
using Kind = ReadError::Kind;
using kernel::Surface;

// The scripted kernel ignores the text it opens, so the "mm" expected below can come only from the
// reader's own look at this SI_UNIT entry.
const std::string FRAMED = "ISO-10303-21;\n#12=(LENGTH_UNIT()SI_UNIT(.MILLI.,.METRE.));\nEND-ISO-10303-21;";

// A kernel holding one body (shape 10) under the prototype label 1 named " Plate ".
ScriptedKernel one_body() {
  ScriptedKernel k;
  k.add_body(10);
  k.labels[1] = {" Plate ", false, std::nullopt, 10, {}, {}};
  k.root_labels = {1};
  return k;
}

// An assembly 2 at the root placing label 1 with each placement, instance labels from 100 on.
void place(ScriptedKernel& k, const std::vector<std::pair<std::string, Placement>>& instances) {
  k.labels[2] = {"Assembly", true, std::nullopt, std::nullopt, {}, {}};
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const auto label = static_cast<std::uint32_t>(100 + i);
    k.labels[label] = {instances[i].first, false, 1u, std::nullopt, instances[i].second, {}};
    k.labels[2].children.push_back(label);
  }
  // Label 1 leaves the root list here and is reached only through the `referred` field of the
  // instances.
  k.root_labels = {2};
}

Placement translation(double x, double y, double z) { return Placement{{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}}; }

ReadError error_of(const kavrin_model::Result<Model, ReadError>& r) {
  return r.ok() ? ReadError{Kind::Empty, "<read>"} : r.error();
}

TEST(Read, TheFrameIsTestedBeforeTheKernel) {
  ScriptedKernel k = one_body();
  EXPECT_EQ(error_of(read("not a model", k)).kind, Kind::NotStep);
  EXPECT_EQ(error_of(read("ISO-10303-21;\nDATA;", k)).kind, Kind::Truncated);
  EXPECT_EQ(k.total_calls(), 0u);
}

TEST(Read, OneBodyAtTheRoot) {
  ScriptedKernel k = one_body();
  const auto model = read(FRAMED, k);
  ASSERT_TRUE(model.ok());
  EXPECT_EQ(model->units, std::vector<std::string>{"mm"});
  ASSERT_EQ(model->parts.size(), 1u);
  EXPECT_EQ(model->parts[0].name, "Plate");
  ASSERT_EQ(model->occurrences.size(), 1u);
  EXPECT_EQ(model->occurrences[0].path, std::vector<std::string>{"Plate"});
  EXPECT_EQ(model->occurrences[0].placement, Placement{});
  EXPECT_TRUE(model->parts[0].facts.closed);
  EXPECT_EQ(model->document, 1u);
  EXPECT_TRUE(k.open_documents.count(1));  // the holder closes it

  ScriptedKernel no_units = one_body();
  EXPECT_TRUE(read("ISO-10303-21;\nEND-ISO-10303-21;", no_units)->units.empty());
}

TEST(Read, APartPlacedThriceIsMeasuredOnce) {
  ScriptedKernel k = one_body();
  place(k, {{"1", translation(0, 0, 0)}, {" 42 ", translation(10, 0, 0)}, {"", translation(20, 0, 0)},
            {"Bolt 1", translation(30, 0, 0)}});
  const auto model = read(FRAMED, k);
  ASSERT_TRUE(model.ok()) << model.error().text;
  EXPECT_EQ(model->parts.size(), 1u);
  // Four occurrences share the part behind label 1, so its volume is asked for once.
  EXPECT_EQ(k.calls["volume"], 1u);
  ASSERT_EQ(model->occurrences.size(), 4u);
  // An instance name that is a bare number or empty gives way to the part's name, so "1", " 42 "
  // and "" become "Plate", while "Bolt 1" stays.
  const char* names[] = {"Plate", "Plate", "Plate", "Bolt 1"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(model->occurrences[i].path, (std::vector<std::string>{"Assembly", names[i]}));
    EXPECT_EQ(model->occurrences[i].placement.m[3], 10.0 * static_cast<double>(i));
  }
}

TEST(Read, InstancePlacementsMustBeRigid) {
  const double off = 1e-7;
  const struct {
    Placement placement;
    bool rigid;
  } cases[] = {
      {Placement{{1.001, 0, 0, 0, 0, 1.001, 0, 0, 0, 0, 1.001, 0}}, false},
      {Placement{{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}, false},  // a mirror
      {Placement{{1, 0, 0, NAN, 0, 1, 0, 0, 0, 0, 1, 0}}, false},
      {Placement{{1, 0, 0, 0, 0, INFINITY, 0, 0, 0, 0, 1, 0}}, false},
      {Placement{{1 + off, off, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}, true},
  };
  for (const auto& c : cases) {
    ScriptedKernel k = one_body();
    place(k, {{"x", c.placement}});
    const auto model = read(FRAMED, k);
    EXPECT_EQ(model.ok(), c.rigid);
    if (!c.rigid) {
      EXPECT_EQ(error_of(model), (ReadError{Kind::Kernel, "an instance is placed with a scale or a shear"}));
      // A failed read gives its document and shapes back.
      EXPECT_TRUE(k.open_documents.empty());
      EXPECT_EQ(k.calls["release_since"], 1u);
    }
  }
}

TEST(Read, PlacementsComposeFromTheRoot) {
  ScriptedKernel k = one_body();
  k.labels[3] = {"Frame", true, std::nullopt, std::nullopt, {}, {4}};
  k.labels[4] = {"Pin", false, 1u, std::nullopt, Placement{{0, -1, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0}}, {}};
  k.labels[5] = {"Frame", false, 3u, std::nullopt, translation(10, 0, 0), {}};
  k.labels[6] = {"Machine", true, std::nullopt, std::nullopt, {}, {5}};
  k.root_labels = {6};
  const auto model = read(FRAMED, k);
  ASSERT_TRUE(model.ok()) << model.error().text;
  // The parent's placement is applied after the child's: the pin's origin goes to (0, 5, 0) in the
  // frame and then, 10 along x, to (10, 5, 0) in the machine. The reverse order would turn the
  // frame's offset too and give (0, 15, 0).
  EXPECT_EQ(model->occurrences[0].placement, (Placement{{0, -1, 0, 10, 1, 0, 0, 5, 0, 0, 1, 0}}));
  // An instance and the label it refers to make one step of the path, so labels 5 and 3 add
  // "Frame" once.
  EXPECT_EQ(model->occurrences[0].path, (std::vector<std::string>{"Machine", "Frame", "Pin"}));
}

// A chain of assemblies `levels` deep, the body at the bottom.
ScriptedKernel chain(std::uint32_t levels) {
  // The count includes the body's own label: chain(65) stacks assemblies 2 to 65 on label 1, which
  // puts the body 64 steps below the root.
  ScriptedKernel k = one_body();
  std::uint32_t inner = 1;
  for (std::uint32_t level = 2; level <= levels; ++level) {
    k.labels[level] = {"level", true, std::nullopt, std::nullopt, {}, {inner}};
    inner = level;
  }
  k.root_labels = {inner};
  return k;
}

TEST(Read, Limits) {
  ScriptedKernel deep = chain(65);
  EXPECT_TRUE(read(FRAMED, deep).ok());
  ScriptedKernel deeper = chain(66);
  EXPECT_EQ(error_of(read(FRAMED, deeper)).kind, Kind::TooLarge);

  ScriptedKernel many = one_body();
  place(many, std::vector<std::pair<std::string, Placement>>(MAX_OCCURRENCES, {"x", {}}));
  EXPECT_EQ(read(FRAMED, many)->occurrences.size(), MAX_OCCURRENCES);
  many.labels[7] = {"empty", true, std::nullopt, std::nullopt, {}, {}};
  // The empty assembly would add no occurrence, yet the read must fail: with the list already
  // full, one more label is too many.
  many.labels[2].children.push_back(7);
  EXPECT_EQ(error_of(read(FRAMED, many)).kind, Kind::TooLarge);

  // Shared empty sub-assemblies, ten per level: a million visits end the walk.
  ScriptedKernel fan;
  // Eight labels stand for 1 + 10 + ... + 10^7 = 11,111,111 visits. There is no body to reach the
  // occurrence limit and the depth is small, so only the visit limit can end this walk.
  for (std::uint32_t level = 1; level <= 8; ++level) {
    fan.labels[level] = {"fan", true, std::nullopt, std::nullopt, {}, {}};
    if (level > 1) fan.labels[level].children.assign(10, level - 1);
  }
  fan.root_labels = {8};
  EXPECT_EQ(error_of(read(FRAMED, fan)).kind, Kind::TooLarge);
  EXPECT_LE(fan.calls["label"], MAX_VISITS);
}

TEST(Read, NothingRecordedIsEmptyAndKernelFailuresKeepTheirText) {
  ScriptedKernel empty;
  empty.labels[1] = {"a", true, std::nullopt, std::nullopt, {}, {}};
  empty.shapes[20] = ScriptedKernel::Shape{};  // no faces
  empty.labels[2] = {"b", false, std::nullopt, 20, {}, {}};
  empty.root_labels = {1, 2};
  EXPECT_EQ(error_of(read(FRAMED, empty)).kind, Kind::Empty);
  EXPECT_TRUE(empty.open_documents.empty());

  for (const char* operation : {"open", "roots", "label", "subs", "inertia"}) {
    ScriptedKernel k = one_body();
    k.failures[operation] = std::string(operation) + ": it failed";
    EXPECT_EQ(error_of(read(FRAMED, k)), (ReadError{Kind::Kernel, std::string(operation) + ": it failed"}));
  }
}

TEST(Facts, OpenEdgesAndTheSeamAllowance) {
  // A sheet: one plane face with four edges used once, no solid.
  ScriptedKernel k;
  // The lists are solids, faces, edges and face_edges. The face's positions 0 to 3 below index
  // this edge list; they are not handles.
  k.shapes[1] = {{}, {2}, {3, 4, 5, 6}, {}};
  k.shapes[2] = ScriptedKernel::Shape{};
  k.shapes[2].face_edges = {0, 1, 2, 3};
  for (Handle e : {3u, 4u, 5u, 6u}) k.shapes[e] = ScriptedKernel::Shape{};
  k.shapes[1].bounds = {0, 0, 0, 100, 50, 0};
  auto sheet = facts(k, 1);
  ASSERT_TRUE(sheet.ok());
  EXPECT_FALSE(sheet->closed);
  EXPECT_EQ(sheet->open_edges, 4u);
  EXPECT_FALSE(sheet->volume);
  // Without a solid the centre is the middle of the bounds, (0 + 100) / 2 = 50 and (0 + 50) / 2 =
  // 25, not the shape's scripted 0.5.
  EXPECT_EQ(sheet->centre, (Vec3{50, 25, 0}));
  EXPECT_EQ(sheet->moments, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(k.calls["inertia"], 0u);

  // A full-turn cylinder face with its seam alone: no open edge; a half turn keeps its side.
  for (const double turn : {2 * M_PI, M_PI}) {
    k.shapes[2].surface = Surface{Surface::Cylinder{{0, 0, 0}, {0, 0, 1}, 1}};
    k.shapes[2].uv = {0, turn, 0, 1};
    k.shapes[2].face_edges = {0};
    k.shapes[1].edges = {3};
    // The face lists its one edge once in both cases, so only the turn decides: 2π is above 4 and
    // leaves no open edge, π is below and leaves one.
    EXPECT_EQ(facts(k, 1)->open_edges, turn > 4 ? 0u : 1u);
  }
}

TEST(Principal, JacobiRotationsAndTheOrderOfMoments) {
  const auto diagonal = math::principal({3, 0, 0, 0, 1, 0, 0, 0, 2});
  // Moments come out ascending and the axes move with them: 3, 1, 2 on x, y, z becomes 1, 2, 3 on
  // y, z, x.
  EXPECT_EQ(diagonal.moments, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(diagonal.axes[0], (Vec3{0, 1, 0}));
  EXPECT_EQ(diagonal.axes[1], (Vec3{0, 0, 1}));
  EXPECT_EQ(diagonal.axes[2], (Vec3{1, 0, 0}));
  const auto equal = math::principal({2, 0, 0, 0, 2, 0, 0, 0, 2});
  EXPECT_EQ(equal.axes[0], (Vec3{1, 0, 0}));
  EXPECT_EQ(equal.axes[2], (Vec3{0, 0, 1}));
  const auto full = math::principal({2, 1, 0, 1, 2, 0, 0, 0, 5});
  // The upper block 2, 1, 1, 2 has the eigenvalues 2 - 1 and 2 + 1. The axis for 1 is (1, -1, 0) /
  // √2 with either sign, hence the absolute value below.
  EXPECT_NEAR(full.moments[0], 1, 1e-12);
  EXPECT_NEAR(full.moments[1], 3, 1e-12);
  EXPECT_NEAR(std::abs(full.axes[0][0]), std::sqrt(0.5), 1e-12);
}

}  // namespace
}  // namespace kavrin_solid::read
