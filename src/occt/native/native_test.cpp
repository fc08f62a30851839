/*
 * Drives a real kernel host through the client that started() returns and compares its answers
 * with the known dimensions of the fixtures. Each test starts a host of its own, opens STEP text
 * to get a document handle, goes from its root to a label's shape and hands shape handles to the
 * queries. Answers that must succeed mostly pass through must(), which records a failure and goes
 * on with a default value; expected failures are read as text. The ASSERT lines come before the
 * code that dereferences what they check.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

#include "testing.hpp"

namespace kavrin_occt {

namespace {

using namespace kavrin_solid::kernel;
using testing::error_of;
using testing::fixture;
using testing::must;
using testing::root_shape;
using testing::started;

TEST(Native, ThePlateThroughTheHost) {
  auto k = started();
  ASSERT_TRUE(k);
  const auto document = k->open(fixture("plate.step"));
  ASSERT_TRUE(document.ok()) << document.error().text;
  const auto roots = k->roots(*document);
  ASSERT_TRUE(roots.ok() && roots->size() == 1);
  const auto info = k->label(*document, roots->front());
  ASSERT_TRUE(info.ok()) << info.error().text;
  EXPECT_EQ(info->name, "Plate");
  EXPECT_FALSE(info->referred);
  EXPECT_EQ(info->placement, Placement{});
  ASSERT_TRUE(info->shape);
  const Handle plate = *info->shape;

  // The bore has radius 4 and passes through the full thickness: 25000 - 251.33 ≈ 24748.67. The
  // tolerance below is relative, about 2.5e-5 here.
  const double expected = 100.0 * 50 * 5 - M_PI * 16 * 5;
  EXPECT_NEAR(must(k->volume(plate)), expected, expected * 1e-9);
  EXPECT_EQ(k->subs(plate, ShapeKind::Solid)->size(), 1u);
  // Doubles compared with ==, so bounds widened by even a tiny tolerance fail here.
  EXPECT_EQ(must(k->bounds(plate)), (std::array<double, 6>{0, 0, 0, 100, 50, 5}));

  const auto faces = must(k->subs(plate, ShapeKind::Face));
  const auto edges = must(k->subs(plate, ShapeKind::Edge));
  // Six box sides and the wall of the bore. As an ASSERT it also guards the faces[0] below.
  ASSERT_EQ(faces.size(), 7u);
  EXPECT_TRUE(k->subs(faces[0], ShapeKind::Solid)->empty());

  // Every edge stands once in the body's list; each edge between two faces is listed by both.
  std::vector<int> uses(edges.size(), 0);
  int cylinders = 0;
  for (Handle face : faces) {
    const auto positions = k->edges_of(plate, face);
    ASSERT_TRUE(positions.ok()) << positions.error().text;
    // The answers are positions in the body's edge list, not handles. They count in the same order
    // as edges, and at() throws on a position past the end.
    for (auto p : *positions) ++uses.at(p);
    const auto surface = must(k->surface(face));
    if (const auto* c = std::get_if<Surface::Cylinder>(&surface.kind)) {
      ++cylinders;
      EXPECT_DOUBLE_EQ(c->radius, 4);
      EXPECT_NEAR(c->location[0], 50, 1e-9);
      EXPECT_NEAR(c->location[1], 25, 1e-9);
      // The axis may point up or down, so only its size along z is checked.
      EXPECT_NEAR(std::abs(c->axis[2]), 1, 1e-12);
    }
  }
  EXPECT_EQ(cylinders, 1);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto curve = must(k->curve(edges[i]));
    // The seam of the bore belongs to its cylinder alone (twice in one face, once in the list).
    if (std::holds_alternative<EdgeCurve::Line>(curve.kind)) {
      const auto range = must(k->range(edges[i]));
      const auto a = must(k->point_at(edges[i], range[0]));
      const auto b = must(k->point_at(edges[i], range[1]));
      // The seam runs up the bore at x = 50 + 4 = 54. No straight edge of the box has both ends
      // there, as its corners lie at x = 0 or 100.
      const bool seam = std::abs(a[0] - 54) < 1e-9 && std::abs(b[0] - 54) < 1e-9;
      EXPECT_EQ(uses[i], seam ? 1 : 2) << "edge " << i;
    } else {
      // std::get throws for a curve that is neither line nor circle, which fails the test as well.
      const auto& circle = std::get<EdgeCurve::Circle>(curve.kind);
      EXPECT_DOUBLE_EQ(circle.radius, 4);
      EXPECT_NEAR(must(k->length(edges[i])), 8 * M_PI, 1e-9);
      EXPECT_EQ(uses[i], 2);
    }
  }

  EXPECT_TRUE(must(k->contains(plate, {10, 10, 2.5})));
  EXPECT_TRUE(must(k->contains(plate, {0, 10, 2.5})));  // on the boundary
  EXPECT_FALSE(must(k->contains(plate, {50, 25, 2.5})));  // in the bore
  EXPECT_TRUE(must(k->valid(plate)));
  // Top and bottom less the bore, four side walls (perimeter 300 times 5) and the bore's wall:
  // 9899.47 + 1500 + 125.66 ≈ 11525.13.
  EXPECT_NEAR(must(k->area(plate)), 2 * (100 * 50 - M_PI * 16) + 2 * 5 * 150 + 8 * M_PI * 5,
              1e-6);
  const auto inertia = must(k->inertia(plate));
  EXPECT_NEAR(inertia[1], inertia[3], 1e-6);  // symmetric
  const auto centre = must(k->centre(plate));
  EXPECT_NEAR(centre[0], 50, 1e-9);
  EXPECT_TRUE(k->close(*document).ok());
}

TEST(Native, CurveAndSurfaceKinds) {
  auto k = started();
  ASSERT_TRUE(k);
  const auto document = k->open(fixture("plate-ellipse.step"));
  ASSERT_TRUE(document.ok()) << document.error().text;
  const Handle body = root_shape(*k, *document);
  int others = 0;
  for (Handle edge : must(k->subs(body, ShapeKind::Edge))) {
    others += std::holds_alternative<EdgeCurve::Other>(k->curve(edge)->kind);
  }
  EXPECT_GE(others, 1);  // the ellipse

  const struct {
    const char* sample;
    const char* kind;
  } samples[] = {{"screw.step", "cone"}, {"linkrods.step", "other"}};
  for (const auto& s : samples) {
    const auto text = testing::occt_sample(s.sample);
    // A sample that is not installed is passed over without a failure.
    if (!text) continue;
    const auto d = k->open(*text);
    ASSERT_TRUE(d.ok()) << d.error().text;
    std::set<std::string_view> kinds;
    for (Handle root : must(k->roots(*d))) {
      const auto info = must(k->label(*d, root));
      if (!info.shape) continue;
      for (Handle face : must(k->subs(*info.shape, ShapeKind::Face))) {
        kinds.insert(count_name(must(k->surface(face))));
      }
    }
    EXPECT_TRUE(kinds.count(s.kind)) << s.sample;
  }
}

TEST(Native, HandleTextsAndRelease) {
  auto k = started();
  ASSERT_TRUE(k);
  EXPECT_EQ(error_of(k->volume(7)), "no shape 7");
  const auto before = must(k->open(fixture("box.step")));
  const auto mark = must(k->mark());
  const auto after = must(k->open(fixture("box-moved.step")));
  const Handle shape = root_shape(*k, after);
  // Shows that the shape falls in the range that release_since(mark) drops; otherwise the checks
  // after it would prove nothing.
  ASSERT_GE(shape, mark);
  EXPECT_TRUE(k->release_since(mark).ok());
  EXPECT_EQ(error_of(k->volume(shape)), "no shape " + std::to_string(shape));
  EXPECT_TRUE(k->roots(after).ok());  // documents stay
  // Neither operand can be used, and the text names the first one.
  EXPECT_EQ(error_of(k->cut(shape, shape + 1)), "no shape " + std::to_string(shape));
  EXPECT_TRUE(k->close(before).ok());
  EXPECT_EQ(error_of(k->close(before)), "no document " + std::to_string(before));

  // Handles only grow: a new shape is numbered above every earlier one.
  const Handle again = root_shape(*k, after);
  EXPECT_GT(again, shape);
}

TEST(Native, MotionsAndBooleans) {
  auto k = started();
  ASSERT_TRUE(k);
  const Handle box = root_shape(*k, must(k->open(fixture("box.step"))));
  // Three rows of four numbers, the shift last in each row: 5 along x. The box spans 0 to 10 in x,
  // so the overlap and the rest of the cut are both 5 wide, 3000 in volume.
  const Handle shifted = must(k->moved(box, Placement{{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0}}));
  EXPECT_EQ(must(k->bounds(shifted)), (std::array<double, 6>{5, 0, 0, 15, 20, 30}));
  EXPECT_NEAR(must(k->volume(must(k->common(box, shifted)))), 5 * 20 * 30, 1e-6);
  EXPECT_NEAR(must(k->volume(must(k->cut(box, shifted)))), 5 * 20 * 30, 1e-6);
  const Handle mirrored = must(k->mirrored(box, {0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(must(k->bounds(mirrored)), (std::array<double, 6>{-10, 0, 0, 0, 20, 30}));

  // The text begins with the host's operation, not the client's method: moved gives transform,
  // contains gives contains_point.
  EXPECT_EQ(error_of(k->moved(box, Placement{{1, 0, 0, NAN, 0, 1, 0, 0, 0, 0, 1, 0}})),
            "transform: an argument is not a finite number");
  EXPECT_EQ(error_of(k->contains(box, {INFINITY, 0, 0})),
            "contains_point: an argument is not a finite number");
  EXPECT_EQ(error_of(k->mesh(box, 0, 0.5)), "mesh_shape: a deflection is not greater than 0");

  const auto mesh = k->mesh(box, 0.1, 0.5);
  ASSERT_TRUE(mesh.ok()) << mesh.error().text;
  EXPECT_EQ(mesh->groups.size(), 6u);
  EXPECT_EQ(mesh->indices.size() % 3, 0u);
  EXPECT_EQ(mesh->positions.size(), mesh->normals.size());
}

TEST(Native, LengthUnitTwinsReadInMillimetres) {
  auto k = started();
  ASSERT_TRUE(k);
  const double mm = must(k->volume(root_shape(*k, must(k->open(fixture("units-mm.step"))))));
  // Each twin holds the same plate in another unit. Reading centimetres as millimetres would make
  // the volume 1000 times too small.
  for (const char* twin : {"units-inch.step", "units-cm.step", "units-m.step"}) {
    const double v = must(k->volume(root_shape(*k, must(k->open(fixture(twin))))));
    EXPECT_NEAR(v, mm, mm * 1e-9) << twin;
  }
}

TEST(Native, BrokenTextFailsInTheImport) {
  auto k = started();
  ASSERT_TRUE(k);
  const auto opened = k->open(fixture("broken-garbage.step"));
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().text.starts_with("xcaf_import_step: ")) << opened.error().text;
  EXPECT_TRUE(k->open(fixture("plate.step")).ok());  // the same host goes on
}

// The counted heap grows with an import, and its peak stays when the document is closed.
TEST(Native, TheHostTellsItsCountedHeap) {
  auto k = started();
  ASSERT_TRUE(k);
  const auto before = must(k->host_memory());
  EXPECT_GT(before.in_use, 0u);
  EXPECT_GE(before.peak, before.in_use);
  const auto document = k->open(fixture("perforated-10.step"));
  ASSERT_TRUE(document.ok()) << document.error().text;
  ASSERT_TRUE(k->close(*document).ok());
  const auto after = must(k->host_memory());
  EXPECT_GT(after.peak, before.peak + 1'000'000);
  EXPECT_GE(after.peak, after.in_use);
}

TEST(Native, DroppingTheKernelEndsItsHost) {
  auto k = started();
  ASSERT_TRUE(k);
  // Asked before the reset, since no client is left afterwards to ask.
  const pid_t host = must(k->host_pid());
  k.reset();
  // A zombie still answers kill(pid, 0), so the host must also have been reaped, not just ended.
  EXPECT_TRUE(testing::gone_within(host, 2));
}

}  // namespace
}  // namespace kavrin_occt
