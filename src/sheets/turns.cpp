/*
 * Turns pages, grey rasters and boxes by quarter turns, counter-clockwise with y pointing up.
 * Points and boxes go through one mapping built from the size before the turn, and rasters are
 * moved pixel by pixel to match. Turn counts are taken modulo 4.
 */
#include "kavrin_sheets/turns.hpp"

#include "kavrin_geom/angle.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace kavrin_sheets {
namespace {

struct Turn {
  double width, height;  // before the turn
  unsigned q;            // 0 to 3

  std::pair<double, double> operator()(double x, double y) const {
    switch (q) {
      case 1: return {height - y, x};
      case 2: return {width - x, height - y};
      case 3: return {y, width - x};
      default: return {x, y};
    }
  }
  // Turned corners may trade places, so they are sorted again: {10, 20, 30, 40} on 100 by 200
  // gives (180, 10) and (160, 30), hence {160, 10, 180, 30}.
  Box box(const Box& b) const {
    const auto [x1, y1] = (*this)(b[0], b[1]);
    const auto [x2, y2] = (*this)(b[2], b[3]);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
};

}  // namespace

Grey Grey::turned(unsigned q) const {
  Grey out = *this;
  for (unsigned k = 0; k < q % 4; ++k) {
    // One quarter turn: new row j, column i is old row i, column w - 1 - j.
    Grey next;
    next.w = out.h;
    next.h = out.w;
    next.bytes.resize(out.bytes.size());
    for (std::uint32_t j = 0; j < next.h; ++j) {
      std::uint8_t* row = next.bytes.data() + std::size_t{j} * next.w;
      const std::size_t column = out.w - 1 - j;
      for (std::uint32_t i = 0; i < next.w; ++i) row[i] = out.bytes[std::size_t{i} * out.w + column];
    }
    out = std::move(next);
  }
  return out;
}

Page Page::turned(unsigned q) const {
  Page out = *this;
  // Uses the page's own size, since the copy's is swapped next.
  const Turn by{width, height, q % 4};
  if (by.q == 0) return out;
  if (by.q % 2 == 1) std::swap(out.width, out.height);
  for (Text& t : out.texts) {
    std::tie(t.x, t.y) = by(t.x, t.y);
    t.angle = kavrin_geom::reduce_degrees(t.angle + 90.0 * by.q);
  }
  for (Stroke& s : out.strokes) {
    std::tie(s.x1, s.y1) = by(s.x1, s.y1);
    std::tie(s.x2, s.y2) = by(s.x2, s.y2);
  }
  for (Image& image : out.images) {
    image.box = by.box(image.box);
    // Pixel counts swap even when the image carries no raster.
    if (by.q % 2 == 1) std::swap(image.w, image.h);
    if (image.grey) image.grey = image.grey->turned(by.q);
  }
  return out;
}

Box turn_region(const Box& region, double width, double height, unsigned q) {
  return Turn{width, height, q % 4}.box(region);
}

}  // namespace kavrin_sheets
