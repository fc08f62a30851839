/*
 * Checks the DXF writer by reading its text back as pairs of code and value and comparing these
 * with numbers worked out by hand or written in the same plain form. Small builders make a view
 * from a list of segments and a sheet of 100 by 50 around it; the text then goes through
 * groups_of, entities and value. A sheet holds only pointers to its views, so a view has to
 * outlive the sheet made from it. The text escaping is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kavrin_model/json/write.hpp"
#include "kavrin_report/markup/writers.hpp"

namespace kavrin_report::markup {
namespace {

using drawing::Segment;
using drawing::View;
using kavrin_model::contract::Transform;

constexpr double kPi = std::numbers::pi;

using Groups = std::vector<std::pair<std::string, std::string>>;

// Reads two lines at a time, so it needs complete pairs whose value lines end in a newline, as
// dxf_document writes them. An empty text gives no groups.
Groups groups_of(const std::string& text) {
  Groups out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t code_end = text.find('\n', at);
    const std::size_t value_end = text.find('\n', code_end + 1);
    out.emplace_back(text.substr(at, code_end - at), text.substr(code_end + 1, value_end - code_end - 1));
    at = value_end + 1;
  }
  return out;
}

// The groups of every entity of `type`, each from its type group on.
std::vector<Groups> entities(const Groups& groups, const std::string& type) {
  std::vector<Groups> out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Code and value are compared together: LAYER, for one, also stands under code 2 as a table's
    // name.
    if (groups[i] != std::pair<std::string, std::string>{"0", type}) continue;
    Groups entity{groups[i]};
    // Code 0 starts the next entity or ENDSEC, so it closes this one; a value of "0" under another
    // code does not.
    for (std::size_t j = i + 1; j < groups.size() && groups[j].first != "0"; ++j) entity.push_back(groups[j]);
    out.push_back(entity);
  }
  return out;
}

// The first group with the code wins. The text for a missing code makes a comparison fail with
// something readable.
std::string value(const Groups& entity, const std::string& code) {
  for (const auto& [c, v] : entity)
    if (c == code) return v;
  return "(none)";
}

// The segments keep their order, and the writer follows it. The box has no effect on the DXF,
// whose size comes from the sheet's min and max.
View view_of(std::vector<Segment> segments) {
  View view;
  view.bbox_mm = drawing::Box{0, 0, 100, 50};
  drawing::Contour contour;
  contour.process = "cut";
  contour.segments = std::move(segments);
  view.paths.push_back(std::move(contour));
  return view;
}

// A null view draws nothing for its side. The placement stays empty, so drawing A is written where
// it is unless a test sets one.
Sheet sheet_of(const View* a, const View* b) {
  Sheet sheet;
  sheet.a = a;
  sheet.b = b;
  sheet.notes = {"note", "title"};
  sheet.min = {0, 0};
  sheet.max = {100, 50};
  return sheet;
}

// ASSERT macros need a function that returns void, so a refused document is reported here and goes
// on as an empty text.
std::string dxf(const Sheet& sheet) {
  auto text = dxf_document(sheet);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

TEST(MarkupDxf, FixedTextNotesAndMarks) {
  const View b = view_of({Segment{Segment::Line{{0, 0}, {100, 50}}}});
  Sheet sheet = sheet_of(nullptr, &b);
  sheet.marks.push_back({1, {10, 10, 20, 15}});
  const std::string text = dxf(sheet);
  // Searching backwards from position 0 can only match at the very start, so this compares the
  // fixed head of the file as a prefix.
  EXPECT_EQ(text.rfind("999\nKavrin review drawing. Not production data.\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n"
                       "AC1009\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n9\n$EXTMIN\n10\n0\n20\n0\n30\n0\n"
                       "9\n$EXTMAX\n10\n100\n20\n50\n30\n0\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\n"
                       "LTYPE\n70\n1\n0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n"
                       "0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n4\n0\nLAYER\n2\nKAVRIN_A\n70\n0\n62\n5\n6\nCONTINUOUS\n"
                       "0\nLAYER\n2\nKAVRIN_B\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nLAYER\n2\nKAVRIN_CHANGES\n70\n0\n"
                       "62\n1\n6\nCONTINUOUS\n0\nLAYER\n2\nKAVRIN_NOTE\n70\n0\n62\n8\n6\nCONTINUOUS\n0\nENDTAB\n"
                       "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n",
                       0),
            0u)
      << text;
  EXPECT_TRUE(text.ends_with("0\nENDSEC\n0\nEOF\n"));
  const Groups groups = groups_of(text);
  const auto texts = entities(groups, "TEXT");
  ASSERT_EQ(texts.size(), 3u);
  // The size is 100, so the text height is 3 and the margin 1.2: x is 20 + 2 * 1.2 and y is 15 -
  // 3.
  EXPECT_EQ(texts[0], (Groups{{"0", "TEXT"}, {"8", "KAVRIN_CHANGES"}, {"10", "22.4"}, {"20", "12"}, {"30", "0"},
                              {"40", "3"}, {"1", "1"}}));
  // The notes start 6 below the sheet's min, with 4.5 for each line: -6 - 4.5, then -6 - 9.
  EXPECT_EQ(value(texts[1], "20"), "-10.5");
  EXPECT_EQ(value(texts[2], "20"), "-15");
  EXPECT_EQ(value(texts[2], "1"), "title");
  const auto lines = entities(groups, "LINE");
  // Drawings are written before marks: one line of B, then the four sides of the mark's box.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(value(lines[0], "8"), "KAVRIN_B");
  // Start and end x of each side, in order round the box widened by 1.2: 10 becomes 8.8 and 20
  // becomes 21.2.
  const std::pair<const char*, const char*> sides[] = {{"8.8", "21.2"}, {"21.2", "21.2"}, {"21.2", "8.8"}, {"8.8", "8.8"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(value(lines[1 + i], "8"), "KAVRIN_CHANGES");
    EXPECT_EQ(value(lines[1 + i], "10"), sides[i].first) << i;
    EXPECT_EQ(value(lines[1 + i], "11"), sides[i].second) << i;
  }
  EXPECT_EQ(value(lines[1], "20"), "8.8");
  EXPECT_EQ(value(lines[2], "21"), "16.2");
  // In the layer table the name KAVRIN_A is followed by code 70; code 10 right after it would be
  // an entity of A, which has no view here.
  for (const char* type : {"MTEXT", "POLYLINE", "INSERT", "BLOCKS", "KAVRIN_A\n10"})
    EXPECT_EQ(text.find(type), std::string::npos) << type;
}

// The writer always gives the angles counter-clockwise, so a negative sweep or a mirrored
// placement swaps start and end, and both together cancel out.
TEST(MarkupDxf, ArcAngles) {
  struct Case {
    double sweep;
    bool on_a_mirrored;
    std::string start, end;
  };
  const Case cases[] = {{kPi, false, "0", "180"}, {-kPi, false, "180", "0"},
                        {kPi, true, "180", "0"},  {-kPi, true, "0", "180"}};
  for (const Case& c : cases) {
    const View view = view_of({Segment{Segment::Arc{{0, 0}, 10, 0, c.sweep, {10, 0}, {-10, 0}}}});
    Sheet sheet = c.on_a_mirrored ? sheet_of(&view, nullptr) : sheet_of(nullptr, &view);
    if (c.on_a_mirrored) sheet.placement = Transform{0, {0, 0}, true};
    const auto arcs = entities(groups_of(dxf(sheet)), "ARC");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(value(arcs[0], "50"), c.start) << c.sweep << " " << c.on_a_mirrored;
    EXPECT_EQ(value(arcs[0], "51"), c.end) << c.sweep << " " << c.on_a_mirrored;
    EXPECT_EQ(value(arcs[0], "40"), "10");
  }
  // An end just below the +x axis is close to 360 degrees, never negative.
  const View below = view_of({Segment{Segment::Arc{{0, 0}, 10, 0, 1.9 * kPi, {10, 0}, {10, -1e-9}}}});
  // Only the sign of the sweep counts for the angles; they come from the points. This end lies a
  // tiny negative angle from the axis, and 360 is added to it.
  const auto arcs = entities(groups_of(dxf(sheet_of(nullptr, &below))), "ARC");
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_GT(std::stod(value(arcs[0], "51")), 359.999);
}

TEST(MarkupDxf, CurvesAndCircles) {
  const View view = view_of({Segment{Segment::Curve{{{0, 0}, {1, 1}, {2, 0}}}}, Segment{Segment::Curve{{{5, 5}}}},
                             Segment{Segment::Circle{{5, 5}, 2}}});
  const Groups groups = groups_of(dxf(sheet_of(nullptr, &view)));
  // Three points make two lines; a curve of a single point makes none.
  EXPECT_EQ(entities(groups, "LINE").size(), 2u);
  const auto circles = entities(groups, "CIRCLE");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0], (Groups{{"0", "CIRCLE"}, {"8", "KAVRIN_B"}, {"10", "5"}, {"20", "5"}, {"30", "0"}, {"40", "2"}}));
}

// Each piece of a curve starts with the numbers of the point the piece before ends at, also
// while the text grows in the middle of the curve (numbers longer than the text expects).
TEST(MarkupDxf, CurvePiecesShareTheirPoints) {
  std::vector<drawing::Point> points;
  // Thirds and multiples of pi have long fractions. The small offset keeps x from being whole at
  // each third point: -1.0000001 instead of -1.
  for (int i = 0; i < 3000; ++i) points.push_back({-i / 3.0 - 1e-7, i * kPi + 0.1});
  const View view = view_of({Segment{Segment::Curve{points}}});
  const auto lines = entities(groups_of(dxf(sheet_of(nullptr, &view))), "LINE");
  ASSERT_EQ(lines.size(), points.size() - 1);
  // The same plain form the writer uses, so the numbers can be compared as text, digit for digit.
  auto plain = [](double v) {
    std::string text;
    kavrin_model::json::write_plain(text, v);
    return text;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Groups want{{"0", "LINE"},
                      {"8", "KAVRIN_B"},
                      {"10", plain(points[i][0])},
                      {"20", plain(points[i][1])},
                      {"30", "0"},
                      {"11", plain(points[i + 1][0])},
                      {"21", plain(points[i + 1][1])},
                      {"31", "0"}};
    ASSERT_EQ(lines[i], want) << "piece " << i;
  }
}

TEST(MarkupDxf, RefusesSizesThatAreNotFinite) {
  Sheet sheet = sheet_of(nullptr, nullptr);
  sheet.max = {1e308, 50};
  EXPECT_TRUE(dxf_document(sheet).has_value());  // S x 0.03 is finite, and nothing overflows
  sheet.min = {-1e308, 0};
  // The width overflows to infinity, and with it the height and place of the notes. The min and
  // max are finite themselves, so it is the notes that make the writer refuse.
  EXPECT_FALSE(dxf_document(sheet).has_value());
}

TEST(MarkupDxfText, Escaping) {
  EXPECT_EQ(dxf_text(""), "");
  EXPECT_EQ(dxf_text("Ma\xC3\x9F\t1~"), "Ma\\U+00DF 1~");
  // U+1F600 lies above U+FFFF and is written as its two UTF-16 units.
  EXPECT_EQ(dxf_text("\xF0\x9F\x98\x80"), "\\U+D83D\\U+DE00");
  EXPECT_EQ(dxf_text("a\xFF"), "a\\U+FFFD");
}

}  // namespace
}  // namespace kavrin_report::markup
