// kavrin-sample-sheets FOLDER SCENARIO: writes sample sheets and scans into FOLDER.
//   writer   the object writer's fixtures, one PDF each
//   sheets   a vector sheet and its next revision (sheet-a.pdf, sheet-b.pdf)
//   scans    the sheet scanned at 200 dpi, and turned, shifted, skewed, specked and blurred
//   window   a recognition window of dimension text as the recogniser's request
#include <cstdio>
#include <string>

#include "fixtures.hpp"
#include "painter.hpp"
#include "scan.hpp"

namespace {

using namespace kavrin_readers::testing;

bool save(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file) std::fclose(file);
  if (!written) std::fprintf(stderr, "kavrin-sample-sheets: cannot write %s\n", path.c_str());
  return written;
}

Sheet next_revision() {
  Sheet b;
  b.revision = "C";
  b.hole = 10.5;
  b.width = 122;
  return b;
}

bool scenario(const std::string& folder, const std::string& name) {
  bool ok = true;
  if (name == "writer") {
    for (const Fixture& f : writer_fixtures()) ok = save(folder, f.name + ".pdf", f.pdf) && ok;
  } else if (name == "sheets") {
    ok = save(folder, "sheet-a.pdf", sheet_pdf(Sheet{})) &&
         save(folder, "sheet-b.pdf", sheet_pdf(next_revision()));
  } else if (name == "scans") {
    const Grey a = sheet_picture(Sheet{}, 200);
    const Grey b = degrade(sheet_picture(next_revision(), 200), 200,
                           {.quarter_turns = 1, .shift_mm = 2, .skew_degrees = 0.3,
                            .scale = 1.005, .specks = 40, .seed = 7, .blur = 1});
    ok = save(folder, "scan-a.pdf", scan_pdf(a, 200)) &&
         save(folder, "scan-b.pdf", scan_pdf(b, 200, {.rotate_90 = true, .invisible_text = ""}));
  } else if (name == "window") {
    ok = save(folder, "window.pgm", pgm(text_window({"\xc3\x98" "10", "H7", "-0.1"}, 3.5).picture));
  } else {
    std::fprintf(stderr, "kavrin-sample-sheets: unknown scenario %s\n", name.c_str());
    return false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavrin-sample-sheets FOLDER writer|sheets|scans|window\n");
    return 2;
  }
  return scenario(argv[1], argv[2]) ? 0 : 1;
}
