/*
 * Tests reading a title block from positioned lines of text: finding a label in a line, taking its
 * value from the same line or from a neighbour, and settling on one answer per field. Small
 * helpers build lines whose boxes follow from their text and size, so each case can place a value
 * at a known gap from its label. Most cases are fixed; one runs random pages through read_title
 * twice, with the search limited and unlimited, and requires equal results.
 */
#include "kavrin_sheets/title.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "title_search.hpp"

namespace kavrin_sheets::title {
namespace {

using text::Line;

TEST(SheetsTitle, Labels) {
  const struct {
    const char* text;
    std::optional<TitleField> field;
    const char* value;
  } cases[] = {
      {"Zeichnungsnummer: 4711-02", TitleField::Number, "4711-02"},
      {"Rev.: B", TitleField::Revision, "B"},
      {"Ma\xC3\x9F" "stab 1:2", TitleField::Scale, "1:2"},
      {"MA\xE1\xBA\x9E" "STAB 1:2", TitleField::Scale, "1:2"},
      {"Blatt 2/3", TitleField::Sheet, "2/3"},
      {"Revision 3", TitleField::Revision, "3"},
      {"Revisionsstand 3", std::nullopt, ""},
      {"Rev3", std::nullopt, ""},
      {"Index: A", TitleField::Revision, "A"},
      {"MATERIALST\xC3\x84RKE 2", TitleField::Thickness, "2"},
      {"N\xC2\xB0 de plan # 12", TitleField::Number, "12"},
      {"Material", TitleField::Material, ""},
      {"DATE", TitleField::Date, ""},
      {"Hinweis", std::nullopt, ""},
      {"\xC4\xB0ndex A", std::nullopt, ""},  // İ lower-cases to "i" and U+0307, a mark
  };
  for (const auto& c : cases) {
    const auto l = labelled(c.text);
    // A fatal check, because the lines below dereference both optionals and may do so only when
    // the two agree.
    ASSERT_EQ(l.has_value(), c.field.has_value()) << c.text;
    if (!l) continue;
    EXPECT_EQ(l->first, *c.field) << c.text;
    EXPECT_EQ(l->second, c.value) << c.text;
  }
  // Two parts of a line that name different fields cancel each other, while parts naming the same
  // field, or one label beside plain text, still give that field.
  EXPECT_FALSE(field_of("Ma\xC3\x9F" "stab 1:1 | Blatt 1/2"));
  EXPECT_EQ(field_of("Blatt 1/2 | Sheet 1/2"), TitleField::Sheet);
  EXPECT_EQ(field_of("x; Werkstoff S235"), TitleField::Material);
  EXPECT_FALSE(field_of("Hinweis"));
}

TEST(SheetsTitle, SheetNumbers) {
  using P = SheetPosition;
  EXPECT_EQ(sheet_number("2/3"), (P{2, 3}));
  EXPECT_EQ(sheet_number("2 von 3"), (P{2, 3}));
  EXPECT_EQ(sheet_number("1"), (P{1, std::nullopt}));
  // A total too large to hold is dropped and the sheet number stays, but an oversized sheet number
  // leaves nothing to report.
  EXPECT_EQ(sheet_number("2/99999999999"), (P{2, std::nullopt}));
  for (const char* none : {"3/2", "0", "1/2/3", "Seite 1 von 2", "x", "99999999999"})
    EXPECT_FALSE(sheet_number(none)) << none;
}

// A line whose box is 0.6 times the size wide per byte: "DATE" at 2.5 is 6 wide, so at x = 100 it
// ends at 106. The width is taken before the text is moved away.
Line line(std::string text, double x, double y, double size = 2.5) {
  const double w = 0.6 * size * static_cast<double>(text.size());
  return Line{std::move(text), x, y, size, 0, {x, y, x + w, y + size}};
}

// Returns by value, so the candidate outlives a temporary Title passed in.
std::optional<Candidate> first(const Title& t, TitleField f) { return t.said(f).first; }

TEST(SheetsTitle, BareLabels) {
  const Line date = line("DATE", 100, 50);
  const Title right = read({date, line("2024-05-01", date.box[2] + 20, 50)});
  ASSERT_TRUE(first(right, TitleField::Date));
  EXPECT_EQ(first(right, TitleField::Date)->value, "2024-05-01");
  EXPECT_EQ(first(right, TitleField::Date)->box[0], date.box[2] + 20);
  // The same value as above, 70 from the label's right edge instead of 20, is out of reach.
  EXPECT_FALSE(first(read({date, line("2024-05-01", date.box[2] + 70, 50)}), TitleField::Date));
  const Title below = read({date, line("12.03.2024", 100, 46)});
  ASSERT_TRUE(first(below, TitleField::Date));
  EXPECT_EQ(first(below, TitleField::Date)->value, "12.03.2024");
  const Line scale = line("Scale", 10, 10);
  // A neighbour that is itself a label is not a value, so neither of the two gets one.
  const Title labels = read({scale, line("Material", scale.box[2] + 5, 10)});
  EXPECT_TRUE(labels.fields.empty());
  // The label has no value of its own but more text follows it, so neither "x" nor the line to its
  // right is taken.
  const Line material = line("Material: ; x", 10, 30);
  EXPECT_TRUE(read({material, line("S235", material.box[2] + 5, 30)}).fields.empty());
}

// The fields as text, boxes bit for bit (a NaN box equals itself).
std::string shown(const Title& t) {
  std::string out;
  for (const auto& [field, list] : t.fields)
    for (const Candidate& c : list) {
      out += std::to_string(static_cast<int>(field)) + " " + c.value;
      for (double v : c.box) out += " " + std::to_string(std::bit_cast<std::uint64_t>(v));
      out += "\n";
    }
  return out;
}

// Bare labels' values searched among the lines within reach give what searching every line
// gives: crowded pages of labels, values and other lines in the order text::lines gives, some with
// a size far above the rest, a size that is NaN, or lines at an infinite height.
TEST(SheetsTitle, NeighboursWithinReachAreThoseOfTheWholeSearch) {
  // The fixed seed makes a failing page, named by its number in the message, come up again on the
  // next run.
  std::mt19937 random(5);
  const char* texts[] = {"Datum", "DATE", "Material", "Scale", "Blatt", "Rev", "Dicke",
                         "2024-05-01", "12.03.2024", "S235", "1:2", "2/3", "B", "3 mm", "x"};
  const double sizes[] = {2.5, 3.5, 2, 40, std::nan("")};
  const double heights[] = {0, 1, 2, 3.5, 4, 8, 12, -1e300, INFINITY, -INFINITY};
  std::size_t found = 0;
  for (int page = 0; page < 300; ++page) {
    std::vector<Line> lines;
    const int n = 2 + page % 40;
    for (int k = 0; k < n; ++k) {
      // Every fourth page may draw 40 and NaN as well; the others stay with the first three sizes.
      // Every fifth page takes the extreme heights, so page 20, for one, mixes both.
      const double size = sizes[random() % (page % 4 == 0 ? 5 : 3)];
      const double y = page % 5 == 0 ? heights[random() % 10] : static_cast<double>(random() % 20) * 0.7;
      Line l = line(texts[random() % 15], static_cast<double>(random() % 8) * 6, y, size);
      lines.push_back(l);
    }
    // The heights hold infinities but no NaN, so this comparison is a valid ordering; lines of
    // equal height keep the order they were drawn in.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.y > b.y; });
    const Title within = read_title(lines, false);
    EXPECT_EQ(shown(within), shown(read_title(lines, true))) << page;
    for (const auto& [field, list] : within.fields) found += list.size();
  }
  // Without this, two searches that both found nothing would pass as equal.
  EXPECT_GT(found, 300u);  // the pages do hold values found
}

TEST(SheetsTitle, ValuesAndCandidates) {
  const struct {
    const char* text;
    TitleField field;
    bool taken;
  } cases[] = {
      {"Rev A", TitleField::Revision, true},   {"Rev B2", TitleField::Revision, true},
      {"Rev 03", TitleField::Revision, true},  {"Rev 1 2", TitleField::Revision, false},
      {"Rev ABCDEFG", TitleField::Revision, false}, {"Dicke 3 mm", TitleField::Thickness, true},
      {"Dicke n/a", TitleField::Thickness, false}, {"Datum 05/24", TitleField::Date, true},
      {"Datum 5/24", TitleField::Date, false},  {"Blatt 3/2", TitleField::Sheet, false},
  };
  // A refused value leaves no entry at all for its field, hence a count of 0 and not an empty
  // list.
  for (const auto& c : cases)
    EXPECT_EQ(read({line(c.text, 0, 0)}).fields.count(c.field), c.taken ? 1u : 0u) << c.text;

  const Title both = read({line("Werkstoff: S235 | Dicke: 3 mm", 0, 0)});
  EXPECT_EQ(first(both, TitleField::Material)->value, "S235");
  EXPECT_EQ(first(both, TitleField::Thickness)->value, "3 mm");

  // Numbers differing only in the case of A to Z are one value, given in the spelling that came
  // first; Ä and ä further down stay two values.
  const Title same = read({line("Drawing no AB-12", 0, 0), line("Zeichnungsnummer ab-12", 0, 20)});
  EXPECT_EQ(same.said(TitleField::Number).kind, Said::Kind::One);
  EXPECT_EQ(same.said(TitleField::Number).first->value, "AB-12");
  EXPECT_EQ(read({line("dwg no AB-12", 0, 0), line("dwg no AB-13", 0, 20)}).said(TitleField::Number).kind,
            Said::Kind::Ambiguous);
  EXPECT_EQ(read({line("dwg no \xC3\x84", 0, 0), line("dwg no \xC3\xA4", 0, 20)}).said(TitleField::Number).kind,
            Said::Kind::Ambiguous);
  EXPECT_EQ(read({}).said(TitleField::Number).kind, Said::Kind::Nothing);

  // One line right of one bare label and below another of the same field: entered once.
  const Line a = line("Datum", 0, 50);
  // The first label is 7.5 wide, so the value starts at 12.5, level with that label and 3 below
  // the second one, and both labels reach it.
  const Line value = line("2024-01-02", a.box[2] + 5, 50);
  const Line b = line("Datum", value.box[0], 53);
  const Title once = read({b, a, value});
  EXPECT_EQ(once.fields.at(TitleField::Date).size(), 1u);
}

TEST(SheetsTitle, Names) {
  EXPECT_EQ(name_of(TitleField::Thickness), "thickness");
  EXPECT_EQ(statement_of(TitleField::Part), text::Statement::Number);
  EXPECT_EQ(statement_of(TitleField::Sheet), text::Statement::SheetNumber);
}

}  // namespace
}  // namespace kavrin_sheets::title
