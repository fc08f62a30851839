#pragma once
// Drawings for the comparison's tests: contours built in code, and plates written as DXF, read
// and measured as a run would.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dxf_plate.hpp"
#include "kavrin_compare/compare.hpp"
#include "kavrin_compare/measures.hpp"
#include "kavrin_inspect/analyze.hpp"
#include "kavrin_io_dxf/read.hpp"

namespace kavrin_compare::test {

using kavrin_inspect::Analysis;
using kavrin_inspect::testing::Plate;
using kavrin_inspect::testing::Xy;
using kavrin_geom::Drawing;

inline Prim line(double x1, double y1, double x2, double y2) { return Prim{Prim::Line{{x1, y1}, {x2, y2}}}; }
inline Prim circle(double cx, double cy, double r) { return Prim{Prim::Circle{r, {cx, cy}}}; }
// Counter-clockwise from `from` to `to` degrees.
inline Prim arc(double cx, double cy, double r, double from, double to) {
  const auto at = [&](double deg) {
    const double rad = deg * std::numbers::pi / 180;
    return Point{cx + r * std::cos(rad), cy + r * std::sin(rad)};
  };
  return Prim{Prim::Arc{r, at(from), at((from + to) / 2), at(to), {cx, cy}}};
}

// A closed cut contour of the primitives; area and length as given (the box is their extent).
inline Contour contour(std::vector<Prim> prims, double area = 0, std::uint32_t depth = 0, bool closed = true) {
  Contour c;
  c.entities = {0};
  c.layer = "CUT";
  c.bbox = extent(prims);
  double length = 0;
  for (const Prim& p : prims) length += prim_length(p);
  c.prims = std::move(prims);
  c.area = area;
  c.length = length;
  c.depth = depth;
  c.closed = closed;
  return c;
}
inline Contour rectangle(double x, double y, double w, double h) {
  return contour({line(x, y, x + w, y), line(x + w, y, x + w, y + h), line(x + w, y + h, x, y + h),
                  line(x, y + h, x, y)},
                 w * h);
}
inline Contour hole(double cx, double cy, double d) {
  return contour({circle(cx, cy, d / 2)}, std::numbers::pi * d * d / 4, 1);
}

inline std::vector<PrimList> lists_of(const std::vector<Contour>& contours) {
  std::vector<PrimList> out;
  for (const Contour& c : contours) out.push_back(c.prims);
  return out;
}

// The primitives each replaced by change(p).
template <class Change>
PrimList changed_prims(const PrimList& prims, Change&& change) {
  std::vector<Prim> out;
  for (const Prim& p : prims) out.push_back(change(p));
  return out;
}

// The contours with every point mapped (radii unchanged).
inline std::vector<Contour> mapped(std::vector<Contour> contours, const Rigid& rigid) {
  for (Contour& c : contours) {
    c.prims = changed_prims(c.prims, [&](const Prim& p) { return apply(rigid, p); });
    c.bbox = extent(c.prims);
  }
  return contours;
}

inline Rigid turn(double degrees, double tx = 0, double ty = 0, bool mirror = false) {
  const double rad = degrees * std::numbers::pi / 180;
  return {std::cos(rad), std::sin(rad), tx, ty, mirror};
}

// A drawing as read and measured.
struct Measured {
  Drawing drawing;
  Analysis analysis;
};

inline Measured measure(const std::string& dxf) {
  auto read = kavrin_io_dxf::read(dxf);
  if (!read.ok()) {
    ADD_FAILURE() << "DXF read failed at line " << read.error().line;
    return {};
  }
  Measured m{std::move(read).value(), {}};
  m.analysis = kavrin_inspect::analyze(m.drawing, kavrin_inspect::Profile::cut_etch());
  return m;
}

inline Comparison compare(const Measured& a, const Measured& b, Tolerances tolerances = {}) {
  return kavrin_compare::compare(a.drawing, a.analysis, b.drawing, b.analysis, tolerances);
}

using Place = std::function<Xy(Xy)>;
inline Xy unmoved(Xy p) { return p; }

// A 120 × 80 part without any symmetry: outline, three holes of different sizes and a slot,
// every point laid by `place`, diameters multiplied by `size`.
inline Plate part(const Place& place = unmoved, double size = 1) {
  Plate p;
  std::vector<kavrin_inspect::testing::Bulged> corners;
  for (const Xy c : {Xy{0, 0}, Xy{120, 0}, Xy{120, 80}, Xy{0, 80}}) corners.push_back({place(c).x, place(c).y, 0});
  p.polyline(corners, true);
  const Xy h1 = place({20, 20}), h2 = place({95, 25}), h3 = place({30, 60});
  p.hole(h1.x, h1.y, 10 * size).hole(h2.x, h2.y, 6 * size).hole(h3.x, h3.y, 14 * size);
  const Xy s1 = place({60, 55}), s2 = place({90, 60});
  return p.slot(s1.x, s1.y, s2.x, s2.y, 8 * size);
}

// Contours for the differential tests: hole grids with or without an outline, random plates and
// their changed copies.
enum class Outline { Closed, Open, None };

// Holes of diameter 6 at pitch 10 in an n × m grid, inside a plate outline of the kind asked.
inline std::vector<Contour> grid(int n, int m, Outline outline) {
  std::vector<Contour> out;
  const double w = 10.0 * n, h = 10.0 * m;
  if (outline == Outline::Closed) out.push_back(rectangle(0, 0, w, h));
  if (outline == Outline::Open)
    out.push_back(contour({line(0, 0, w, 0), line(w, 0, w, h), line(w, h, 0, h)}, 0, 0, false));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) out.push_back(hole(5 + 10.0 * i, 5 + 10.0 * j, 6));
  return out;
}

// A plate of random size with random holes and slots, some of them on a coarse grid so that
// equal distances recur.
inline std::vector<Contour> random_plate(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double w = 40 + 100 * unit(random), h = 30 + 60 * unit(random);
  std::vector<Contour> out{rectangle(0, 0, w, h)};
  const int holes = static_cast<int>(random() % 9);
  for (int i = 0; i < holes; ++i) {
    const bool snapped = random() % 2 == 0;
    const double x = snapped ? 5 + 5 * static_cast<double>(random() % 6) : 5 + (w - 10) * unit(random);
    const double y = snapped ? 5 + 5 * static_cast<double>(random() % 4) : 5 + (h - 10) * unit(random);
    out.push_back(hole(x, y, random() % 3 == 0 ? 3 : 2 + 2 * unit(random)));
  }
  if (random() % 3 == 0) {
    const double x = 10 + (w - 20) * unit(random), y = 10 + (h - 20) * unit(random);
    out.push_back(contour({line(x, y, x + 8, y), arc(x + 8, y + 2, 2, -90, 90), line(x + 8, y + 4, x, y + 4),
                           arc(x, y + 2, 2, 90, 270)},
                          36, 1));
  }
  return out;
}

// B: A placed anew, sometimes with one contour moved, all radii grown, or a contour gone.
inline std::vector<Contour> changed(const std::vector<Contour>& a, std::mt19937& random) {
  static const Rigid places[] = {Rigid::identity(), turn(0, 7, -3), turn(90, 50, 10), turn(180, 1, 2),
                                 turn(33, -4, 9), turn(270, 0, 0, true)};
  std::vector<Contour> b = mapped(a, places[random() % std::size(places)]);
  switch (random() % 4) {
    case 0: break;
    case 1: {
      Contour& c = b[random() % b.size()];
      c.prims = changed_prims(c.prims, [](const Prim& p) { return apply(turn(0, 0.5, 0), p); });
      break;
    }
    case 2:
      for (Contour& c : b)
        c.prims = changed_prims(c.prims, [](Prim p) {
          if (auto* circle = std::get_if<Prim::Circle>(&p.variant)) circle->r += 0.01;
          return p;
        });
      break;
    case 3:
      if (b.size() > 1) b.erase(b.begin() + static_cast<std::ptrdiff_t>(random() % b.size()));
      break;
  }
  return b;
}

}  // namespace kavrin_compare::test
