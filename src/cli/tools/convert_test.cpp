// The convert command end to end: its choices of output, its complaints, the PDF scale line.
#include <gtest/gtest.h>

#include "dxf_plate.hpp"
#include "program_run.hpp"

namespace kavrin {
namespace {

using kavrin_inspect::testing::plate;
using testing::contents;
using testing::run;
using testing::Scratch;

// Without a newline, find gives npos and substr returns the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Every case must end with status 3, print nothing on standard output and leave out.pdf absent.
// The cases share that path, so a file left by one would also fail those after it.
TEST(ConvertCommand, ComplaintsWriteNothing) {
  Scratch scratch;
  const std::string dxf = scratch.file("part.dxf", plate(100, 50).dxf());
  const std::string unitless = scratch.file("plain.dxf", plate(100, 50).no_units().dxf());
  // The same plate as part.dxf; it is the option CUT=ignore in its case that leaves nothing to
  // draw.
  const std::string etched = scratch.file("etched.dxf", plate(100, 50).dxf());
  // A bare PDF header, enough to be a file that is not a DXF drawing.
  const std::string pdf = scratch.file("sheet.pdf", "%PDF-1.7\n");
  const std::string out = scratch / "out.pdf";
  const std::string wrong_out = "kavrin: --out names an .svg or a .pdf file; --paper goes with a PDF";
  // Only the start of the usage text, which is why the first line is checked as a prefix below.
  const std::string usage = "usage: kavrin compare";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the start of standard error's first line
  } cases[] = {
      {{"convert", dxf}, usage},
      {{"convert", "--out", out}, usage},
      {{"convert", dxf, dxf, "--out", out}, usage},
      {{"convert", dxf, "--out", scratch / "part.SVG"}, wrong_out},
      {{"convert", dxf, "--out", scratch / "part"}, wrong_out},
      {{"convert", dxf, "--out", scratch / ".pdf"}, wrong_out},
      {{"convert", dxf, "--out", scratch / "part.svg", "--paper", "a4"}, wrong_out},
      {{"convert", dxf, "--out", out, "--paper", "A4"}, "kavrin: --paper is drawing, a4, a3 or letter"},
      // Nothing is read before the output is chosen.
      {{"convert", scratch / "missing.dxf", "--out", scratch / "x.png"}, wrong_out},
      {{"convert", pdf, "--out", out}, "kavrin: " + pdf + ": not a DXF drawing this program reads"},
      {{"convert", unitless, "--out", out},
       "kavrin: " + unitless + ": the drawing states no unit; say it with --unit"},
      {{"convert", etched, "--out", out, "--layer", "CUT=ignore"},
       "kavrin: " + etched + ": nothing to draw on the layers that are read; see facts, --layer and --others"},
      {{"convert", dxf, "--out", out, "--unit", "yard"},
       "kavrin: the unit is mm, inch, cm, m or ft; a layer is cut, etch or ignore"},
  };
  for (const Case& c : cases) {
    const auto ran = run(scratch, c.args);
    EXPECT_EQ(ran.status, 3) << c.message;
    EXPECT_TRUE(first_line(ran.err).starts_with(c.message)) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(contents(out), "<missing>");
  }
}

// Covers the SVG, which prints nothing, then a PDF for each paper with its exact scale line, and
// last the refusal to overwrite.
TEST(ConvertCommand, SvgAndPdfOnEachPaper) {
  Scratch scratch;
  // The 250 x 150 plate is expected on a page of 270 x 170, which leaves 10 mm on each side. It
  // also fits A4 and letter at true size, hence 1:1 there.
  const std::string dxf = scratch.file("part.dxf", plate(250, 150).hole(50, 50, 10).dxf());
  // This plate states no unit. Read as cm it is 2500 x 1500 mm, and on A3 the width decides: 2500
  // / (420 - 20) = 6.25.
  const std::string unitless = scratch.file("plain.dxf", plate(250, 150).no_units().dxf());
  // Too wide for A4 at true size: 1000 / (297 - 20) = 3.610, while the height would need only 300
  // / (210 - 20) = 1.579. The larger reduction wins.
  const std::string large = scratch.file("large.dxf", plate(1000, 300).dxf());

  const std::string svg = scratch / "part.svg";
  auto ran = run(scratch, {"convert", dxf, "--out", svg});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(contents(svg).find("<svg"), std::string::npos);

  struct Case {
    std::string drawing;
    std::vector<std::string> options;
    std::string line;  // after "{out}: "
  } cases[] = {
      {dxf, {}, "scale 1:1 on 270 x 170 mm"},
      {dxf, {"--paper", "drawing"}, "scale 1:1 on 270 x 170 mm"},
      {dxf, {"--paper", "a4"}, "scale 1:1 on 297 x 210 mm"},
      {dxf, {"--paper", "letter"}, "scale 1:1 on 279.4 x 215.9 mm"},
      {large, {"--paper", "a4"}, "scale 1:3.610 on 297 x 210 mm"},
      {unitless, {"--unit", "cm", "--paper", "a3"}, "scale 1:6.250 on 420 x 297 mm"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    // Each case writes to a name of its own, because an existing file would be refused.
    const std::string out = scratch / ("page-" + std::to_string(++serial) + ".pdf");
    std::vector<std::string> args = {"convert", c.drawing, "--out", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ran = run(scratch, args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The whole of standard output is compared, so the scale line must be the only thing printed.
    EXPECT_EQ(ran.out, out + ": " + c.line + "\n");
    EXPECT_TRUE(contents(out).starts_with("%PDF-")) << out;
  }
  // An existing file is kept without --force.
  ran = run(scratch, {"convert", dxf, "--out", svg});
  // The SVG written at the start of this test is still there, so converting to the same path again
  // must fail.
  EXPECT_EQ(ran.status, 3);
}

}  // namespace
}  // namespace kavrin
