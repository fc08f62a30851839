#include <cmath>

#include "kavrin_report/markup/writers.hpp"
#include "output.hpp"

namespace kavrin_report::markup {
namespace {

using detail::Carry;
using detail::Output;
using drawing::Point;
using drawing::Segment;

constexpr double kDegreesPerRadian = 57.29577951308232;

// One group: the code line and the value line. Codes are given as their text.
Output& group(Output& out, std::string_view code, std::string_view value) {
  return out << code << "\n" << value << "\n";
}
Output& group(Output& out, std::string_view code, double value) { return out << code << "\n" << value << "\n"; }

void start_entity(Output& out, std::string_view type, std::string_view layer) {
  out << "0\n" << type << "\n8\n" << layer << "\n";
}

// The groups of a point with z 0, as the text before x, between x and y, and after y.
struct PointCodes {
  std::string_view before_x, before_y, after_y;
};
constexpr PointCodes kFirstPoint{"10\n", "\n20\n", "\n30\n0\n"};
constexpr PointCodes kSecondPoint{"11\n", "\n21\n", "\n31\n0\n"};
constexpr std::string_view kBetweenPoints = "\n30\n0\n11\n";  // the first point's end, the second's start

// Room for an entity's text: its head, `numbers` numbers and the group codes between them.
char* claim(Output& out, std::string_view head, std::size_t numbers) {
  constexpr std::size_t kCodes = 64;  // an entity's codes between its numbers take fewer
  return out.claim(head.size() + numbers * kavrin_model::json::kPlainLength + kCodes);
}

char* at(Output& out, char* to, const PointCodes& codes, Point p) {
  to = out.put(out.put(out.put(to, codes.before_x), p[0]), codes.before_y);
  return out.put(out.put(to, p[1]), codes.after_y);
}

void at(Output& out, const PointCodes& codes, Point p) { out.commit(at(out, claim(out, {}, 2), codes, p)); }

// The text that opens each kind of entity on one layer, made once: a drawing writes hundreds of
// thousands of them.
struct Heads {
  std::string line, arc, circle;

  explicit Heads(std::string_view layer) {
    auto head = [&](std::string_view type) {
      Output out;
      start_entity(out, type, layer);
      return std::move(out).text();
    };
    line = head("LINE");
    arc = head("ARC");
    circle = head("CIRCLE");
  }
};

// A point's two numbers written once, for the two lines that share it.
struct PointText {
  char x[kavrin_model::json::kPlainLength], y[kavrin_model::json::kPlainLength];
  std::size_t x_size = 0, y_size = 0;

  void write(Output& out, Point p) {
    x_size = static_cast<std::size_t>(out.number(x, p[0]) - x);
    y_size = static_cast<std::size_t>(out.number(y, p[1]) - y);
  }
  std::string_view x_text() const { return {x, x_size}; }
  std::string_view y_text() const { return {y, y_size}; }
};

// A line's groups after its head: the end points' x and y, with z 0.
template <class P>
void line(Output& out, const Heads& heads, const P& ax, const P& ay, const P& bx, const P& by) {
  char* p = claim(out, heads.line, 4);
  p = out.put(out.put(out.put(p, heads.line), kFirstPoint.before_x), ax);
  p = out.put(out.put(out.put(p, kFirstPoint.before_y), ay), kBetweenPoints);
  p = out.put(out.put(out.put(p, bx), kSecondPoint.before_y), by);
  out.commit(out.put(p, kSecondPoint.after_y));
}

void line(Output& out, const Heads& heads, Point a, Point b) { line(out, heads, a[0], a[1], b[0], b[1]); }

void text(Output& out, std::string_view layer, Point p, double height, std::string_view value) {
  start_entity(out, "TEXT", layer);
  at(out, kFirstPoint, p);
  group(out, "40", height);
  group(out, "1", value);
}

// The angle of q about c in degrees, from 0 up to 360.
double angle(Point q, Point c) {
  double degrees = std::fmod(std::atan2(q[1] - c[1], q[0] - c[0]) * kDegreesPerRadian, 360.0);
  if (degrees < 0) degrees += 360;
  return degrees;
}

void drawing_entities(Output& out, std::string_view layer, const drawing::View& view, const Carry& carry) {
  const Heads heads(layer);
  for (const drawing::Contour& contour : view.paths) {
    for (const Segment& segment : contour.segments) {
      if (const auto* l = std::get_if<Segment::Line>(&segment.variant)) {
        line(out, heads, carry(l->a), carry(l->b));
      } else if (const auto* arc = std::get_if<Segment::Arc>(&segment.variant)) {
        const Point c = carry(arc->c), a = carry(arc->a), b = carry(arc->b);
        const bool counter_clockwise = (arc->sweep > 0) != carry.mirrored();
        char* p = at(out, out.put(claim(out, heads.arc, 5), heads.arc), kFirstPoint, c);
        p = out.put(out.put(out.put(p, "40\n"), arc->r), "\n50\n");
        p = out.put(out.put(p, angle(counter_clockwise ? a : b, c)), "\n51\n");
        out.commit(out.put(out.put(p, angle(counter_clockwise ? b : a, c)), "\n"));
      } else if (const auto* circle = std::get_if<Segment::Circle>(&segment.variant)) {
        char* p = at(out, out.put(claim(out, heads.circle, 3), heads.circle), kFirstPoint, carry(circle->c));
        out.commit(out.put(out.put(out.put(p, "40\n"), circle->r), "\n"));
      } else if (const auto* curve = std::get_if<Segment::Curve>(&segment.variant)) {
        if (curve->points.size() < 2) continue;
        PointText ends[2];
        ends[0].write(out, carry(curve->points[0]));
        for (std::size_t i = 1; i < curve->points.size(); ++i) {
          const PointText& from = ends[(i - 1) % 2];
          PointText& to = ends[i % 2];
          to.write(out, carry(curve->points[i]));
          line(out, heads, from.x_text(), from.y_text(), to.x_text(), to.y_text());
        }
      }
    }
  }
}

void header(Output& out, const Sheet& sheet) {
  group(out, "999", "Kavrin review drawing. Not production data.");
  group(out, "0", "SECTION");
  group(out, "2", "HEADER");
  group(out, "9", "$ACADVER");
  group(out, "1", "AC1009");
  group(out, "9", "$INSUNITS");
  group(out, "70", "4");
  group(out, "9", "$MEASUREMENT");
  group(out, "70", "1");
  group(out, "9", "$EXTMIN");
  at(out, kFirstPoint, sheet.min);
  group(out, "9", "$EXTMAX");
  at(out, kFirstPoint, sheet.max);
  group(out, "0", "ENDSEC");
}

void tables(Output& out) {
  group(out, "0", "SECTION");
  group(out, "2", "TABLES");
  group(out, "0", "TABLE");
  group(out, "2", "LTYPE");
  group(out, "70", "1");
  group(out, "0", "LTYPE");
  group(out, "2", "CONTINUOUS");
  group(out, "70", "0");
  group(out, "3", "Solid line");
  group(out, "72", "65");
  group(out, "73", "0");
  group(out, "40", "0.0");
  group(out, "0", "ENDTAB");
  group(out, "0", "TABLE");
  group(out, "2", "LAYER");
  group(out, "70", "4");
  const std::pair<std::string_view, std::string_view> layers[] = {
      {"KAVRIN_A", "5"}, {"KAVRIN_B", "7"}, {"KAVRIN_CHANGES", "1"}, {"KAVRIN_NOTE", "8"}};
  for (const auto& [name, colour] : layers) {
    group(out, "0", "LAYER");
    group(out, "2", name);
    group(out, "70", "0");
    group(out, "62", colour);
    group(out, "6", "CONTINUOUS");
  }
  group(out, "0", "ENDTAB");
  group(out, "0", "ENDSEC");
}

// About how long the entities of a view are, with numbers of about 16 characters.
std::size_t expected_size(const drawing::View* view) {
  constexpr std::size_t kNumber = 16;
  const detail::Counts n(view);
  return (n.lines + n.pieces) * (46 + 4 * kNumber) + n.arcs * (42 + 5 * kNumber) + n.circles * (37 + 3 * kNumber);
}

}  // namespace

std::optional<std::string> dxf_document(const Sheet& sheet) {
  const double s = detail::sheet_size(sheet);
  const double t = 0.03 * s;
  const double p = 0.012 * s;
  Output out(expected_size(sheet.a) + expected_size(sheet.b) + 2000 * (sheet.marks.size() + sheet.notes.size() + 1));
  header(out, sheet);
  tables(out);
  group(out, "0", "SECTION");
  group(out, "2", "ENTITIES");
  if (sheet.a) drawing_entities(out, "KAVRIN_A", *sheet.a, Carry(sheet.placement));
  if (sheet.b) drawing_entities(out, "KAVRIN_B", *sheet.b, Carry{});
  const Heads changes("KAVRIN_CHANGES");
  for (const Mark& mark : sheet.marks) {
    const auto& [x0, y0, x1, y1] = mark.box;
    const Point corners[] = {{x0 - p, y0 - p}, {x1 + p, y0 - p}, {x1 + p, y1 + p}, {x0 - p, y1 + p}};
    for (int i = 0; i < 4; ++i) line(out, changes, corners[i], corners[(i + 1) % 4]);
    text(out, "KAVRIN_CHANGES", {x1 + 2 * p, y1 - t}, t, std::to_string(mark.number));
  }
  for (std::size_t i = 0; i < sheet.notes.size(); ++i) {
    const double y = sheet.min[1] - 0.06 * s - static_cast<double>(i + 1) * 1.5 * t;
    text(out, "KAVRIN_NOTE", {sheet.min[0], y}, t, dxf_text(sheet.notes[i]));
  }
  group(out, "0", "ENDSEC");
  group(out, "0", "EOF");
  if (out.broken) return std::nullopt;
  return std::move(out).text();
}

model::ReportResult<std::string> dxf(const model::Input& input, const model::Report& report,
                                     std::string_view position) {
  return detail::file_of(input, report, position, dxf_document);
}

}  // namespace kavrin_report::markup
