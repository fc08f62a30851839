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

// A line: its head, then the end points' x and y, with z 0.
void line(Output& out, const Heads& heads, Point a, Point b) {
  char* p = claim(out, heads.line, 4);
  p = out.put(out.put(out.put(p, heads.line), kFirstPoint.before_x), a[0]);
  p = out.put(out.put(out.put(p, kFirstPoint.before_y), a[1]), kBetweenPoints);
  p = out.put(out.put(out.put(p, b[0]), kSecondPoint.before_y), b[1]);
  out.commit(out.put(p, kSecondPoint.after_y));
}

// The lines of a curve's pieces. Each piece starts at the point the one before ends at: its
// first point's numbers are copied from those just written for the other's second point, found
// by how far back from the end of the text they lie.
void curve_lines(Output& out, const Heads& heads, const std::vector<Point>& points, const Carry& carry) {
  std::size_t x_back = 0, x_size = 0, y_back = 0, y_size = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    char* p = out.put(out.put(claim(out, heads.line, 4), heads.line), kFirstPoint.before_x);
    if (i == 1) {
      const Point a = carry(points[0]);
      p = out.put(out.put(out.put(p, a[0]), kFirstPoint.before_y), a[1]);
    } else {
      const char* end = p - heads.line.size() - kFirstPoint.before_x.size();  // of the text before
      p = out.put(p, std::string_view(end - x_back, x_size));
      p = out.put(out.put(p, kFirstPoint.before_y), std::string_view(end - y_back, y_size));
    }
    const Point b = carry(points[i]);
    const char* x = p = out.put(p, kBetweenPoints);
    x_size = static_cast<std::size_t>((p = out.put(p, b[0])) - x);
    const char* y = p = out.put(p, kSecondPoint.before_y);
    y_size = static_cast<std::size_t>((p = out.put(p, b[1])) - y);
    out.commit(p = out.put(p, kSecondPoint.after_y));
    x_back = static_cast<std::size_t>(p - x);
    y_back = static_cast<std::size_t>(p - y);
  }
}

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
        curve_lines(out, heads, curve->points, carry);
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
