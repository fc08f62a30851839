// The report layout on its item lists: the page frame, the sections and their order.
#include <gtest/gtest.h>

#include "kavrin_report/text/message.hpp"
#include "report_test_support.hpp"

namespace kavrin_report::pdf {
namespace {

using namespace testing;

// The faces are loaded on the first call and kept for the rest of the run. Tests measure with
// them, so expected positions and line breaks follow from the fonts.
const Fonts& fonts() {
  static const Fonts loaded = *Fonts::load();
  return loaded;
}

model::Input input_of(std::string locale = "en") {
  model::Input made;
  made.locale = std::move(locale);
  return made;
}

// Seven frame items open the page in a fixed order: title, reference, rule, scope line, lower
// hairline, footer and page number. The content starts at index 7. Other tests rely on these
// indexes, so a new frame item shifts those after it.
TEST(ReportLayout, FrameOfEveryPage) {
  model::Input in = input_of();
  in.reference = "PO 4711 / rev 3";
  const model::Report made = report();
  for (auto [paper, width, height] : {std::tuple{Paper::A4, 595.276f, 841.89f},
                                      std::tuple{Paper::Letter, 612.0f, 792.0f}}) {
    const Pages pages = laid(in, made, paper);
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_EQ(pages.width, width);
    EXPECT_EQ(pages.height, height);
    const Page& page = pages.pages[0];
    ASSERT_GE(page.size(), 8u);
    const float content = width - 84;
    EXPECT_EQ(std::get<Text>(page[0]), (Text{"Comparison report", 42, 36, 9, true, colour::ink}));
    const float reference = (width - 42) - fonts().width("PO 4711 / rev 3", 8);
    EXPECT_EQ(std::get<Text>(page[1]), (Text{"PO 4711 / rev 3", reference, 36, 8, false, colour::muted}));
    EXPECT_EQ(std::get<Rect>(page[2]), (Rect{std::nullopt, colour::ink, 42, 41, content, 0.8f}));
    EXPECT_EQ(std::get<Text>(page[3]), (Text{made.scope, 42, 57.5f, 7.5f, false, colour::muted}));
    EXPECT_EQ(std::get<Rect>(page[4]),
              (Rect{std::nullopt, colour::hairline, 42, height - 40, content, 0.3f}));
    const std::string footer = "Kavrin 0.1.0  \xC2\xB7  " + std::string(made.result.run_id.text()) +
                               "  \xC2\xB7  2026-12-31T12:00:00Z";
    EXPECT_EQ(std::get<Text>(page[5]), (Text{footer, 42, height - 28, 7.5f, false, colour::muted}));
    const float right = (width - 42) - fonts().width("Page 1 of 1", 7.5f);
    EXPECT_EQ(std::get<Text>(page[6]), (Text{"Page 1 of 1", right, height - 28, 7.5f, false, colour::muted}));
    // The content starts at top = 50 + 10.5 + 10, the title's baseline 18 pt lower.
    EXPECT_EQ(std::get<Text>(page[7]), (Text{"Comparison report", 42, 70.5f + 18, 18, true, colour::ink}));
  }
}

TEST(ReportLayout, ScopeLinesAndNoticesMoveTheTop) {
  model::Input in = input_of();
  in.anonymous = true;
  in.reference = "PO 4711";
  model::Report made = report();
  // A filtered report has its scope set bold and in the marker colour; the unfiltered one above is
  // plain and muted.
  made.filtered = true;
  const float content = 595.276f - 84;
  // One word is added at a time until the fonts break the scope in two, so the test holds exactly
  // two lines whatever the glyph widths are.
  made.scope = "fits";
  while (fonts().wrap(made.scope, false, 7.5f, content).size() < 2) made.scope += " fits";
  made.incomplete_notice = "Incomplete: some files could not be checked.";
  made.anonymous_note = "Anonymised.";
  const Page page = laid(in, made).pages[0];
  // The empty text keeps its place in the list, so the rule and the scope stay at indexes 2 and 3.
  EXPECT_EQ(std::get<Text>(page[1]).text, "");  // no reference when anonymous
  const std::vector<Text> scope = {std::get<Text>(page[3]), std::get<Text>(page[4])};
  EXPECT_EQ(scope[1].y, 57.5f + 10.5f);
  EXPECT_TRUE(scope[0].bold);
  EXPECT_EQ(scope[0].colour, colour::marker);
  // Notices below the two scope lines, each 12 pt per line plus 8 apart.
  const float first = 50 + 10.5f * 2;
  // With two scope lines the first notice starts at 50 + 21 = 71. Its box is 18 high and the next
  // one begins 20 lower, at 91, which leaves 2 pt between them.
  EXPECT_EQ(std::get<Rect>(page[5]), (Rect{std::nullopt, colour::notice, 42, first, content, 18}));
  EXPECT_EQ(std::get<Text>(page[6]), (Text{*made.incomplete_notice, 48, first + 12, 8.5f, true, colour::ink}));
  EXPECT_EQ(std::get<Rect>(page[7]), (Rect{std::nullopt, colour::notice, 42, first + 20, content, 18}));
  EXPECT_EQ(std::get<Text>(page[8]).text, "Anonymised.");
  const Text* title = nullptr;
  for (std::size_t i = 9; i < page.size() && !title; ++i) {
    if (const auto* text = std::get_if<Text>(&page[i]); text && text->size == 18) title = text;
  }
  ASSERT_NE(title, nullptr);
  // 71 plus two notices of 20 and a gap of 10 puts the content top at 121, and the title's
  // baseline 18 lower at 139.
  EXPECT_EQ(title->y, first + 20 + 20 + 10 + 18);
}

// A scope as long as a pasted search text shows three lines, the last cut to end in "…"; the
// largest room a block asks for still fits below the frame on a fresh page.
TEST(ReportLayout, LongScopeIsCutToThreeLines) {
  model::Report made = report();
  for (int i = 0; i < 2000; ++i) made.scope += "search" + std::to_string(i) + " ";
  for (const char* locale : {"en", "de", "fr", "it", "es", "pl"}) {
    made.locale = locale;
    made.incomplete_notice = *text::message(locale, "completeness.partial");
    made.anonymous_note = *text::message(locale, "report.anonymous");
    for (Paper paper : {Paper::A4, Paper::Letter}) {
      const Pages pages = laid(input_of(locale), made, paper);
      ASSERT_EQ(pages.pages.size(), 1u);
      const Page& page = pages.pages[0];
      std::vector<Text> scope;
      for (std::size_t i = 3; i < 6; ++i) scope.push_back(std::get<Text>(page[i]));
      EXPECT_EQ(scope[2].y, 57.5f + 21);
      EXPECT_NE(std::get_if<Rect>(&page[6]), nullptr);  // the first notice follows
      const std::string& last = scope[2].text;
      // The ellipsis is three bytes in UTF-8. A shorter text would make size() - 3 wrap around and
      // substr throw, so the length is asserted first.
      ASSERT_GE(last.size(), 3u);
      EXPECT_EQ(last.substr(last.size() - 3), "\xE2\x80\xA6");
      EXPECT_LE(fonts().width(last, 7.5f), pages.width - 84);
      const std::vector<Text> shown = all<Text>(page);
      const auto title = std::find_if(shown.begin(), shown.end(), [](const Text& t) { return t.size == 18; });
      ASSERT_NE(title, shown.end());
      // The title's baseline lies 18 below the content top, so this recovers the top. On Letter it
      // may be at most 792 - 48 - 220 = 524.
      const float top = title->y - 18;
      EXPECT_FALSE(top + 220 > pages.height - 48) << locale;
    }
  }
}

TEST(ReportLayout, SectionsInOrder) {
  model::Report made = report();
  // Sheets are picked by their index in report(): 2 is Changes, 3 Issues, 4 Sources. The Geometry
  // row must not show up in the bill of materials table, and the empty unit and the missing cells
  // after the difference yield no text.
  made.sheets[2].rows = {{model::Cell::from("P-1"), model::Cell::from("Bill of materials"),
                          model::Cell::from("Quantity"), model::Cell::of_number(2),
                          model::Cell::of_number(3), model::Cell(), model::Cell::of_number(1)},
                         {model::Cell::from("P-2"), model::Cell::from("Geometry")}};
  // Only the row without a position belongs in the issues section; the one for P-1 is absent from
  // the expected list.
  made.sheets[3].rows = {{model::Cell(), model::Cell::from("A file could not be read"),
                          model::Cell::from("error"), model::Cell::from("x.dxf")},
                         {model::Cell::from("P-1"), model::Cell::from("Tied to a position")}};
  made.sheets[4].rows = {{model::Cell::from("A"), model::Cell::from("x.dxf"),
                          model::Cell::from("drawing"), model::Cell::from("read")}};
  // A changed position whose one finding is commercial gets no positions section: the expected
  // list goes from the summary straight to the bill of materials.
  model::Part commercial = part("P-1", model::Group::Changed, "a.dxf", "b.dxf");
  commercial.findings = {line("Quantity 2 → 3", "commercial")};
  made.parts = {commercial};
  const std::vector<std::string> shown = texts(laid(input_of(), made).pages[0]);
  // Skips the five frame texts: title, reference (empty here), scope, footer and page number. The
  // rules are rectangles and are not in the list.
  const std::vector<std::string> sections(shown.begin() + 5, shown.end());
  const std::vector<std::string> expected = {
      "Comparison report", "Item", "Value", "Positions", "2",
      "Bill of materials: differences", "Position", "Finding", "Before", "After", "Difference",
      "Sources in A", "Sources in B", "Note", "P-1", "Quantity", "2", "3", "1",
      "Cost assumptions and estimates", "No cost profile was set. Nothing was estimated.",
      "Issues not tied to a position", "Finding", "Weight", "Source", "A file could not be read",
      "error", "x.dxf", "Data sources", "Side", "File", "Category", "Reading", "A", "x.dxf",
      "drawing", "read"};
  EXPECT_EQ(sections, expected);
}

TEST(ReportLayout, PositionsSection) {
  model::Report none = report();
  std::vector<std::string> shown = texts(laid(input_of(), none).pages[0]);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "No contour changes detected within the stated scope."), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Positions with findings"), shown.end());

  model::Report listed = report({part("P-7", model::Group::New, std::nullopt, "b.dxf")});
  // An anonymous report still lists the new position, but a sentence stands in for its drawings,
  // ahead of the position's own first text.
  model::Input anonymous = input_of();
  anonymous.anonymous = true;
  shown = texts(laid(anonymous, listed).pages[0]);
  const auto heading = std::find(shown.begin(), shown.end(), "Positions with findings");
  ASSERT_NE(heading, shown.end());
  EXPECT_EQ(*(heading + 1), "Drawing excerpts are left out of an anonymised report.");
  EXPECT_EQ(*(heading + 2), "+");
}

TEST(ReportLayout, PageNumbersInTheLocale) {
  // The page label comes from the locale, but the table heads are the fixture's English strings,
  // so the repeated head still reads Side.
  model::Report made = report({}, "de");
  for (int i = 0; i < 120; ++i) {
    made.sheets[4].rows.push_back({model::Cell::from("A"), model::Cell::from("f" + std::to_string(i) + ".dxf")});
  }
  const Pages pages = laid(input_of("de"), made);
  ASSERT_EQ(pages.pages.size(), 3u);
  EXPECT_EQ(std::get<Text>(pages.pages[0][6]).text, "Seite 1 von 3");
  EXPECT_EQ(std::get<Text>(pages.pages[2][6]).text, "Seite 3 von 3");
  // The sources table continues under its repeated head.
  EXPECT_EQ(std::get<Text>(pages.pages[1][7]).text, "Side");
}

TEST(ReportLayout, RowsText) {
  const std::vector<std::vector<model::Cell>> rows = {
      {model::Cell::from("a"), model::Cell::of_number(1234.5678901), model::Cell()}, {}};
  // Column numbers count from 1: 2 is the number, 1 the letter, 3 the empty cell. Column 9 lies
  // past the row's end and gives an empty string, and a row with no cells gives one for each
  // column asked.
  EXPECT_EQ(rows_text("en", rows, {2, 1, 3, 9}),
            (std::vector<Cells>{{"1,234.56789", "a", "", ""}, {"", "", "", ""}}));
  EXPECT_EQ(rows_text("de", rows, {2}), (std::vector<Cells>{{"1.234,56789"}, {""}}));
}

TEST(ReportLayout, MissingSheetIsAWriteError) {
  const std::pair<const char*, const char*> cases[] = {
      {"Summary", "no summary"}, {"Changes", "no changes"}, {"Estimates", "no estimates"},
      {"Issues", "no issues"}, {"Sources", "no sources"}};
  for (auto [name, error] : cases) {
    model::Report made = report();
    for (model::Sheet& sheet : made.sheets) {
      if (sheet.name == name) sheet.name = "gone";
    }
    // layout is called directly because laid() records an error as a test failure.
    const auto pages = layout(input_of(), made, Paper::A4);
    ASSERT_FALSE(pages.ok()) << name;
    EXPECT_EQ(pages.error(), model::ReportError::write(error));
  }
}

TEST(ReportLayout, CreationDateFields) {
  using kavrin_pdf_out::DateTime;
  // Values out of range are pulled in, not refused: month 13 becomes 12 and second 99 becomes 59.
  // A fraction is ignored, while a text of 18 characters or a non-digit in a field gives no date.
  const std::pair<const char*, std::optional<DateTime>> cases[] = {
      {"2025-01-31T23:59:59Z", DateTime{2025, 1, 31, 23, 59, 59}},
      {"2025-01-31T23:59:59.875Z", DateTime{2025, 1, 31, 23, 59, 59}},
      {"2025-00-00T00:00:00Z", DateTime{2025, 1, 1, 0, 0, 0}},
      {"2025-13-32T99:99:99Z", DateTime{2025, 12, 31, 23, 59, 59}},
      {"2025-01-31T23:59:5", std::nullopt},
      {"2025-01-3xT23:59:59Z", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const auto date = creation_date(text);
    ASSERT_EQ(date.has_value(), expected.has_value()) << text;
    if (!date) continue;
    EXPECT_EQ(std::tie(date->year, date->month, date->day, date->hour, date->minute, date->second),
              std::tie(expected->year, expected->month, expected->day, expected->hour,
                       expected->minute, expected->second)) << text;
  }
}

}  // namespace
}  // namespace kavrin_report::pdf
