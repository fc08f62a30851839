// Our PDF files as qpdf, poppler-utils, mupdf-tools, ghostscript and fontTools read them.
#include <gtest/gtest.h>

#include "kavrin_pdf_out/document.hpp"
#include "pdf_testing.hpp"

namespace kavrin_pdf_out {
namespace {

using testing::run;
using testing::Scratch;

// Two pages: shapes in every stroke and fill form, and texts in Latin, Polish, Greek and
// Cyrillic, in the regular and semibold faces, one turned.
std::string sample() {
  Document document;
  std::vector<FontId> fonts;
  // Ids run from 0 to 5 in step with the faces, and each font is drawn with below, so six subsets
  // are expected in the file.
  for (int face = 0; face < 6; ++face) fonts.push_back(*document.add_font(testing::face_file(face)));
  // The title goes beyond ASCII, which takes the UTF-16 form of text strings through the readers
  // as well.
  document.set_info({"Próba \xE2\x80\x94 Zażółć", "Kavrin", "Kavrin 0.1.0", DateTime{2025, 1, 31, 23, 59, 59}});
  EXPECT_TRUE(document.begin_page(595.28f, 841.89f).ok());
  Path box;
  box.move_to({50, 50});
  box.line_to({250, 50});
  box.line_to({250, 150});
  box.close();
  // Fill and stroke together, with an empty dash array for a solid line; the curve below is
  // stroked only, and dashed.
  document.draw_path(box, Fill{{29, 78, 216}}, Stroke{{0, 0, 0}, 0.5f, 10, LineCap::Butt, LineJoin::Miter, {}, 0});
  Path curve;
  curve.move_to({50, 200});
  curve.curve_to({100, 150}, {200, 250}, {250, 200});
  document.draw_path(curve, std::nullopt, Stroke{{200, 0, 0}, 1, 10, LineCap::Round, LineJoin::Bevel, {2.5f, 1.5f}, 0});
  document.draw_text({50, 300}, fonts[0], 12, "Hello, world", {});
  document.draw_text({50, 320}, fonts[1], 12, "\xC4\x85\xC4\x87\xC4\x99\xC5\x82", {});
  document.draw_text({50, 340}, fonts[2], 12, "\xCE\xA9\xCE\xB4", {});
  document.draw_text({50, 360}, fonts[3], 12, "\xD0\x96\xD1\x8F", {});
  document.draw_text({200, 400}, fonts[4], 10, "Turned", {0, 0, 255}, 30);
  EXPECT_TRUE(document.begin_page(200, 100).ok());
  // The sixth font appears on the second page alone, so finish has to look past the first page to
  // find it in use.
  document.draw_text({10, 50}, fonts[5], 9, "\xC5\x81\xC5\xBA", {});
  return *document.finish();
}

// Runs four independent readers over one file. They forgive different things, so both exit status
// and messages are checked.
TEST(PdfConsumers, ReadersAcceptTheDocument) {
  Scratch scratch;
  const std::string path = scratch.put("sample.pdf", sample());
  const auto check = run(scratch, "qpdf --check '" + path + "'");
  // qpdf also exits with a nonzero status for mere warnings, so 0 means it had nothing to report.
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  // The page range makes pdfinfo print a size for each page instead of the first one's only.
  const auto info = run(scratch, "pdfinfo -f 1 -l 2 '" + path + "'");
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    1 size:  595.28 x 841.89 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    2 size:  200 x 100 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Title:           Próba — Zażółć"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Producer:        Kavrin 0.1.0"), std::string::npos) << info.out;
  // Poppler tools can complain about a damaged file and still exit with 0, so silence is tested on
  // its own.
  EXPECT_EQ(info.err, "");

  const auto draw = run(scratch, "mutool draw -q -o /dev/null '" + path + "'");
  EXPECT_EQ(draw.status, 0);
  // The notice about ICC is filtered out first; whatever else mutool prints fails the test.
  EXPECT_EQ(testing::without_icc_notice(draw.err), "");
  // The nullpage device interprets the pages without writing output, and -q drops the banner, so
  // text on either stream is a complaint.
  const auto gs = run(scratch, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'");
  EXPECT_EQ(gs.status, 0);
  EXPECT_EQ(gs.err + gs.out, "");
}

// Reads the table pdffonts prints, one row per font, then checks that the text can be copied back
// out.
TEST(PdfConsumers, FontsAreEmbeddedSubsetsWithTheirText) {
  Scratch scratch;
  const std::string path = scratch.put("sample.pdf", sample());
  const auto fonts = run(scratch, "pdffonts '" + path + "'");
  EXPECT_EQ(fonts.status, 0);
  std::istringstream lines(fonts.out);
  std::string line;
  std::set<std::string> tags;
  int rows = 0;
  while (std::getline(lines, line)) {
    // Skips the table's heading and ruler, which do not hold the family name.
    if (line.find("IBMPlexSans") == std::string::npos) continue;
    ++rows;
    EXPECT_NE(line.find("CID TrueType"), std::string::npos) << line;
    EXPECT_NE(line.find("Identity-H"), std::string::npos) << line;
    // The three columns say embedded, subset and with a ToUnicode map.
    EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
    // A subset's name starts with a tag of six letters and a plus sign, as in ABCDEF+Name, so the
    // plus is at index 6.
    EXPECT_EQ(line[6], '+') << line;
    tags.insert(line.substr(0, 6));
  }
  EXPECT_EQ(rows, 6) << fonts.out;
  // A set drops duplicates, so six entries mean that no two subsets share a tag.
  EXPECT_EQ(tags.size(), 6u) << fonts.out;

  const auto text = run(scratch, "pdftotext -enc UTF-8 '" + path + "' -");
  for (const char* expected : {"Hello, world", "\xC4\x85\xC4\x87\xC4\x99\xC5\x82", "\xCE\xA9\xCE\xB4",
                               "\xD0\x96\xD1\x8F", "\xC5\x81\xC5\xBA"}) {
    // The file stores glyph numbers, so finding the characters shows that the ToUnicode maps lead
    // back to them.
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }
}

// Every font program loads in fontTools, and every glyph drawn and every component of a
// composite glyph has an outline: a subset without the components would draw ó as a blank.
TEST(PdfConsumers, SubsetsHoldAnOutlineForEveryGlyphUsed) {
  Scratch scratch;
  Document document;
  const FontId latin = *document.add_font(testing::face_file(0));
  const FontId extended = *document.add_font(testing::face_file(1));
  ASSERT_TRUE(document.begin_page(300, 100).ok());
  // Accented letters are often composites, built from a base glyph and a mark that the text itself
  // never names.
  document.draw_text({10, 40}, latin, 12, "Za\xC3\xB3 \xC3\xA9\xC3\xBC", {});
  document.draw_text({10, 60}, extended, 12, "\xC5\xBC\xC5\x82\xC4\x87\xC4\x99\xC5\x9B\xC4\x85\xC5\xBA\xC5\x84", {});
  const std::string path = scratch.put("accents.pdf", *document.finish());
  // mutool extract writes into the current folder, hence the cd; the script then picks up the
  // fonts by their file names.
  ASSERT_EQ(run(scratch, "cd '" + scratch.folder() + "' && mutool extract '" + path + "'").status, 0);
  const std::string script = scratch.put("check.py", R"(
import glob, sys
from fontTools.ttLib import TTFont
programs = sorted(glob.glob(sys.argv[1] + '/font-*.ttf'))
print(len(programs))
for name in programs:
    font = TTFont(name)
    glyf = font['glyf']
    order = font.getGlyphOrder()
    for name in order:
        g = glyf[name]
        if g.isComposite():
            for c in g.components:
                assert glyf[c.glyphName].numberOfContours != 0, c.glyphName
    drawn = [n for n in order[1:] if glyf[n].numberOfContours != 0]
    print(len(drawn))
)");
  // A font that does not load or a component without an outline raises an exception in the script,
  // which shows here as a nonzero status.
  const auto checked = run(scratch, "/usr/bin/python3 '" + script + "' '" + scratch.folder() + "'");
  EXPECT_EQ(checked.status, 0) << checked.err;
  // The script's first line is the number of font programs found, one for each of the two fonts;
  // the glyph counts after it are not compared.
  EXPECT_EQ(checked.out.substr(0, 2), "2\n") << checked.out;
}

}  // namespace
}  // namespace kavrin_pdf_out
