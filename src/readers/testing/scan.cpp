/*
 * Turns a painted grey picture into a worn scan and wraps it in a one-page PDF. The wear comes in
 * a fixed order: quarter turns, one resampling for shift, skew and scale together, black specks,
 * then blur, so specks stay upright squares but are softened by the blur. Each step works on a
 * whole picture stored row by row, w pixels to a row. The PDF side packs the samples, sizes the
 * page from the dpi and places the image over it.
 */
#include "scan.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "pdf_writer.hpp"

namespace kavrin_readers::testing {
namespace {

Grey quarter_turn(const Grey& g) {
  // Counter-clockwise: the right-hand column becomes the top row.
  Grey out;
  out.w = g.h;
  out.h = g.w;
  out.pixels.resize(g.pixels.size());
  for (std::uint32_t j = 0; j < out.h; ++j) {
    for (std::uint32_t i = 0; i < out.w; ++i) {
      // For a source 3 wide and 2 high, output (0, 0) reads index 2, the top right pixel, and
      // output (1, 0) reads index 5, the one below it.
      out.pixels[std::size_t{j} * out.w + i] = g.pixels[std::size_t{i} * g.w + (g.w - 1 - j)];
    }
  }
  return out;
}

unsigned char sample(const Grey& g, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto at = [&](double px, double py) -> double {
    // The range is tested while the coordinates are still doubles, since a negative one has no
    // valid cast to size_t.
    if (px < 0 || py < 0 || px >= g.w || py >= g.h) return 255;
    return g.pixels[static_cast<std::size_t>(py) * g.w + static_cast<std::size_t>(px)];
  };
  const double tx = x - fx, ty = y - fy;
  const double top = at(fx, fy) * (1 - tx) + at(fx + 1, fy) * tx;
  const double bottom = at(fx, fy + 1) * (1 - tx) + at(fx + 1, fy + 1) * tx;
  return static_cast<unsigned char>(std::lround(top * (1 - ty) + bottom * ty));
}

// Each output pixel looks up its place in the source: shift, then skew and scale about the
// middle.
Grey resample(const Grey& g, double shift, double degrees, double scale) {
  Grey out{g.w, g.h, std::vector<unsigned char>(g.pixels.size())};
  // The mapping runs from output to source, so scale divides: at scale 2 one output pixel steps
  // half a source pixel.
  const double c = std::cos(degrees * M_PI / 180) / scale, s = std::sin(degrees * M_PI / 180) / scale;
  const double mx = g.w / 2.0, my = g.h / 2.0;
  for (std::uint32_t y = 0; y < g.h; ++y) {
    for (std::uint32_t x = 0; x < g.w; ++x) {
      // With a shift of 5 pixels and no skew or scaling, output column 5 reads source column 0.
      const double dx = x - shift - mx, dy = y - shift - my;
      out.pixels[std::size_t{y} * g.w + x] = sample(g, mx + c * dx + s * dy, my - s * dx + c * dy);
    }
  }
  return out;
}

// Averages along rows, then averages those results along columns. The window is cut at the borders
// and divided by the count really inside it, so edges do not darken: with r = 2, column 0 averages
// 3 pixels.
Grey blur(const Grey& g, int r) {
  Grey out = g;
  const int w = static_cast<int>(g.w), h = static_cast<int>(g.h);
  std::vector<int> row(g.pixels.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0, n = 0;
      for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k, ++n) sum += g.pixels[y * w + k];
      row[y * w + x] = sum / n;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0, n = 0;
      for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k, ++n) sum += row[k * w + x];
      out.pixels[y * w + x] = static_cast<unsigned char>(sum / n);
    }
  }
  return out;
}

}  // namespace

Grey degrade(const Grey& picture, double dpi, const Degrading& how) {
  Grey g = picture;
  // Brings negative turns into 0 to 3: -1 becomes 3, one clockwise turn made of three
  // counter-clockwise ones.
  for (int q = 0; q < ((how.quarter_turns % 4) + 4) % 4; ++q) g = quarter_turn(g);
  if (how.shift_mm != 0 || how.skew_degrees != 0 || how.scale != 1) {
    // Millimetres to pixels: 2.54 mm at 300 dpi are 30 pixels.
    g = resample(g, how.shift_mm * dpi / 25.4, how.skew_degrees, how.scale);
  }
  std::mt19937 random(how.seed);  // the generator's sequence is fixed by the standard
  for (int i = 0; i < how.specks; ++i) {
    // x is drawn before y; another order or an extra draw would move the specks of a given seed.
    const auto x = static_cast<std::uint32_t>(random() % g.w);
    const auto y = static_cast<std::uint32_t>(random() % g.h);
    // A speck is a black square of 3 by 3 pixels, cut off at the right and bottom edges.
    for (std::uint32_t dy = 0; dy < 3 && y + dy < g.h; ++dy) {
      for (std::uint32_t dx = 0; dx < 3 && x + dx < g.w; ++dx) g.pixels[(y + dy) * g.w + x + dx] = 0;
    }
  }
  if (how.blur > 0) g = blur(g, how.blur);
  return g;
}

std::string scan_pdf(const Grey& picture, double dpi, const Embedding& how) {
  PdfWriter writer;
  std::string samples;
  int bits = 8;
  if (how.one_bit) {
    bits = 1;
    // Each row starts on a whole byte, as PDF image data requires: 10 pixels take 2 bytes.
    const std::uint32_t row = (picture.w + 7) / 8;
    samples.assign(std::size_t{row} * picture.h, '\0');
    for (std::uint32_t y = 0; y < picture.h; ++y) {
      for (std::uint32_t x = 0; x < picture.w; ++x) {
        if (picture.pixels[std::size_t{y} * picture.w + x] >= 128) {
          // The leftmost pixel is the highest bit and a set bit is white: pixel 10 sets 0x20 in
          // the second byte. Dark pixels keep the zero they started with.
          samples[std::size_t{y} * row + x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
      }
    }
  } else {
    samples.assign(picture.pixels.begin(), picture.pixels.end());
  }
  const int im = image(writer, static_cast<int>(picture.w), static_cast<int>(picture.h),
                       "/DeviceGray", bits, samples);
  // Pixels to points, 72 to the inch: 2480 pixels at 300 dpi give 595.2.
  const double w = picture.w * 72 / dpi, h = picture.h * 72 / dpi;
  char box[96];
  std::snprintf(box, sizeof box, "/MediaBox [0 0 %.3f %.3f]%s", w, h,
                how.rotate_90 ? " /Rotate 90" : "");
  char place[96];
  // An image fills the unit square, so the matrix stretches it to the page; q and Q keep that
  // stretch away from text added after it.
  std::snprintf(place, sizeof place, "q %.3f 0 0 %.3f 0 0 cm /Im1 Do Q", w, h);
  std::string content = place;
  if (!how.invisible_text.empty()) {
    content += " BT 3 Tr /F1 10 Tf 1 0 0 1 40 40 Tm (" + how.invisible_text + ") Tj ET";
  }
  Document document;
  // The resource name has to match the /Im1 drawn in the content.
  document.pages.push_back({box, content, "/XObject << /Im1 " + std::to_string(im) + " 0 R >>"});
  return write(writer, document);
}

}  // namespace kavrin_readers::testing
