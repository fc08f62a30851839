// Mark-ups as the programs users open them in read them: xmllint and rsvg-convert for the SVG,
// ezdxf and our own DXF reader for the DXF.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "consumer.hpp"
#include "kavrin_io_dxf/read.hpp"
#include "kavrin_report/markup/writers.hpp"

namespace kavrin_report::markup {
namespace {

namespace consumer = kavrin_zip::testing::consumer;
using drawing::Segment;
using drawing::View;

// Draws four straight sides, an arc, a circle and a curve of three points. The shift makes two
// revisions differ: it moves the arc and the end of the side next to it, and makes the hole
// larger.
View sample_view(double shift) {
  View view;
  view.bbox_mm = drawing::Box{0, 0, 100, 50};
  drawing::Contour outline;
  outline.process = "cut";
  outline.closed = true;
  outline.segments = {Segment{Segment::Line{{0, 0}, {100, 0}}},
                      Segment{Segment::Line{{100, 0}, {100, 50}}},
                      Segment{Segment::Arc{{90 + shift, 50}, 10, 0, std::numbers::pi, {100, 50}, {80 + shift, 50}}},
                      Segment{Segment::Line{{80 + shift, 50}, {0, 50}}},
                      Segment{Segment::Line{{0, 50}, {0, 0}}}};
  drawing::Contour hole;
  hole.process = "cut";
  hole.closed = true;
  hole.segments = {Segment{Segment::Circle{{20, 25}, 5 + shift}}};
  drawing::Contour text;
  text.process = "etch";
  text.segments = {Segment{Segment::Curve{{{40, 10}, {45, 15}, {50, 10}}}}};
  view.paths = {outline, hole, text};
  return view;
}

// Keeps pointers to both views, so they must outlive the sheet. The placement moves drawing A
// only.
Sheet sample_sheet(const View& a, const View& b) {
  Sheet sheet;
  sheet.a = &a;
  sheet.b = &b;
  sheet.placement = kavrin_model::contract::Transform{0.1, {2, -3}, true};
  // The numbers need not follow one another; each is written as the text beside its box.
  sheet.marks = {{1, {15, 20, 25, 30}}, {3, {80, 40, 100, 60}}};
  // The notes carry what needs escaping: markup characters, U+FFFE, letters outside ASCII, a
  // character above U+FFFF and a control character.
  sheet.notes = {"Review drawing made by Kavrin. Not production data.", "P-100 \xC2\xB7 modified",
                 "KAVRIN_A: Revision A, moved onto revision B", "1: Hole <5 mm> & \"more\" \xEF\xBF\xBE",
                 "3: Ma\xC3\x9F \xF0\x9F\x98\x80 \x01"};
  sheet.min = {-10, -60};
  sheet.max = {110, 60};
  return sheet;
}

TEST(MarkupConsumers, XmllintAndRsvgTakeTheSvg) {
  if (!consumer::have("xmllint") || !consumer::have("rsvg-convert"))
    GTEST_SKIP() << "xmllint or rsvg-convert is not installed";
  const View a = sample_view(0), b = sample_view(1);
  auto svg = svg_document(sample_sheet(a, b));
  ASSERT_TRUE(svg.has_value());
  consumer::Scratch scratch;
  const std::string path = scratch.file("markup.svg", *svg);
  // With --noout the tree is not printed, so the output holds just the messages shown on failure.
  const auto lint = consumer::run("xmllint --noout " + path);
  EXPECT_EQ(lint.status, 0) << lint.output;
  const auto render = consumer::run("rsvg-convert -o " + scratch.path("markup.png") + " " + path);
  EXPECT_EQ(render.status, 0) << render.output;
  // Asks only that an image of some size was written, not what it shows.
  EXPECT_GT(scratch.read("markup.png").size(), 100u);
}

TEST(MarkupConsumers, EzdxfAndOurReaderTakeTheDxf) {
  const View a = sample_view(0), b = sample_view(1);
  auto dxf = dxf_document(sample_sheet(a, b));
  ASSERT_TRUE(dxf.has_value());

  auto drawing = kavrin_io_dxf::read(*dxf);
  ASSERT_TRUE(drawing.ok());
  std::map<std::string, std::map<std::string, int>> kinds;  // layer → entity kind → count
  for (const auto& entity : drawing->entities) {
    // Indexed by the reader's kind number, so the order has to match the reader's.
    static constexpr const char* names[] = {"LINE", "CIRCLE", "ARC", "POLYLINE", "ELLIPSE", "SPLINE", "TEXT", "POINT", "ANNOTATION"};
    ++kinds[std::string(drawing->layer(entity))][names[entity.kind()]];
    if (const auto* line = entity.get_if<kavrin_geom::shape::Line>(); line && drawing->layer(entity) == "KAVRIN_B") {
      EXPECT_TRUE(std::isfinite(line->a.x));
    }
  }
  // Six lines are the four straight sides and the two pieces of the curve. Comparing whole maps
  // also fails on a kind that should not be there.
  EXPECT_EQ(kinds["KAVRIN_A"], (std::map<std::string, int>{{"LINE", 6}, {"ARC", 1}, {"CIRCLE", 1}}));
  EXPECT_EQ(kinds["KAVRIN_B"], (std::map<std::string, int>{{"LINE", 6}, {"ARC", 1}, {"CIRCLE", 1}}));
  // Two marks give four sides and one number each.
  EXPECT_EQ(kinds["KAVRIN_CHANGES"], (std::map<std::string, int>{{"LINE", 8}, {"TEXT", 2}}));
  EXPECT_EQ(kinds["KAVRIN_NOTE"], (std::map<std::string, int>{{"TEXT", 5}}));
  EXPECT_EQ(drawing->layers, (std::vector<std::string>{"KAVRIN_A", "KAVRIN_B", "KAVRIN_CHANGES", "KAVRIN_NOTE"}));
  // B's coordinates come back as written.
  bool found = false;
  for (const auto& entity : drawing->entities) {
    // A has a circle too, moved by the placement, so the layer picks the right one. B has no
    // placement, and its radius is 5 + 1.
    if (const auto* circle = entity.get_if<kavrin_geom::shape::Circle>(); circle && drawing->layer(entity) == "KAVRIN_B") {
      EXPECT_EQ(circle->centre.x, 20);
      EXPECT_EQ(circle->centre.y, 25);
      EXPECT_EQ(circle->radius, 6);
      found = true;
    }
  }
  // Without this, a missing circle would pass, as the loop would compare nothing.
  EXPECT_TRUE(found);

  // The skip comes this late so that the checks with our own reader run even where ezdxf is not
  // installed.
  if (!consumer::have_python_module("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
  consumer::Scratch scratch;
  const std::string path = scratch.file("markup.dxf", *dxf);
  // A failed read or audit raises an exception, which ends Python with a status other than 0. The
  // counts are printed for the check on the output below.
  const std::string script = scratch.file("check.py", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
assert not auditor.has_errors, [str(e) for e in auditor.errors]
counts = {}
for e in doc.modelspace():
    counts[(e.dxf.layer, e.dxftype())] = counts.get((e.dxf.layer, e.dxftype()), 0) + 1
print(sorted(counts.items()))
)");
  const auto outcome = consumer::run(consumer::python + " " + script + " " + path);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // Looks for one entry as Python prints it: the five notes, each still a single TEXT after
  // escaping.
  EXPECT_NE(outcome.output.find("(('KAVRIN_NOTE', 'TEXT'), 5)"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace kavrin_report::markup
