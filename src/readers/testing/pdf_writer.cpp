/*
 * Builds PDF files as text from numbered object bodies and computes the cross-reference table from
 * where each body lands. A document is assembled by reserving the catalog and page tree, adding
 * the font, contents and pages, and filling in the reserved bodies once the page numbers are
 * known. Objects added to the writer beforehand keep their numbers, so page resources can name
 * them. The remaining helpers compress data or alter a finished file so that its offsets no longer
 * fit.
 */
#include "pdf_writer.hpp"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace kavrin_readers::testing {

// Object numbers start at 1, so object n is stored at index n - 1. A reserved object has an empty
// body until `set` fills it.
int PdfWriter::reserve() {
  bodies_.emplace_back();
  return static_cast<int>(bodies_.size());
}

// A number that was not reserved makes at() throw, 0 included.
void PdfWriter::set(int number, std::string body) { bodies_.at(number - 1) = std::move(body); }

int PdfWriter::add(std::string body) {
  const int number = reserve();
  set(number, std::move(body));
  return number;
}

int PdfWriter::stream(std::string_view dictionary, std::string_view data, bool flate) {
  // /Length must count the bytes as stored, so compression comes before the dictionary is written.
  // The newline before endstream is not counted.
  const std::string bytes = flate ? deflate(data) : std::string(data);
  std::string body = "<< " + std::string(dictionary) + (flate ? " /Filter /FlateDecode" : "") +
                     " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes +
                     "\nendstream";
  return add(std::move(body));
}

std::string PdfWriter::finish(int root) const {
  std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the first digit of its
    // number.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The count includes object 0, the head of the free list, hence size + 1.
  out += "xref\n0 " + std::to_string(bodies_.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t offset : offsets) {
    // Every entry must be exactly 20 bytes, the space before the newline included; readers and
    // `shifted_xref` step by that size.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(bodies_.size() + 1) + " /Root " +
         std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

namespace {

// Helvetica from its font metrics, codes 32 to 126.
constexpr int kAscii[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,   // 32-47
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,   // 48-63
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // 64-79
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // 80-95
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // 96-111
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};       // 112-126

}  // namespace

int helvetica_width(unsigned char code) {
  if (code >= 32 && code <= 126) return kAscii[code - 32];
  switch (code) {
    case 0xb0: return 400;  // degree
    case 0xb1: return 584;  // plusminus
    case 0xd8: return 778;  // Oslash
    case 0xdf: return 611;  // germandbls
    case 0xe4: case 0xe9: case 0xf6: case 0xfc: return 556;
    default: return 278;
  }
}

std::string write(PdfWriter& writer, const Document& document) {
  // Both numbers are needed before their bodies can be written: each page names its parent, while
  // the parent lists all pages.
  const int catalog = writer.reserve();
  const int pages = writer.reserve();
  std::string widths = "[";
  for (int code = 32; code <= 255; ++code) {
    widths += std::to_string(helvetica_width(static_cast<unsigned char>(code))) + ' ';
  }
  widths += ']';
  const int font = writer.add(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
      "/FirstChar 32 /LastChar 255 /Widths " + widths + " >>");
  // Pages with the same content share one stream.
  std::string kids;
  std::string last_content;
  int last_stream = 0;
  for (const Page& page : document.pages) {
    // Compares with the previous page only, so contents A, A, B, A give three streams. The test
    // for 0 makes an empty first page get its stream too.
    if (last_stream == 0 || page.content != last_content) {
      last_stream = writer.stream("", page.content);
      last_content = page.content;
    }
    const int number = writer.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R " +
                                  page.entries + " /Resources << /Font << /F1 " +
                                  std::to_string(font) + " 0 R >> " + page.resources +
                                  " >> /Contents " + std::to_string(last_stream) + " 0 R >>");
    kids += std::to_string(number) + " 0 R ";
  }
  writer.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  writer.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                        std::to_string(document.pages.size()) + " " + document.pages_entries +
                        " >>");
  return writer.finish(catalog);
}

std::string write(const Document& document) {
  PdfWriter writer;
  return write(writer, document);
}

std::string one_page(std::string_view content, std::string_view resources) {
  Document document;
  document.pages.push_back({"/MediaBox [0 0 595 842]", std::string(content),
                            std::string(resources)});
  return write(document);
}

int image(PdfWriter& writer, int w, int h, std::string_view space, int bits,
          std::string_view samples, bool flate, bool mask) {
  std::string dictionary = "/Type /XObject /Subtype /Image /Width " + std::to_string(w) +
                           " /Height " + std::to_string(h) + " /BitsPerComponent " +
                           std::to_string(bits);
  // A mask carries no colour space, so `space` is ignored for it.
  dictionary += mask ? " /ImageMask true" : " /ColorSpace " + std::string(space);
  return writer.stream(dictionary, samples, flate);
}

std::string shifted_xref(std::string_view pdf, int shift) {
  std::string out(pdf);
  // The first match is the table itself; the "xref" within "startxref" comes later.
  std::size_t at = out.find("xref\n");
  at = out.find('\n', out.find('\n', at + 5) + 1) + 1;  // past the subsection and object 0
  // Byte 17 of an entry is its type, after 10 digits, a space, 5 digits and a space. The trailer
  // has no 'n' there, which ends the loop.
  while (at + 20 <= out.size() && out[at + 17] == 'n') {
    // With shift 3, 0000000015 becomes 0000000018. The width stays at ten digits, so the file
    // keeps its length and startxref still finds the table.
    const long offset = std::stol(out.substr(at, 10)) + shift;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010ld", offset);
    out.replace(at, 10, digits);
    at += 20;
  }
  return out;
}

std::string behind_junk(std::string_view pdf, std::size_t junk) {
  // The offsets inside stay as they were, so each is too small by `junk`.
  return std::string(junk, 'x') + std::string(pdf);
}

std::string deflate(std::string_view data) {
  // compressBound gives the largest possible result; compress2 then sets `size` to the bytes
  // really written, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                6) != Z_OK) {
    throw std::runtime_error("deflate failed");
  }
  out.resize(size);
  return out;
}

}  // namespace kavrin_readers::testing
