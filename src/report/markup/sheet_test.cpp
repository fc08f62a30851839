/*
 * Tests the sheet built for one position, with both drawings, with one of them, and with none that
 * can be shown. The fixture turns A by half a circle onto B, so a box of A that was moved differs
 * clearly from one that was not. Each test changes its own copy of the fixture before it calls
 * sheet.
 */
#include "kavrin_report/markup/sheet.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace kavrin_report::markup {
namespace {

using kavrin_model::contract::Side;
using kavrin_model::contract::Transform;

drawing::View view_with_box(drawing::Box box) {
  drawing::View view;
  view.bbox_mm = box;
  return view;
}

model::FindingLine finding(std::string category, std::string text, std::optional<drawing::Box> a,
                           std::optional<drawing::Box> b) {
  model::FindingLine line;
  line.category = std::move(category);
  line.text = std::move(text);
  line.bbox_a = a;
  line.bbox_b = b;
  return line;
}

struct Fixture {
  model::Input input;
  model::Report report;

  Fixture() {
    report.locale = "en";
    model::Part part;
    part.id = "m-1";
    part.key = "P-100";
    part.status_text = "modified";
    part.before = "a.dxf";
    part.after = "b.dxf";
    // A half turn negates both coordinates: the A box {0, 0, 100, 50} lands on {-100, -50, 0, 0},
    // which is exactly the box of drawing B below.
    part.transform = Transform{std::numbers::pi, {0, 0}, false};
    // Three of the five findings are numbered: the two of geometry and the one of process. The
    // commercial one has a box but must get neither a mark nor a line.
    part.findings = {finding("geometry", "Hole moved", std::nullopt, drawing::Box{10, 10, 20, 15}),
                     finding("commercial", "Price changed", drawing::Box{0, 0, 1, 1}, std::nullopt),
                     finding("geometry", "No box", std::nullopt, std::nullopt),
                     finding("process", "Etched", drawing::Box{1, 2, 3, 4}, std::nullopt),
                     finding("note", "Checked", std::nullopt, std::nullopt)};
    report.parts.push_back(part);
    input.drawings = {{Side::A, "a.dxf", view_with_box({0, 0, 100, 50})},
                      {Side::B, "b.dxf", view_with_box({-100, -50, 0, 0})}};
  }
};

TEST(MarkupSheet, BothDrawingsMarksAndNotes) {
  Fixture f;
  f.report.incomplete_notice = "Partial run.";
  auto built = sheet(f.input, f.report, "m-1");
  ASSERT_TRUE(built.ok()) << built.error().display();
  ASSERT_NE(built->a, nullptr);
  ASSERT_NE(built->b, nullptr);
  ASSERT_TRUE(built->placement);
  ASSERT_EQ(built->marks.size(), 2u);
  EXPECT_EQ(built->marks[0].number, 1u);
  EXPECT_EQ(built->marks[0].box, (drawing::Box{10, 10, 20, 15}));
  EXPECT_EQ(built->marks[1].number, 3u);  // the second geometry finding has no box
  // The etched box {1, 2, 3, 4} exists in A only. Turned, it becomes {-3, -4, -1, -2}, with its
  // corners sorted again.
  EXPECT_NEAR(built->marks[1].box[0], -3, 1e-12);
  EXPECT_NEAR(built->marks[1].box[3], -2, 1e-12);
  EXPECT_EQ(built->notes, (std::vector<std::string>{"Review drawing made by Kavrin. Not production data.",
                                                    "P-100 \xC2\xB7 modified",
                                                    "KAVRIN_A: Revision A, moved onto revision B", "Partial run.",
                                                    "1: Hole moved", "2: No box", "3: Etched"}));
  // The lower corner comes from the drawings, the upper one from the first mark, which reaches
  // beyond them to 20 and 15. The turned values carry rounding from sine and cosine, hence the
  // tolerance.
  EXPECT_NEAR(built->min[0], -100, 1e-9);
  EXPECT_NEAR(built->min[1], -50, 1e-9);
  EXPECT_EQ(built->max[0], 20);
  EXPECT_EQ(built->max[1], 15);
}

TEST(MarkupSheet, OneDrawingShown) {
  Fixture only_b;
  // Drops drawing A, the first in the list.
  only_b.input.drawings.erase(only_b.input.drawings.begin());
  auto b = sheet(only_b.input, only_b.report, "m-1");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->a, nullptr);
  EXPECT_TRUE(b->placement);  // marks from A boxes are still carried onto B
  EXPECT_NEAR(b->marks[1].box[0], -3, 1e-12);
  EXPECT_EQ(b->notes.size(), 5u);  // no layer line

  Fixture only_a;
  // Drops drawing B, the last in the list.
  only_a.input.drawings.pop_back();
  auto a = sheet(only_a.input, only_a.report, "m-1");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->b, nullptr);
  EXPECT_FALSE(a->placement);
  // Compared exactly, as a box that is not moved goes through no arithmetic.
  EXPECT_EQ(a->marks[1].box, (drawing::Box{1, 2, 3, 4}));
  // With a single drawing the numbered lines follow directly after the two fixed notes.
  EXPECT_EQ(a->notes[2], "1: Hole moved");

  Fixture removed;
  // Drawing B is still in the input here, but the position no longer names its file, so it must
  // not be picked up.
  removed.report.parts[0].after.reset();
  auto r = sheet(removed.input, removed.report, "m-1");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->b, nullptr);
  EXPECT_FALSE(r->placement);
}

TEST(MarkupSheet, Unavailable) {
  Fixture anonymous;
  anonymous.input.anonymous = true;
  Fixture no_box;
  no_box.input.drawings[0].view.bbox_mm.reset();
  no_box.input.drawings.pop_back();
  // The anonymous case asks for a position that does not exist and still expects the message about
  // anonymity, which pins the order of the checks.
  const std::pair<Fixture*, std::pair<std::string, std::string>> cases[] = {
      {&anonymous, {"nothing", "a marked-up drawing shows the part itself and is not part of an anonymised export"}},
      {&no_box, {"m-1", "no drawing of this position can be shown"}},
  };
  for (const auto& [fixture, c] : cases) {
    auto built = sheet(fixture->input, fixture->report, c.first);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().display(), "not available: " + c.second);
  }
  Fixture f;
  // Identifiers are compared with case, so "M-1" does not find "m-1".
  auto missing = sheet(f.input, f.report, "M-1");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "not available: no position with findings: M-1");
}

}  // namespace
}  // namespace kavrin_report::markup
