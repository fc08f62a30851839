/*
 * Writes a sheet as an SVG document in which one unit is one millimetre. Drawing A, drawing B, the
 * marks and the notes each get a group, in that order, so later ones are painted over earlier
 * ones. Points of A are carried by the placement, and y is negated on output because SVG counts it
 * downwards. Text goes into one Output, whose broken flag is looked at once at the end, so the
 * steps between need no error handling of their own.
 */
#include <cmath>
#include <numbers>

#include "kavrin_report/markup/writers.hpp"
#include "output.hpp"

namespace kavrin_report::markup {
namespace {

using detail::Carry;
using detail::Output;
using drawing::Point;
using drawing::Segment;

constexpr double kJoin = 1e-9;  // mm: a segment starting farther from the pen moves it

// Lengths in mm, all scaled from s so that a small part and a large one look alike. With s = 100
// the margin is 6, the font 3.5, a line of text 4.55, the stroke 0.25 and the clearance 1.2.
struct Sizes {
  double s, margin, font, line, stroke, clearance;
};

Sizes sizes_of(const Sheet& sheet) {
  const double s = detail::sheet_size(sheet);
  const double font = 0.035 * s;
  return {s, 0.06 * s, font, 1.3 * font, s / 400, 0.012 * s};
}

// A pair of the document: y points down.
void pair(Output& out, Point p) { out << p[0] << " " << -p[1]; }

// What the contours of one group share: the dash pattern of etched contours, made once, and the
// circles of the contour being written.
struct Scratch {
  std::string dashes;
  // The pattern is written to an Output of its own, so its broken state has to be kept and passed
  // on to the document.
  bool dashes_broken = false;
  // Circles wait here because a path element is still open when they are met.
  std::vector<std::pair<Point, double>> circles;
};

// Writes one contour as a single path, followed by one element for each of its circles. The pen is
// kept in carried coordinates, so a move is written only where a segment does not start at the end
// of the last one.
void contour(Output& out, const drawing::Contour& c, const Carry& carry, Scratch& scratch) {
  const std::string process = xml(c.process);
  const bool etched = c.process == "etch";
  const std::string_view dash_attribute = etched ? std::string_view(scratch.dashes) : std::string_view();
  out.broken = out.broken || (etched && scratch.dashes_broken);

  // The path goes straight onto the text and is taken back when no segment drew into it.
  const std::size_t before = out.size();
  out << "<path data-process=\"" << process << "\"" << dash_attribute << " d=\"";
  const std::size_t start = out.size();
  std::optional<Point> pen;
  scratch.circles.clear();
  auto move_to = [&](Point at) {
    if (!pen || drawing::apart(at, *pen, kJoin)) {
      out << "M";
      pair(out, at);
    }
  };
  for (const Segment& segment : c.segments) {
    if (const auto* line = std::get_if<Segment::Line>(&segment.variant)) {
      move_to(carry(line->a));
      pen = carry(line->b);
      out << "L";
      pair(out, *pen);
    } else if (const auto* arc = std::get_if<Segment::Arc>(&segment.variant)) {
      move_to(carry(arc->a));
      pen = carry(arc->b);
      // The end points alone leave two arcs of the same radius possible; this flag picks the
      // longer one. A sweep of exactly half a circle gives 0.
      const bool large = std::fabs(arc->sweep) > std::numbers::pi;
      // A positive sweep runs counterclockwise with y up and still looks so after y is negated,
      // which SVG writes as 0. Mirroring reverses the direction: a sweep of pi gives 0 when placed
      // plainly and 1 when mirrored.
      const bool sweep_flag = (arc->sweep <= 0) != carry.mirrored();
      out << "A" << arc->r << " " << arc->r << " 0 " << (large ? "1" : "0") << " "
          << (sweep_flag ? "1" : "0") << " ";
      pair(out, *pen);
    } else if (const auto* curve = std::get_if<Segment::Curve>(&segment.variant)) {
      // An empty curve has no first point to read; it leaves the pen where it was.
      if (curve->points.empty()) continue;
      move_to(carry(curve->points.front()));
      for (std::size_t i = 1; i < curve->points.size(); ++i) {
        out << "L";
        pair(out, carry(curve->points[i]));
      }
      pen = carry(curve->points.back());
    } else if (const auto* circle = std::get_if<Segment::Circle>(&segment.variant)) {
      // The radius is taken over as it is, which holds only while the placement keeps lengths. The
      // pen does not move.
      scratch.circles.emplace_back(carry(circle->c), circle->r);
    }
  }
  if (out.size() == start) out.truncate(before);
  else out << (c.closed ? "Z" : "") << "\"/>\n";

  for (const auto& [centre, r] : scratch.circles) {
    out << "<circle data-process=\"" << process << "\"" << dash_attribute << " cx=\"" << centre[0]
        << "\" cy=\"" << -centre[1] << "\" r=\"" << r << "\"/>\n";
  }
}

void group(Output& out, std::string_view id, std::string_view colour, const drawing::View& view,
           const Carry& carry, const Sizes& size) {
  out << "<g id=\"" << id << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\""
      << size.stroke << "\">\n";
  Scratch scratch;
  Output dashes;
  // A stroke of 0.25 gives dashes of 1 with gaps of 0.75.
  dashes << " stroke-dasharray=\"" << 4 * size.stroke << " " << 3 * size.stroke << "\"";
  // Read before the next line moves the object away.
  scratch.dashes_broken = dashes.broken;
  scratch.dashes = std::move(dashes).text();
  for (const drawing::Contour& c : view.paths) contour(out, c, carry, scratch);
  out << "</g>\n";
}

// About how long the paths of a view are, with numbers of about 16 characters.
std::size_t expected_size(const drawing::View* view) {
  constexpr std::size_t kNumber = 16;
  const detail::Counts n(view);
  // Numbers are counted per shape: a line may need a move and an end point, so four; an arc two
  // more for its radius; a circle three.
  return n.lines * (4 + 4 * kNumber) + n.arcs * (12 + 6 * kNumber) + n.circles * (45 + 3 * kNumber) +
         (n.curves + n.pieces) * (2 + 2 * kNumber);
}

}  // namespace

std::optional<std::string> svg_document(const Sheet& sheet) {
  const Sizes size = sizes_of(sheet);
  const double width = (sheet.max[0] - sheet.min[0]) + 2 * size.margin;
  // Half a line of space is left below the last note. A sheet of 100 by 50 with two notes is 12 +
  // 50 + 2.5 * 4.55 = 73.375 high.
  const double height = 2 * size.margin + (sheet.max[1] - sheet.min[1]) +
                        (static_cast<double>(sheet.notes.size()) + 0.5) * size.line;
  Output out(expected_size(sheet.a) + expected_size(sheet.b) + 2000 * (sheet.marks.size() + sheet.notes.size() + 1));
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The top edge is the negated upper bound less the margin, so -50 - 6 = -56.
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "mm\" height=\"" << height
      << "mm\" viewBox=\"" << sheet.min[0] - size.margin << " " << -sheet.max[1] - size.margin << " "
      << width << " " << height << "\" data-kavrin=\"review\">\n";
  out << "<title>" << xml(sheet.notes.size() > 1 ? sheet.notes[1] : "") << "</title>\n";
  out << "<desc>" << xml(sheet.notes.empty() ? "" : sheet.notes[0]) << "</desc>\n";
  if (sheet.a) group(out, "KAVRIN_A", "#1d4ed8", *sheet.a, Carry(sheet.placement), size);
  if (sheet.b) group(out, "KAVRIN_B", "#14171a", *sheet.b, Carry{}, size);

  out << "<g id=\"KAVRIN_CHANGES\" fill=\"none\" stroke=\"#c2410c\" stroke-width=\""
      << 1.4 * size.stroke << "\">\n";
  const double p = size.clearance;
  for (const Mark& mark : sheet.marks) {
    const auto& [x0, y0, x1, y1] = mark.box;
    // After the flip y1 is the upper edge. Box {10, 10, 20, 15} with a clearance of 1.2 gives x
    // 8.8, y -16.2, width 12.4 and height 7.4.
    out << "<rect x=\"" << x0 - p << "\" y=\"" << -y1 - p << "\" width=\"" << (x1 - x0) + 2 * p
        << "\" height=\"" << (y1 - y0) + 2 * p << "\"/>\n";
    // The number stands to the right of the box near its upper edge. It sets its own fill and
    // stroke, since the group has no fill and would draw the digits as outlines.
    out << "<text x=\"" << x1 + 1.5 * p << "\" y=\"" << 0.6 * size.font - y1 << "\" font-size=\""
        << size.font << "\" font-family=\"sans-serif\" fill=\"#c2410c\" stroke=\"none\">"
        << std::to_string(mark.number) << "</text>\n";
  }
  out << "</g>\n";

  out << "<g id=\"KAVRIN_NOTE\" font-size=\"" << size.font
      << "\" font-family=\"sans-serif\" fill=\"#5b6570\">\n";
  for (std::size_t i = 0; i < sheet.notes.size(); ++i) {
    out << "<text x=\"" << sheet.min[0] << "\" y=\""
        << -sheet.min[1] + size.margin + static_cast<double>(i + 1) * size.line << "\">"
        << xml(sheet.notes[i]) << "</text>\n";
  }
  out << "</g>\n</svg>\n";
  if (out.broken) return std::nullopt;
  return std::move(out).text();
}

model::ReportResult<std::string> svg(const model::Input& input, const model::Report& report,
                                     std::string_view position) {
  return detail::file_of(input, report, position, svg_document);
}

}  // namespace kavrin_report::markup
