#pragma once
// One PDF sheet as its reader answered it: pages with their texts, line work and pictures, in
// millimetres on the displayed page (after the page's own rotation), origin at the lower-left
// corner, y upwards, angles in degrees counter-clockwise. Every record is a plain value.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kavrin_sheets {

// min x, min y, max x, max y.
using Box = std::array<double, 4>;

// Why a PDF gives no document.
enum class PdfError : std::uint8_t {
  Empty = 0,         // no bytes
  NotPdf = 1,        // "%PDF-" not wholly within the first 1024 bytes
  Encrypted = 2,     // the reader says "encrypted"
  Damaged = 3,       // the reader says "damaged"
  TooLarge = 4,      // the reader says "too_large", or the answer exceeds the reading budget
  ReaderFailed = 5,  // a malformed or refused answer, or any other error of the reader
  NoAnswer = 6,      // the reader gave nothing
};

enum class PageKind : std::uint8_t {
  Drawn = 0,  // texts, line work or pictures, no picture covering 0.7 of the page
  Scan = 1,   // one picture covers at least 0.7 of the page
  Blank = 2,  // nothing at all
};

// A grey raster: w × h bytes, rows from the top, each from the left, 0 darkest.
struct Grey {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  std::vector<std::uint8_t> bytes;

  // A copy turned by q quarter turns counter-clockwise.
  Grey turned(unsigned q) const;
  bool operator==(const Grey&) const = default;
};

struct Text {
  std::string text;  // trimmed of white space and control characters, never empty
  double x = 0;      // origin of the text matrix
  double y = 0;
  double size = 0;   // glyph scale along the baseline
  double width = 0;  // advance width, never negative
  double angle = 0;  // baseline direction, 0 to 360
  bool operator==(const Text&) const = default;
};

// One straight segment; its ends differ.
struct Stroke {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  bool operator==(const Stroke&) const = default;
};

struct Image {
  std::optional<Grey> grey;
  Box box{};               // bounds of the placed unit square
  std::uint32_t w = 0;     // pixel size as the answer reports it, 0 when left out
  std::uint32_t h = 0;
  bool upright = false;    // placed unturned and unmirrored, raster rows from the displayed top
  bool operator==(const Image&) const = default;
};

struct Page {
  std::vector<Text> texts;
  std::vector<Stroke> strokes;
  std::vector<Image> images;
  double width = 0;
  double height = 0;
  std::uint64_t fills = 0;  // paths painted "F" or "B"
  std::map<std::string, std::uint64_t> skipped;  // content the reader left out, by its name
  std::uint16_t turn = 0;   // the answer's rotation: 0, 90, 180 or 270 degrees clockwise
  PageKind kind = PageKind::Drawn;

  // A copy turned by q quarter turns counter-clockwise; fills, skipped, turn and kind stay.
  Page turned(unsigned q) const;
  bool operator==(const Page&) const = default;
};

struct Document {
  std::string reader;  // the reader's own identification, carried along
  std::vector<Page> pages;
  bool operator==(const Document&) const = default;
};

// The outside PDF reader: answer bytes ("kavrin.pdf/1") for a PDF, or none.
class Reader {
 public:
  virtual ~Reader() = default;
  virtual std::optional<std::string> read(std::string_view pdf) = 0;
};

}  // namespace kavrin_sheets
