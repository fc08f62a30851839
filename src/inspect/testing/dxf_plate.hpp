#pragma once
// Test-only writer of flat-part drawings as ASCII DXF text, in memory. A plate starts as a closed
// rectangular outline on layer CUT, in millimetres; everything else is added by chained calls:
//
//   using namespace kavrin_inspect::testing;
//   std::string dxf = plate(200, 100)
//                         .hole(20, 20, 8)                       // a circle of diameter 8
//                         .slot(50, 50, 90, 50, 10)              // rounded ends, width 10
//                         .etch(10, 90, 60, 90)                  // a line on ETCH
//                         .open_path({{150, 10}, {190, 10}})     // an open cut path
//                         .line({0, 0}, {200, 0}).duplicate()    // the same edge twice
//                         .spline({{120, 60}, {130, 80}, {140, 60}}, 2)
//                         .ellipse({150, 50}, {10, 0}, 0.5)
//                         .block("BOLT", Block().circle({0, 0}, 3))
//                         .insert("BOLT", {30, 70})
//                         .inch()                                // $INSUNITS 1
//                         .dxf();
//
// Every entity call takes an optional layer (CUT for geometry, ETCH for etch, TEXT for texts);
// plate(...) and drawing() differ only in the outline.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrin_inspect::testing {

struct Xy {
  double x = 0;
  double y = 0;
};

// One polyline vertex; the bulge belongs to the segment that starts here.
struct Bulged {
  double x = 0;
  double y = 0;
  double bulge = 0;
};

inline std::string number(double v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end);
}

// One entity record: its type, its layer and the groups after them.
struct Record {
  std::string type;
  std::string layer;
  std::vector<std::pair<int, std::string>> groups;

  std::string text() const {
    std::string out = "0\n" + type + "\n8\n" + layer + "\n";
    for (const auto& [code, value] : groups) out += std::to_string(code) + "\n" + value + "\n";
    return out;
  }
};

// The entity calls, shared by blocks and drawings; each returns the writer itself.
template <class Self>
class EntityWriter {
 public:
  Self& line(Xy a, Xy b, std::string_view layer = "CUT") {
    return add("LINE", layer, {{10, number(a.x)}, {20, number(a.y)}, {11, number(b.x)}, {21, number(b.y)}});
  }
  Self& circle(Xy centre, double radius, std::string_view layer = "CUT") {
    return add("CIRCLE", layer, {{10, number(centre.x)}, {20, number(centre.y)}, {40, number(radius)}});
  }
  // Counter-clockwise from start to end, in degrees.
  Self& arc(Xy centre, double radius, double start, double end, std::string_view layer = "CUT") {
    return add("ARC", layer,
               {{10, number(centre.x)}, {20, number(centre.y)}, {40, number(radius)},
                {50, number(start)}, {51, number(end)}});
  }
  Self& polyline(const std::vector<Bulged>& vertices, bool closed, std::string_view layer = "CUT") {
    std::vector<std::pair<int, std::string>> groups{{90, std::to_string(vertices.size())},
                                                    {70, closed ? "1" : "0"}};
    for (const Bulged& v : vertices) {
      groups.push_back({10, number(v.x)});
      groups.push_back({20, number(v.y)});
      if (v.bulge != 0) groups.push_back({42, number(v.bulge)});
    }
    return add("LWPOLYLINE", layer, std::move(groups));
  }
  // Major axis as a vector from the centre; ratio = minor / major; parameters in radians.
  Self& ellipse(Xy centre, Xy major, double ratio, double start = 0,
                double end = 2 * std::numbers::pi, std::string_view layer = "CUT") {
    return add("ELLIPSE", layer,
               {{10, number(centre.x)}, {20, number(centre.y)}, {11, number(major.x)},
                {21, number(major.y)}, {40, number(ratio)}, {41, number(start)}, {42, number(end)}});
  }
  // A clamped B-spline with uniform inner knots; weights, when given, one per control point.
  Self& spline(const std::vector<Xy>& control, unsigned degree, std::string_view layer = "CUT",
               const std::vector<double>& weights = {}) {
    const std::size_t n = control.size();
    std::vector<std::pair<int, std::string>> groups{
        {70, weights.empty() ? "8" : "12"}, {71, std::to_string(degree)},
        {72, std::to_string(n + degree + 1)}, {73, std::to_string(n)}};
    const std::size_t inner = n > degree + 1 ? n - degree - 1 : 0;
    for (std::size_t k = 0; k < n + degree + 1; ++k) {
      double knot = 0;
      if (k > degree && k <= degree + inner) knot = static_cast<double>(k - degree) / static_cast<double>(inner + 1);
      if (k > degree + inner) knot = 1;
      groups.push_back({40, number(knot)});
    }
    for (double w : weights) groups.push_back({41, number(w)});
    for (const Xy& p : control) {
      groups.push_back({10, number(p.x)});
      groups.push_back({20, number(p.y)});
    }
    return add("SPLINE", layer, std::move(groups));
  }
  Self& text(Xy at, std::string_view content, double height = 2.5, std::string_view layer = "TEXT") {
    return add("TEXT", layer,
               {{10, number(at.x)}, {20, number(at.y)}, {40, number(height)}, {1, std::string(content)}});
  }
  Self& insert(std::string_view block, Xy at, double scale = 1, double rotation = 0,
               std::string_view layer = "0") {
    return add("INSERT", layer,
               {{2, std::string(block)}, {10, number(at.x)}, {20, number(at.y)}, {41, number(scale)},
                {42, number(scale)}, {50, number(rotation)}});
  }

  // Higher-level parts: a round hole, a slot with half-round ends, an etch line, an open path.
  Self& hole(double x, double y, double diameter, std::string_view layer = "CUT") {
    return circle({x, y}, diameter / 2, layer);
  }
  Self& slot(double x1, double y1, double x2, double y2, double width, std::string_view layer = "CUT") {
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double nx = -(y2 - y1) / length * width / 2;
    const double ny = (x2 - x1) / length * width / 2;
    return polyline({{x1 - nx, y1 - ny}, {x2 - nx, y2 - ny, 1}, {x2 + nx, y2 + ny}, {x1 + nx, y1 + ny, 1}},
                    true, layer);
  }
  Self& etch(double x1, double y1, double x2, double y2, std::string_view layer = "ETCH") {
    return line({x1, y1}, {x2, y2}, layer);
  }
  Self& open_path(const std::vector<Xy>& points, std::string_view layer = "CUT") {
    std::vector<Bulged> vertices;
    for (const Xy& p : points) vertices.push_back({p.x, p.y, 0});
    return polyline(vertices, false, layer);
  }
  // A grid of round holes from `first`, `pitch` apart.
  Self& hole_grid(Xy first, std::size_t columns, std::size_t rows, double pitch, double diameter) {
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < columns; ++c)
        hole(first.x + pitch * static_cast<double>(c), first.y + pitch * static_cast<double>(r), diameter);
    return self();
  }

  // The last entity again, on its own layer or on another one.
  Self& duplicate(std::optional<std::string_view> layer = std::nullopt) {
    Record copy = records_.back();
    if (layer) copy.layer = std::string(*layer);
    records_.push_back(std::move(copy));
    return self();
  }
  // The last entity not visible (group 60 = 1).
  Self& invisible() {
    records_.back().groups.push_back({60, "1"});
    return self();
  }
  // The last entity in paper space (group 67 = 1).
  Self& paper_space() {
    records_.back().groups.push_back({67, "1"});
    return self();
  }

  std::string entity_text() const {
    std::string out;
    for (const Record& r : records_) out += r.text();
    return out;
  }
  const std::vector<Record>& records() const { return records_; }

 protected:
  Self& self() { return static_cast<Self&>(*this); }
  Self& add(std::string_view type, std::string_view layer, std::vector<std::pair<int, std::string>> groups) {
    records_.push_back({std::string(type), std::string(layer), std::move(groups)});
    return self();
  }
  std::vector<Record> records_;
};

// The entities of a block definition (base point at the origin).
class Block : public EntityWriter<Block> {};

class Plate : public EntityWriter<Plate> {
 public:
  Plate() = default;

  // The rectangle 0..w × 0..h as a closed polyline of `pieces` straight pieces (4 or more).
  Plate(double w, double h, std::size_t pieces = 4) { outline(w, h, pieces); }

  Plate& outline(double w, double h, std::size_t pieces = 4) {
    const Xy corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<Bulged> vertices;
    for (std::size_t side = 0; side < 4; ++side) {
      const std::size_t n = pieces / 4 + (side < pieces % 4 ? 1 : 0);
      const Xy a = corners[side];
      const Xy b = corners[(side + 1) % 4];
      for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n);
        vertices.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0});
      }
    }
    return polyline(vertices, true);
  }

  // $INSUNITS: 4 (mm) unless changed; none writes no header variable.
  Plate& units(std::optional<int> code) {
    units_ = code;
    return *this;
  }
  Plate& inch() { return units(1); }
  Plate& no_units() { return units(std::nullopt); }

  // A layer-table entry, frozen when hidden.
  Plate& layer(std::string_view name, bool hidden = false) {
    layers_[std::string(name)] = hidden;
    return *this;
  }
  Plate& block(std::string_view name, const Block& contents) {
    blocks_.emplace_back(std::string(name), contents);
    return *this;
  }

  std::string dxf() const {
    std::string out = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n";
    if (units_) out += "9\n$INSUNITS\n70\n" + std::to_string(*units_) + "\n";
    out += "0\nENDSEC\n";
    std::map<std::string, bool> layers = layers_;
    for (const Record& r : records_) layers.try_emplace(r.layer, false);
    for (const auto& [name, block] : blocks_)
      for (const Record& r : block.records()) layers.try_emplace(r.layer, false);
    out += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (const auto& [name, hidden] : layers)
      out += "0\nLAYER\n2\n" + name + "\n70\n" + (hidden ? "1" : "0") + "\n62\n7\n";
    out += "0\nENDTAB\n0\nENDSEC\n";
    if (!blocks_.empty()) {
      out += "0\nSECTION\n2\nBLOCKS\n";
      for (const auto& [name, block] : blocks_)
        out += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n" + block.entity_text() +
               "0\nENDBLK\n8\n0\n";
      out += "0\nENDSEC\n";
    }
    return out + "0\nSECTION\n2\nENTITIES\n" + entity_text() + "0\nENDSEC\n0\nEOF\n";
  }

 private:
  std::optional<int> units_ = 4;
  std::map<std::string, bool> layers_;
  std::vector<std::pair<std::string, Block>> blocks_;
};

// A plate of w × h with its outline on CUT.
inline Plate plate(double w, double h, std::size_t outline_pieces = 4) { return Plate(w, h, outline_pieces); }

// A drawing without an outline.
inline Plate drawing() { return Plate(); }

}  // namespace kavrin_inspect::testing
