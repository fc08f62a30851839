// kavrin-sample-sheets FOLDER SCENARIO: writes sample sheets and scans into FOLDER.
//   writer      the object writer's fixtures, one PDF each
//   sheets      a vector sheet and its next revision (sheet-a.pdf, sheet-b.pdf)
//   scans       the sheet scanned at 200 dpi, and turned, shifted, skewed, specked and blurred
//   window      a recognition window of dimension text as the recogniser's request
//   deliveries  a quote and an order of sheets (FOLDER/quote, FOLDER/order), one change a file:
//                 fit.pdf            the holes' fit Ø10 H7 becomes Ø10 H8
//                 revision.pdf       the title block's revision A becomes B (labels on the
//                                    values' lines)
//                 turned.pdf         the same sheet, saved by the order with /Rotate 90
//                 holder.pdf         renamed holder-2004.pdf and saved again by the order, its
//                                    drawing number and content kept
//                 scan.pdf           a 200 dpi scan whose hole dimension Ø10 becomes Ø12
//                 scan-sideways.pdf  the same, the order's picture stored sideways in page space
//                                    and shown upright by /Rotate 90, as scanners write it
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "fixtures.hpp"
#include "painter.hpp"
#include "pdf_writer.hpp"
#include "scan.hpp"

namespace {

using namespace kavrin_readers::testing;

constexpr double kScanDpi = 200;

bool save(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file) std::fclose(file);
  if (!written) std::fprintf(stderr, "kavrin-sample-sheets: cannot write %s\n", path.c_str());
  return written;
}

bool folder_made(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "kavrin-sample-sheets: cannot make %s\n", path.c_str());
  return false;
}

Sheet next_revision() {
  Sheet b;
  b.revision = "C";
  b.hole = 10.5;
  b.width = 122;
  return b;
}

std::string scan_of(const Sheet& sheet) { return scan_pdf(sheet_picture(sheet, kScanDpi), kScanDpi); }

bool deliveries(const std::string& folder) {
  const std::string quote = folder + "/quote", order = folder + "/order";
  if (!folder_made(folder) || !folder_made(quote) || !folder_made(order)) return false;
  const Sheet fit{.number = "KV-2001"};
  Sheet fit_b = fit;
  fit_b.fit = "H8";
  const Sheet revision{.number = "KV-2002", .revision = "A", .labels_inline = true};
  Sheet revision_b = revision;
  revision_b.revision = "B";
  const Sheet turned{.number = "KV-2003"};
  const Sheet holder{.number = "KV-2004", .hole = 8};
  const Sheet scan{.number = "KV-2005", .a3 = false};
  Sheet scan_b = scan;
  scan_b.hole_text = "\xc3\x98" "12 H7";
  Sheet sideways = scan;
  sideways.number = "KV-2006";
  Sheet sideways_b = scan_b;
  sideways_b.number = "KV-2006";
  const Grey stored = degrade(sheet_picture(sideways_b, kScanDpi), kScanDpi, {.quarter_turns = 1});

  struct File {
    std::string quote_name, order_name, quote_pdf, order_pdf;
  };
  const File files[] = {
      {"fit.pdf", "fit.pdf", sheet_pdf(fit), sheet_pdf(fit_b)},
      {"revision.pdf", "revision.pdf", sheet_pdf(revision), sheet_pdf(revision_b)},
      {"turned.pdf", "turned.pdf", sheet_pdf(turned), saved_by_mupdf(sheet_pdf(turned), 90)},
      {"holder.pdf", "holder-2004.pdf", sheet_pdf(holder), saved_by_mupdf(sheet_pdf(holder))},
      {"scan.pdf", "scan.pdf", scan_of(scan), scan_of(scan_b)},
      {"scan-sideways.pdf", "scan-sideways.pdf", scan_of(sideways),
       scan_pdf(stored, kScanDpi, {.rotate_90 = true})},
  };
  bool ok = true;
  for (const File& f : files)
    ok = save(quote, f.quote_name, f.quote_pdf) && save(order, f.order_name, f.order_pdf) && ok;
  return ok;
}

bool scenario(const std::string& folder, const std::string& name) {
  bool ok = true;
  if (name == "writer") {
    for (const Fixture& f : writer_fixtures()) ok = save(folder, f.name + ".pdf", f.pdf) && ok;
  } else if (name == "sheets") {
    ok = save(folder, "sheet-a.pdf", sheet_pdf(Sheet{})) &&
         save(folder, "sheet-b.pdf", sheet_pdf(next_revision()));
  } else if (name == "scans") {
    const Grey a = sheet_picture(Sheet{}, kScanDpi);
    const Grey b = degrade(sheet_picture(next_revision(), kScanDpi), kScanDpi,
                           {.quarter_turns = 1, .shift_mm = 2, .skew_degrees = 0.3,
                            .scale = 1.005, .specks = 40, .seed = 7, .blur = 1});
    ok = save(folder, "scan-a.pdf", scan_pdf(a, kScanDpi)) &&
         save(folder, "scan-b.pdf", scan_pdf(b, kScanDpi, {.rotate_90 = true}));
  } else if (name == "window") {
    ok = save(folder, "window.pgm", pgm(text_window({"\xc3\x98" "10", "H7", "-0.1"}, 3.5).picture));
  } else if (name == "deliveries") {
    ok = deliveries(folder);
  } else {
    std::fprintf(stderr, "kavrin-sample-sheets: unknown scenario %s\n", name.c_str());
    return false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kavrin-sample-sheets FOLDER writer|sheets|scans|window|deliveries\n");
    return 2;
  }
  return scenario(argv[1], argv[2]) ? 0 : 1;
}
