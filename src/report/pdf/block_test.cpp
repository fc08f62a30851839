// Position blocks on their item lists: badges, files, the two panels at one scale with the
// findings marked, the numbered list, and the point budget of the panels.
#include <gtest/gtest.h>

#include "kavrin_report/text/message.hpp"
#include "report_test_support.hpp"

namespace kavrin_report::pdf {
namespace {

using namespace testing;
using contract::Side;

// Loaded once for all tests. The static object also outlives each Flow that is built on it.
const Fonts& fonts() {
  static const Fonts loaded = *Fonts::load();
  return loaded;
}

constexpr float kWidth = 595.276f, kHeight = 841.89f;
// The same formula as the panel width in panels(): (595.276 - 84 - 10) / 2 = 250.638. Both must
// change together.
constexpr float kPanel = (kWidth - 84 - 10) * 0.5f;

// Lays one block on a fresh flow with a fresh default budget, so tests don't use up each other's
// points. The last constructor argument is where content starts on a new page; flow.y sets where
// this block begins.
Flow laid_block(const model::Input& input, const model::Part& block, float y = 100) {
  Flow flow(fonts(), kWidth, kHeight, 100);
  flow.y = y;
  PointBudget budget;
  const auto done = part_block(flow, input, "en", block, budget);
  EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().display());
  return flow;
}

// An anonymous report draws no panels, which leaves the page with only the badge and the texts.
model::Input anonymous() {
  model::Input in;
  in.anonymous = true;
  return in;
}

model::Input with(std::vector<drawing::Drawing> drawings) {
  model::Input in;
  in.drawings = std::move(drawings);
  return in;
}

TEST(PositionBlock, Badges) {
  // The block starts at 100, steps down 6 and sets the badge 0.9 lower.
  const float t = 100 + 6 + 0.9f;
  const auto square = [&](float x, float y, float side, float width) {
    return Item{Rect{Line{colour::ink, width}, std::nullopt, x, y, side, side}};
  };
  std::vector<Item> review;
  // Items are compared exactly and in order, so the dots have to be built in the same sequence and
  // with the same float arithmetic as in badge().
  for (int k = 0; k < 6; ++k) {
    const float d = 1.7f * static_cast<float>(k);
    for (auto [x, y] : {std::pair{42 + d, t}, std::pair{52.2f, t + d}, std::pair{52.2f - d, t + 10.2f},
                        std::pair{42.0f, t + 10.2f - d}}) {
      review.push_back(Rect{std::nullopt, colour::ink, x, y, 0.8f, 0.8f});
    }
  }
  const std::tuple<model::Group, std::vector<Item>, std::string> cases[] = {
      {model::Group::Changed, {square(42, t, 11, 0.5f), square(43.6f, t + 1.6f, 7.8f, 0.5f)}, "\xCE\x94"},
      {model::Group::New, {square(42, t, 11, 1)}, "+"},
      {model::Group::Removed,
       {Path{{{42, t}, {53, t}, {53, t + 11}, {42, t + 11}, {42, t}}, 0.8f, true, colour::ink}},
       "\xE2\x88\x92"},
      {model::Group::Review, review, "?"},
      {model::Group::Same, {square(42, t, 11, 0.3f)}, "="},
  };
  for (const auto& [group, items, symbol] : cases) {
    const Flow flow = laid_block(anonymous(), part("P-1", group, "a.dxf", "b.dxf"));
    const Page& page = flow.pages[0];
    // Stops before the reads below could run past the end: the symbol is expected directly after
    // the badge's items.
    ASSERT_GT(page.size(), items.size());
    EXPECT_EQ(std::vector<Item>(page.begin(), page.begin() + static_cast<long>(items.size())), items);
    // Repeats the centring by hand: half of what the symbol leaves free of the 11 points.
    float a = 0;
    for (const pdf::Run& run : fonts().runs(symbol, true)) a += run.advance;
    EXPECT_EQ(std::get<Text>(page[items.size()]),
              (Text{symbol, 42 + (11 - 7.5f * a) * 0.5f, t + 8.2f, 7.5f, true, colour::ink}));
  }
}

TEST(PositionBlock, TitleFilesAndTheEndRule) {
  model::Part block = part("P-1", model::Group::New, std::nullopt, "b.dxf");
  block.state_text = "open";
  const Flow flow = laid_block(anonymous(), block);
  const Page& page = flow.pages[0];
  // "changed" is the status text that the part() helper supplies, independent of the group, which
  // is New here. The state text follows it after a second dot.
  const Text* title = find(page, "P-1 \xC2\xB7 changed \xC2\xB7 open");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x, 58);
  EXPECT_TRUE(title->bold);
  // The missing file of side A is shown as a dash, not as an empty line.
  ASSERT_NE(find(page, "Revision A: \xE2\x80\x93"), nullptr);
  EXPECT_EQ(find(page, "Revision B: b.dxf")->colour, colour::muted);
  // The rule is the last item pushed, and flow.y is not moved after it, so the two can be compared
  // directly.
  EXPECT_EQ(std::get<Rect>(page.back()), (Rect{std::nullopt, colour::hairline, 42, flow.y, kWidth - 84, 0.3f}));
}

TEST(PositionBlock, AnonymousBlockAsksForSeventyPoints) {
  // Leaves exactly 70 points above a bottom margin of 48, so the anonymous block just fits.
  const float y = kHeight - 48 - 70;
  Flow flow(fonts(), kWidth, kHeight, 100);
  flow.y = y;
  PointBudget budget;
  ASSERT_TRUE(part_block(flow, anonymous(), "en", part("P-1", model::Group::Same, "a", "b"), budget).ok());
  EXPECT_EQ(std::get<Rect>(flow.pages[0][0]).y, y + 6 + 0.9f);  // stayed on the page
  // The same start with panels allowed: now 220 points are asked for, so the badge has to be the
  // first item of the second page, at its start height of 100.
  model::Input shown = with({{Side::A, "a", plate(10, 10)}});
  flow = Flow(fonts(), kWidth, kHeight, 100);
  flow.y = y;
  ASSERT_TRUE(part_block(flow, shown, "en", part("P-1", model::Group::Same, "a", "b"), budget).ok());
  EXPECT_EQ(std::get<Rect>(flow.pages[1][0]).y, 100 + 6 + 0.9f);  // 220 pt do not fit
}

TEST(PositionBlock, NewPositionPanels) {
  model::Part block = part("P-2", model::Group::New, std::nullopt, "b.dxf");
  const Flow flow = laid_block(with({{Side::B, "b.dxf", plate(100, 50)}}), block);
  const Page& page = flow.pages[0];
  // Panel frames are recognised by their height of 150, which no other rectangle of this block
  // has.
  const std::vector<Rect> frames = [&] {
    std::vector<Rect> out;
    for (const Rect& rect : all<Rect>(page)) {
      if (rect.h == 150) out.push_back(rect);
    }
    return out;
  }();
  ASSERT_EQ(frames.size(), 2u);
  const float yp = frames[0].y;
  EXPECT_EQ(frames[0], (Rect{Line{colour::hairline, 0.6f}, std::nullopt, 42, yp, kPanel, 150}));
  EXPECT_EQ(frames[1].x, 42 + (kPanel + 10));
  // Side A has no file, so its label carries no size and its panel holds the note. The frame is
  // there all the same.
  EXPECT_EQ(*find(page, "Revision A"), (Text{"Revision A", 46, yp + 10, 7, false, colour::muted}));
  EXPECT_EQ(*find(page, "no drawing"), (Text{"no drawing", 50, yp + 75, 8, false, colour::muted}));
  EXPECT_EQ(find(page, "Revision B \xC2\xB7 100 \xC3\x97 50 mm")->x, frames[1].x + 4);
  const std::vector<Path> paths = all<Path>(page);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].colour, colour::ink);
  EXPECT_EQ(paths[0].width, 0.7f);
  // One scale for the drawing of B: it fits the panel's width less 44 and a height of 110.
  const double s = std::min((static_cast<double>(kPanel) - 44) / 100, 110.0 / 50);
  const double px = static_cast<double>(frames[1].x + kPanel * 0.5f), py = yp + 81.0f;
  // The first point is the drawing's origin. It lies 50 mm left of the centre of the box and 25 mm
  // below it, and below means a larger y on the page.
  EXPECT_EQ(paths[0].points[0], (std::array<float, 2>{static_cast<float>(px - 50 * s),
                                                      static_cast<float>(py + 25 * s)}));
  // 150 for the frame and 6 after it, then 6 more before the closing rule; without findings
  // nothing is added between them.
  EXPECT_EQ(flow.y, yp + 150 + 6 + 6);
}

TEST(PositionBlock, DrawingsShareTheScaleAndFindingsAreMarked) {
  model::Part block = part("P-3", model::Group::Changed, "a.dxf", "b.dxf");
  // Only this finding has a box, and only on side B, so exactly one mark is expected.
  model::FindingLine moved = line("Hole moved");
  moved.bbox_b = contract::Box{10, 5, 20, 15};
  moved.delta = 0.5;
  moved.unit = "mm";
  model::FindingLine note = line("", "note");
  note.note = "looks fine";
  model::FindingLine smaller = line("Outline smaller");
  smaller.delta = -0.25;
  smaller.sources = "a.dxf";
  // The order matters: a note comes first and a commercial finding stands between the two numbered
  // ones, so a counter that advanced for either would show up as a wrong number.
  block.findings = {note, moved, line("Quantity", "commercial"), smaller};
  drawing::View etched = plate(400, 20);
  // The process "etch" is what makes the path dashed.
  etched.paths[0].process = "etch";
  const Flow flow = laid_block(with({{Side::A, "a.dxf", etched}, {Side::B, "b.dxf", plate(100, 50)}}), block);
  const Page& page = flow.pages[0];
  const std::vector<Path> paths = all<Path>(page);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0].dashed);
  EXPECT_EQ(paths[0].colour, colour::side_a);
  // The wider drawing decides: 206.638 / 400 = 0.517 points per millimetre, applied to both sides
  // although B alone could be drawn larger.
  const double s = std::min((static_cast<double>(kPanel) - 44) / 400, 110.0 / 50);
  // Side A's 400 mm fill the panel's drawing width; B's 100 mm are drawn at the same scale.
  EXPECT_NEAR(paths[0].points[1][0] - paths[0].points[0][0], 400 * s, 1e-3);
  EXPECT_NEAR(paths[1].points[1][0] - paths[1].points[0][0], 100 * s, 1e-3);
  // The box on B only: marked in panel B, numbered 1 (the note line takes no number).
  std::vector<Rect> marks;
  for (const Rect& rect : all<Rect>(page)) {
    if (rect.stroke && rect.stroke->colour == colour::marker) marks.push_back(rect);
  }
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GT(marks[0].x, 42 + kPanel + 10);
  // The 10 mm wide box measures about 5.2 points at this scale, plus 3 points of margin on each
  // side.
  EXPECT_NEAR(marks[0].w, 10 * s + 6, 1e-3);
  const std::vector<std::string> shown = texts(page);
  // Taken from text::number so that the test does not depend on which minus character it writes.
  const std::string minus = text::number("en", 6, -0.25);
  // Cuts off the texts up to the label of panel B. The first "1" that remains is the number at the
  // mark; the list starts with the note after it.
  const std::vector<std::string> list(std::find(shown.begin(), shown.end(), "Revision B \xC2\xB7 100 \xC3\x97 50 mm") + 1,
                                      shown.end());
  EXPECT_EQ(list, (std::vector<std::string>{"1", "Note on the decision: looks fine", "1",
                                            "Hole moved (Delta (B \xE2\x88\x92 A): +0.5 mm)", "2",
                                            "Outline smaller (Delta (B \xE2\x88\x92 A): " + minus + ")",
                                            "Source: a.dxf"}));
}

TEST(PositionBlock, CommercialFindingsOnlyWithAQualityLine) {
  model::Part block = part("P-4", model::Group::Review, "a.dxf", "b.dxf");
  block.findings = {line("Quantity", "commercial")};
  block.issues = {"Open contour"};
  // There are no drawings, so neither frames nor panel labels appear, and the only finding is
  // commercial. The exact list of texts shows that nothing takes its place and that the quality
  // line is still printed.
  const Flow flow = laid_block(with({}), block);
  const std::vector<std::string> shown = texts(flow.pages[0]);
  EXPECT_EQ(shown, (std::vector<std::string>{"?", "P-4 \xC2\xB7 changed", "Revision A: a.dxf",
                                             "Revision B: b.dxf", "Check before use: Open contour"}));
}

// A hostile drawing is drawn as one that does not read: its frame and label stay.
TEST(PositionBlock, PanelPointBudget) {
  // All circles share one contour. With 49 points for each circle the bounds are 24,500,000 and
  // 1,225,000, and a quarter of them, 6,125,000 and 306,250, is what panel_paths first compares
  // with the allowance. Either size has to end in the note.
  for (std::size_t circles : {std::size_t{500'000}, std::size_t{25'000}}) {
    drawing::View view = plate(1000, 1000);
    drawing::Contour& holes = view.paths.emplace_back();
    holes.process = "cut";
    for (std::size_t i = 0; i < circles; ++i) {
      holes.segments.push_back(drawing::segment::Circle{{static_cast<double>(i % 1000), static_cast<double>(i / 1000)}, 0.4});
    }
    const Flow flow = laid_block(with({{Side::A, "a.dxf", view}, {Side::B, "b.dxf", plate(10, 10)}}),
                                 part("P-5", model::Group::Changed, "a.dxf", "b.dxf"));
    const Page& page = flow.pages[0];
    // The size in the label comes from the box and not from the paths, so it is printed even
    // though the drawing is refused.
    EXPECT_NE(find(page, "Revision A \xC2\xB7 1,000 \xC3\x97 1,000 mm"), nullptr) << circles;
    std::size_t notes = 0;
    // Notes in panel A are told apart by x = 42 + 8 and size 8. The message may wrap to several
    // lines, hence "at least one".
    for (const Text& text : all<Text>(page)) notes += text.x == 50 && text.size == 8;
    EXPECT_GE(notes, 1u) << circles;
    // The plate outline of A comes before the circles in the view, yet it is missing too: a
    // refused panel drops the paths it had already built.
    EXPECT_EQ(all<Path>(page).size(), 1u) << circles;  // B only
  }
}

TEST(PositionBlock, ReportBudgetCountsPanelsInOrder) {
  model::Input in = with({{Side::A, "a.dxf", plate(10, 10)}, {Side::B, "b.dxf", plate(10, 10)}});
  Flow flow(fonts(), kWidth, kHeight, 100);
  PointBudget budget;
  budget.report = 7;  // one panel of five points fits, the second does not
  ASSERT_TRUE(part_block(flow, in, "en", part("P-6", model::Group::Changed, "a.dxf", "b.dxf"), budget).ok());
  // Side A is drawn first and uses 5 points, which leaves 2. Side B needs 5, is refused and
  // charges nothing, so the total stays at 5.
  EXPECT_EQ(budget.used, 5u);
  EXPECT_EQ(all<Path>(flow.pages[0]).size(), 1u);
  // The note may wrap, so only its first line is looked for, wrapped with the same size and width
  // as in panels().
  const std::string note = fonts().wrap(*text::message("en", "ui.view.unreadable"), false, 8, kPanel - 16)[0];
  const Text* shown = find(flow.pages[0], note);
  ASSERT_NE(shown, nullptr);
  // The x lies 8 points inside the second frame, which shows that B and not A went without a
  // drawing.
  EXPECT_EQ(shown->x, 42 + kPanel + 10 + 8);
}

}  // namespace
}  // namespace kavrin_report::pdf
