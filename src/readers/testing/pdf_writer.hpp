#pragma once
// A minimal PDF object writer for exact-operator fixtures: numbered objects, streams (raw or
// Flate), pages with their boxes, and a correct cross-reference table; plus the damaged and
// encrypted variants the reader's tests need.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin_readers::testing {

class PdfWriter {
 public:
  // Reserves an object number; its body is given later with `set`.
  int reserve();
  void set(int number, std::string body);
  int add(std::string body);
  // A stream object: `dictionary` holds the entries besides /Length (and /Filter with `flate`).
  int stream(std::string_view dictionary, std::string_view data, bool flate = false);
  // The file, objects in number order, trailer naming `root`.
  std::string finish(int root) const;

 private:
  std::vector<std::string> bodies_;
};

// One page of a fixture: its own dictionary entries (boxes, rotation, user unit), its resources
// besides the font /F1 (Helvetica in WinAnsiEncoding with its widths) and its content.
struct Page {
  std::string entries = "/MediaBox [0 0 595 842]";
  std::string content;
  std::string resources;  // e.g. "/XObject << /Im1 5 0 R >>"
};

// A document of pages. `pages_entries` go into the /Pages dictionary (inherited boxes,
// rotation). Objects that the pages' resources name (images, forms, patterns) are added to the
// writer before it writes the document.
struct Document {
  std::vector<Page> pages;
  std::string pages_entries;
};
std::string write(const Document& document);
std::string write(PdfWriter& writer, const Document& document);

// One page of the default size with this content.
std::string one_page(std::string_view content, std::string_view resources = "");

// Helvetica's advance widths (units of 1/1000 em) for the WinAnsiEncoding codes 32 to 255.
int helvetica_width(unsigned char code);

// An image XObject dictionary and data: `space` "/DeviceGray", "/DeviceRGB", "/DeviceCMYK";
// `bits` 8 or 1; `mask` makes an /ImageMask (one bit, no colour space).
int image(PdfWriter& writer, int w, int h, std::string_view space, int bits,
          std::string_view samples, bool flate = true, bool mask = false);

// Damaged variants: the cross-reference offsets moved by `shift` bytes, and the file behind
// `junk` bytes that are no PDF.
std::string shifted_xref(std::string_view pdf, int shift);
std::string behind_junk(std::string_view pdf, std::size_t junk);

// The document saved again by MuPDF with AES-256 encryption: a user password (opening needs
// it) or only an owner password (opening needs none).
std::string encrypted(std::string_view pdf, std::string_view user, std::string_view owner);

// The document saved again by MuPDF, every page given /Rotate `rotate` unless it is 0.
std::string saved_by_mupdf(std::string_view pdf, int rotate = 0);

// zlib's deflate of `data`.
std::string deflate(std::string_view data);

}  // namespace kavrin_readers::testing
