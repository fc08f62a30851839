/*
 * Composes small PDF files in memory, each aimed at one feature or kind of damage a reader has to
 * cope with. The helpers write page entries and content operators by hand and leave the file
 * structure to the PDF writer. Objects that a page refers to are added to a PdfWriter first,
 * because their numbers go into the page's resources, and that same writer must then write the
 * document. The named fixtures gather these files in one list, while the parameterised builders
 * make files of a chosen size.
 */
#include "fixtures.hpp"

#include <stdexcept>

#include "pdf_writer.hpp"

namespace kavrin_readers::testing {
namespace {

std::string with_image(std::string_view space, int bits, std::string_view samples, int w, int h,
                       bool mask = false) {
  PdfWriter writer;
  // The returned object number is what /Im1 refers to in the resources below.
  const int im = image(writer, w, h, space, bits, samples, true, mask);
  Document document;
  // The matrix stretches the unit square of the picture to 100 × 50 points with its lower left
  // corner at (10, 20), whatever its pixel size.
  document.pages.push_back({"/MediaBox [0 0 595 842]", "q 100 0 0 50 10 20 cm /Im1 Do Q",
                            "/XObject << /Im1 " + std::to_string(im) + " 0 R >>"});
  return write(writer, document);
}

// Entries given as pages_entries go to the page tree instead of the page, which is how a test gets
// inherited attributes. The content is the same short line each time, so only the entries differ.
std::string with_page(std::string entries, std::string pages_entries = "") {
  Document document;
  document.pages.push_back({std::move(entries), "0 0 m 10 0 l S", ""});
  document.pages_entries = std::move(pages_entries);
  return write(document);
}

// One page that uses a form, a tiling pattern and a shading. The form's matrix moves its line by
// (5, 5), so it runs from (5, 5) to (25, 5).
std::string form_and_pattern() {
  PdfWriter writer;
  const int form = writer.stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 5 5]",
      "0 0 m 20 0 l S");
  const int pattern = writer.stream(
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
      "/YStep 10 /Resources << >>",
      "0 0 m 10 10 l S");
  const int shading = writer.add(
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << "
      "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>");
  Document document;
  // The resource names here must match those used in the content, and the numbers come from the
  // three objects added above.
  document.pages.push_back(
      {"/MediaBox [0 0 595 842]",
       "/Fm1 Do /Pattern cs /P1 scn 0 0 50 50 re f /Sh1 sh",
       "/XObject << /Fm1 " + std::to_string(form) + " 0 R >> /Pattern << /P1 " +
           std::to_string(pattern) + " 0 R >> /Shading << /Sh1 " + std::to_string(shading) +
           " 0 R >>"});
  return write(writer, document);
}

}  // namespace

std::string pages(int count) {
  Document document;
  for (int i = 0; i < count; ++i) document.pages.push_back({"", "0 0 m 10 0 l S", ""});
  // The pages have no box of their own and inherit this one.
  document.pages_entries = "/MediaBox [0 0 595 842]";
  return write(document);
}

std::string big_grey_image(int w, int h, unsigned char level) {
  PdfWriter writer;
  // Widening w before the multiplication keeps a large picture from overflowing int. There is one
  // byte per pixel, all of the same level.
  const std::string samples(static_cast<std::size_t>(w) * h, static_cast<char>(level));
  const int im = image(writer, w, h, "/DeviceGray", 8, samples);
  Document document;
  document.pages.push_back({"/MediaBox [0 0 595 842]", "q 595 0 0 842 0 0 cm /Im1 Do Q",
                            "/XObject << /Im1 " + std::to_string(im) + " 0 R >>"});
  return write(writer, document);
}

std::string many_texts(int count) {
  std::string content = "BT /F1 1 Tf";
  for (int i = 0; i < count; ++i) {
    // Tm sets the position absolutely, so the items do not run on from each other. They form rows
    // of 500: item 750 stands at (250, 1).
    content += " 1 0 0 1 " + std::to_string(i % 500) + " " + std::to_string(i / 500) +
               " Tm (a) Tj";
  }
  content += " ET";
  return one_page(content);
}

// Builds every file anew on each call. Names are the keys for writer_fixture, which returns the
// first match, so they must stay unique.
std::vector<Fixture> writer_fixtures() {
  const std::string plain = one_page("0 0 m 10 0 l S");
  // Some values sit near a boundary or need working out. A /Rotate of 450 is a full turn plus 90,
  // -90 equals 270, and 45 is no multiple of 90. 56,700 points are 20,002.5 mm, just past the
  // 20,000 mm limit. In "tj-gap", -3000 at size 12 opens a gap of 36 points, while the -20 of
  // "tj-kern" moves only 0.24. Sample strings carry an explicit length because a zero byte would
  // otherwise end them.
  std::vector<Fixture> all = {
      {"plain", plain},
      {"crop-box", with_page("/MediaBox [0 0 595 842] /CropBox [10 10 585 832]")},
      {"rotate-450", with_page("/MediaBox [0 0 595 842] /Rotate 450")},
      {"rotate-minus-90", with_page("/MediaBox [0 0 595 842] /Rotate -90")},
      {"rotate-45", with_page("/MediaBox [0 0 595 842] /Rotate 45")},
      {"user-unit-2", with_page("/MediaBox [0 0 595 842] /UserUnit 2")},
      {"inherited", with_page("", "/MediaBox [0 0 842 595] /Rotate 180")},
      {"too-long", with_page("/MediaBox [0 0 56700 100]")},
      {"line", one_page("2 0 0 2 10 20 cm 0 0 m 10 0 l S")},
      {"rect-fill", one_page("10 10 100 50 re f")},
      {"fill-stroke-B", one_page("0 0 m 10 0 l 10 10 l B")},
      {"fill-stroke-B*", one_page("0 0 m 10 0 l 10 10 l B*")},
      {"fill-stroke-b", one_page("0 0 m 10 0 l 10 10 l b")},
      {"fill-stroke-b*", one_page("0 0 m 10 0 l 10 10 l b*")},
      {"fill-then-stroke", one_page("0 0 m 10 0 l 10 10 l f 0 0 m 10 0 l 10 10 l S")},
      {"curves", one_page("0 0 m 10 10 20 10 30 0 c 40 10 50 0 v 60 10 70 0 y S")},
      {"unpainted", one_page("0 0 m 10 0 l n 0 0 m 10 0 l W n")},
      {"width", one_page("3 0 0 3 0 0 cm 2 w 0 0 m 10 0 l S")},
      {"hello", one_page("BT /F1 12 Tf 1 0 0 1 100 700 Tm (Hello) Tj ET")},
      {"tj-gap", one_page("BT /F1 12 Tf 1 0 0 1 100 700 Tm [(Material) -3000 (S235)] TJ ET")},
      {"tj-kern", one_page("BT /F1 12 Tf 1 0 0 1 100 700 Tm [(Mate) -20 (rial)] TJ ET")},
      {"invisible", one_page("BT /F1 12 Tf 3 Tr 1 0 0 1 100 700 Tm (Hidden) Tj ET")},
      {"fill-stroke-text", one_page("BT /F1 12 Tf 2 Tr 1 0 0 1 100 700 Tm (Twice) Tj ET")},
      {"clip-text", one_page("BT /F1 12 Tf 7 Tr 1 0 0 1 100 700 Tm (Clip) Tj ET")},
      {"two-texts", one_page("BT /F1 12 Tf 1 Tr 1 0 0 1 100 700 Tm (Same) Tj ET "
                             "BT /F1 12 Tf 0 Tr 1 0 0 1 100 700 Tm (Same) Tj ET")},
      {"grey-image", with_image("/DeviceGray", 8, std::string("\x00\x40\x80\xff\x10\x20\x30\x40", 8), 4, 2)},
      {"rgb-image", with_image("/DeviceRGB", 8, std::string("\xff\x00\x00", 3), 1, 1)},
      {"cmyk-image", with_image("/DeviceCMYK", 8, std::string("\x00\x00\x00\xff", 4), 1, 1)},
      {"bit-image", with_image("/DeviceGray", 1, std::string("\xa0", 1), 3, 1)},
      {"mask-image", with_image("", 1, std::string("\xa0", 1), 3, 1, true)},
      {"inline-image", one_page("q 10 0 0 10 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x11\x22 EI Q")},
      {"form-pattern-shading", form_and_pattern()},
      {"shifted-xref", shifted_xref(plain, 7)},
      {"truncated", plain.substr(0, plain.size() / 2)},
      {"junk-1019", behind_junk(plain, 1019)},
      {"junk-1020", behind_junk(plain, 1020)},
      {"no-pdf", "this is no PDF at all"},
      {"owner-password", encrypted(plain, "", "owner")},
      {"user-password", encrypted(plain, "user", "owner")},
  };
  return all;
}

std::string writer_fixture(const std::string& name) {
  for (Fixture& f : writer_fixtures()) {
    // The list is a temporary owned by this loop, so the bytes can be moved out instead of copied.
    if (f.name == name) return std::move(f.pdf);
  }
  // A misspelt name stops the test with that name instead of passing on an empty file.
  throw std::invalid_argument("no fixture " + name);
}

}  // namespace kavrin_readers::testing
