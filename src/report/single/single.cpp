/*
 * Turns one drawing view into a one-page PDF or an SVG document. Both ways begin with extent,
 * which refuses views that cannot be shown and returns the box that all placing rests on. The PDF
 * way picks page and scale, maps millimetres with y up to points measured from the top left, and
 * strokes each contour with arcs turned into cubic curves. The SVG way keeps millimetres and
 * negates y. Both walk a contour with the same cursor rule, which decides whether a segment
 * continues a stroke or begins a new figure.
 */
#include "kavrin_report/single/single.hpp"

#include <charconv>
#include <cmath>
#include <numbers>

#include "kavrin_model/json/write.hpp"
#include "kavrin_model/run_id.hpp"
#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/markup/writers.hpp"
#include "kavrin_report/pdf/document.hpp"

namespace kavrin_report::single {

using kavrin_model::fail;
using model::ReportError;
using drawing::Point;

namespace {

constexpr double kJoin = 1e-9;                 // mm: segments closer than this continue a stroke
// Counted over all contours of a view together; exactly this many still passes.
constexpr std::size_t kLargestSegments = 2'000'000;
constexpr float kStrokeWidth = 0.25f;
constexpr double kSmallestLabel = 0.4999999850988388;  // pt: the float just below 0.5
constexpr float kNoteSize = 7;
constexpr kavrin_pdf_out::Rgb kBlack{0, 0, 0};
constexpr kavrin_pdf_out::Rgb kEtch{29, 78, 216};

// Millimetres in points, multiplied and divided in that order.
double points(double mm) { return mm * 72 / 25.4; }

struct Paper {
  double short_side, long_side;
};

// Any choice other than A3 and Letter gets the A4 sides. Orientation is settled later, in pdf,
// which does not ask for a paper when the page follows the drawing.
Paper paper(Choice choice) {
  switch (choice) {
    case Choice::A3: return {297, 420};
    case Choice::Letter: return {215.9, 279.4};
    default: return {210, 297};
  }
}

// The current point of a walk along a contour's segments; unset at the start.
struct Cursor {
  Point at{};
  bool set = false;
  void operator=(const Point& p) {
    at = p;
    set = true;
  }
  void reset() { set = false; }
};

// Whether a segment starting at `start` begins a new figure.
bool far(const Cursor& current, const Point& start) {
  return !current.set || drawing::apart(start, current.at, kJoin);
}

// Points of a figure, with a move held back until a drawing step follows it, so that a move
// directly after a move replaces it.
class Outline {
 public:
  // Keeps a reference, so the map must outlive the outline.
  explicit Outline(const Mapping& map) : map_(map) {}
  void move(double x, double y) { pending_ = map_(x, y); }
  void line(double x, double y) {
    flush();
    path.line_to(map_(x, y));
  }
  // For callers that append to the path themselves, as arc does: the held-back move has to be in
  // the path before their first curve.
  kavrin_pdf_out::Path& drawing() {
    flush();
    return path;
  }
  kavrin_pdf_out::Path path;

 private:
  // A figure that never gets a drawing step, such as a curve of one point, leaves no move behind.
  // The path then stays empty and pdf skips it.
  void flush() {
    if (pending_) path.move_to(*pending_);
    pending_.reset();
  }
  const Mapping& map_;
  std::optional<kavrin_pdf_out::Point> pending_;
};

// Makes a move only where a segment starts away from the last end. Lines (0, 0) to (10, 0) and
// (10, 0) to (10, 10) give one move and two line steps; if the second starts at (10, 1e-6), a
// second move comes in. The contour's closed flag is not read here, so lines and arcs end where
// their last segment ends.
kavrin_pdf_out::Path outline(const drawing::Contour& contour, const Mapping& map) {
  Outline out(map);
  Cursor current;
  for (const drawing::Segment& segment : contour.segments) {
    if (const auto* line = std::get_if<drawing::segment::Line>(&segment.variant)) {
      if (far(current, line->a)) out.move(line->a[0], line->a[1]);
      out.line(line->b[0], line->b[1]);
      current = line->b;
    } else if (const auto* a = std::get_if<drawing::segment::Arc>(&segment.variant)) {
      if (far(current, a->a)) out.move(a->a[0], a->a[1]);
      arc(out.drawing(), map, a->c[0], a->c[1], a->r, a->start, a->sweep, a->b);
      current = a->b;
    } else if (const auto* circle = std::get_if<drawing::segment::Circle>(&segment.variant)) {
      // A circle is a figure of its own, begun at angle 0, its rightmost point.
      out.move(circle->c[0] + circle->r, circle->c[1]);
      kavrin_pdf_out::Path& path = out.drawing();
      arc(path, map, circle->c[0], circle->c[1], circle->r, 0, 2 * std::numbers::pi, std::nullopt);
      path.close();
      // The closed figure must not be continued, so the next segment makes its own move wherever
      // it starts.
      current.reset();
    } else if (const auto* curve = std::get_if<drawing::segment::Curve>(&segment.variant)) {
      // front and back below need at least one point; an empty curve leaves the cursor where it
      // was.
      if (curve->points.empty()) continue;
      if (far(current, curve->points.front())) out.move(curve->points.front()[0], curve->points.front()[1]);
      for (std::size_t i = 1; i < curve->points.size(); ++i) out.line(curve->points[i][0], curve->points[i][1]);
      current = curve->points.back();
    }
  }
  return std::move(out.path);
}

std::string fixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so there is room for a sign, the point and
  // the two or three decimals asked for here.
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

}  // namespace

// Puts the box's top-left corner at the offset and turns y over, so smaller y lies further down
// the page. The sums stay in double and are narrowed once at the end. With an offset of 10, scale
// 1 and min_x 0, x = 0 becomes 10 mm or 28.346457 pt.
kavrin_pdf_out::Point Mapping::operator()(double x, double y) const {
  return {static_cast<float>(points(offset_x + scale * (x - min_x))),
          static_cast<float>(points(offset_y + scale * (max_y - y)))};
}

// Draws the arc in one to four equal pieces, a quarter turn at most for sweeps up to a full turn:
// 1.5π gives three, -π gives two. The control points lie on the tangents at both ends of a piece,
// at the distance k; for a quarter of radius 10 that is about 5.523. The sign of the sweep passes
// through delta and k, so both directions share one formula. The path must already stand at the
// arc's start.
void arc(kavrin_pdf_out::Path& path, const Mapping& map, double cx, double cy, double r,
         double start, double sweep, const std::optional<Point>& end) {
  int pieces = 1;
  // Converting NaN to int is undefined, so such a sweep keeps one piece. The lower bound of 1
  // keeps a sweep of 0 from dividing by zero below.
  if (!std::isnan(sweep)) {
    pieces = static_cast<int>(std::clamp(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2)), 1.0, 4.0));
  }
  const double delta = sweep / pieces;
  const double k = 4.0 / 3.0 * std::tan(delta / 4) * r;
  for (int i = 0; i < pieces; ++i) {
    const double alpha = start + i * delta, beta = alpha + delta;
    const double ax = cx + r * std::cos(alpha), ay = cy + r * std::sin(alpha);
    double bx = cx + r * std::cos(beta), by = cy + r * std::sin(beta);
    const double c1x = ax - k * std::sin(alpha), c1y = ay + k * std::cos(alpha);
    const double c2x = bx + k * std::sin(beta), c2y = by - k * std::cos(beta);
    // Ends on the stored point instead of the computed one, so rounding leaves no gap before the
    // next segment. The control points were computed before this and keep the computed end.
    if (i == pieces - 1 && end) {
      bx = (*end)[0];
      by = (*end)[1];
    }
    path.curve_to(map(c1x, c1y), map(c2x, c2y), map(bx, by));
  }
}

// The order of the checks decides which error is seen: a missing unit comes before a missing box.
// The given box is widened by the anchors of the labels, not by the extent of their text: with x
// from 0 to 10, a label at x = -5 moves min_x to -5. A view with labels but no paths is refused.
kavrin_model::Result<Box, ReportError> extent(const drawing::View& view) {
  if (!view.unit) return fail(ReportError::unavailable("unit"));
  if (!view.bbox_mm) return fail(ReportError::unavailable("empty"));
  const drawing::Box& given = *view.bbox_mm;
  Box box{given[0], given[1], given[2], given[3]};
  for (const drawing::Label& label : view.texts) {
    if (!std::isnan(label.at[0])) {
      box.min_x = std::min(box.min_x, label.at[0]);
      box.max_x = std::max(box.max_x, label.at[0]);
    }
    if (!std::isnan(label.at[1])) {
      box.min_y = std::min(box.min_y, label.at[1]);
      box.max_y = std::max(box.max_y, label.at[1]);
    }
  }
  const bool finite = std::isfinite(box.min_x) && std::isfinite(box.min_y) &&
                      std::isfinite(box.max_x) && std::isfinite(box.max_y);
  // Touching bounds count as empty too: an upright line at x = 5 has no width and is refused.
  if (!finite || !(box.min_x < box.max_x) || !(box.min_y < box.max_y) || view.paths.empty()) {
    return fail(ReportError::unavailable("empty"));
  }
  std::size_t segments = 0;
  for (const drawing::Contour& contour : view.paths) segments += contour.segments.size();
  if (segments > kLargestSegments) return fail(ReportError::unavailable("size"));
  // A finite box can still be wider than a double holds (bounds near ±1e308).
  if (!std::isfinite(box.max_x - box.min_x) || !std::isfinite(box.max_y - box.min_y)) {
    return fail(ReportError::unavailable("size"));
  }
  return box;
}

kavrin_model::Result<Pdf, ReportError> pdf(const drawing::View& view, Choice choice) {
  KAVRIN_TRY_ASSIGN(box, extent(view));
  const double w = box.max_x - box.min_x, h = box.max_y - box.min_y;
  double page_w = w + 20, page_h = h + 20, s = 1;
  if (choice != Choice::Drawing) {
    const auto [short_side, long_side] = paper(choice);
    // The 20 is a 10 mm margin on both sides. For 300 × 150 on A4, landscape allows min(277 / 300,
    // 190 / 150) = 0.923 and portrait min(190 / 300, 277 / 150) = 0.633, so the page is turned.
    if (w > h) {
      const double landscape = std::min((long_side - 20) / w, (short_side - 20) / h);
      const double portrait = std::min((short_side - 20) / w, (long_side - 20) / h);
      if (landscape > portrait) {
        page_w = long_side, page_h = short_side, s = landscape;
      } else {
        page_w = short_side, page_h = long_side, s = portrait;
      }
    } else {
      page_w = short_side, page_h = long_side;
      s = std::min((short_side - 20) / w, (long_side - 20) / h);
    }
    // Parts are shrunk but not enlarged: 100 × 50 would fit A4 at 2.77 and stays at 1.
    s = std::min(s, 1.0);
  }
  // Centres the scaled part. 300 × 150 on A4 becomes 277 × 138.5, which leaves offsets of 10 and
  // 35.75 mm.
  const Mapping map{(page_w - w * s) / 2, (page_h - h * s) / 2, s, box.min_x, box.max_y};
  const auto width_pt = static_cast<float>(points(page_w));
  const auto height_pt = static_cast<float>(points(page_h));
  // Page sizes that fit a double may not fit a float: with the page drawn around the part, a width
  // of 1e40 mm passes extent and is refused here.
  if (!(std::isfinite(width_pt) && std::isfinite(height_pt) && width_pt > 0 && height_pt > 0)) {
    return fail(ReportError::unavailable("size"));
  }

  auto fonts = pdf::Fonts::load();
  if (!fonts) return fail(ReportError::write(fonts.error()));
  KAVRIN_TRY_ASSIGN(document, pdf::document_with_faces());
  document.set_info({"", "Kavrin", "Kavrin " + std::string(kavrin_model::kEngineVersion), std::nullopt});
  const auto drawn = document.add_pages(1, width_pt, height_pt, [&](std::size_t, kavrin_pdf_out::Canvas& canvas) {
    for (const drawing::Contour& contour : view.paths) {
      const kavrin_pdf_out::Path path = outline(contour, map);
      // A contour with a number that is not finite is left out by itself; the rest of the page is
      // still drawn.
      if (path.steps() == 0 || !path.finite()) continue;
      kavrin_pdf_out::Stroke stroke;
      // Contours of any other process are drawn black here, while svg leaves out all but cut and
      // etch.
      stroke.colour = contour.process == "etch" ? kEtch : kBlack;
      stroke.width = kStrokeWidth;
      canvas.draw_path(path, std::nullopt, stroke);
    }
    for (const drawing::Label& text : view.texts) {
      const auto size = static_cast<float>(points(text.height * s));
      // The negated comparison also skips a label whose size is NaN.
      if (!(size >= kSmallestLabel)) continue;
      pdf::draw_runs(canvas, *fonts, map(text.at[0], text.at[1]), size, fonts->clean(text.content),
                     false, kBlack, static_cast<float>(text.rotation_deg));
    }
    if (choice != Choice::Drawing) {
      const std::string scale = std::fabs(s - 1) < 1e-12 ? "1:1" : "1:" + fixed(1 / s, 3);
      const std::string note = scale + " \xC2\xB7 " + fixed(w, 2) + " \xC3\x97 " + fixed(h, 2) + " mm";
      // Placed in the bottom margin, 4 mm above the page edge, while the part's box ends at least
      // 10 mm above it.
      pdf::draw_runs(canvas, *fonts, {static_cast<float>(points(10)), static_cast<float>(points(page_h - 4))},
                     kNoteSize, fonts->clean(note), false, kBlack);
    }
  });
  if (!drawn) return fail(ReportError::unavailable("size"));
  auto bytes = document.finish();
  if (!bytes) return fail(ReportError::write(bytes.error()));
  return Pdf{std::move(bytes).value(), Page{s, page_w, page_h}};
}

namespace {

// Six decimals, half away from zero, never -0; a value too large to scale is whole already. Views
// hold finite numbers only (JSON has no others); anything else would be written 0.
void svg_number(std::string& out, double value) {
  const double scaled = value * 1e6;
  const double rounded = std::isfinite(scaled) ? std::round(scaled) / 1e6 : value;
  // Minus zero compares equal to 0, so -0.0000001, which rounds to it, is written without a sign.
  if (rounded == 0 || !std::isfinite(rounded)) {
    out.push_back('0');
    return;
  }
  kavrin_model::json::write_plain(out, rounded);
}

// The value is written as given, without escaping, so it must hold no quotes or markup. Label
// texts do not pass through here; they go through markup::xml.
void attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

std::string number_text(double value) {
  std::string out;
  svg_number(out, value);
  return out;
}

// SVG counts y downwards, so (10, 10) is written as 10 -10.
void point(std::string& out, const Point& p) {
  svg_number(out, p[0]);
  out += ' ';
  svg_number(out, -p[1]);
}

}  // namespace

// Circles are passed over without touching the cursor, since svg writes them as elements of their
// own. A contour of circles alone therefore gives an empty text.
std::string path_data(const drawing::Contour& contour) {
  std::string d;
  Cursor current;
  auto start = [&](const Point& p) {
    if (!far(current, p)) return;
    d += 'M';
    point(d, p);
  };
  for (const drawing::Segment& segment : contour.segments) {
    if (const auto* line = std::get_if<drawing::segment::Line>(&segment.variant)) {
      start(line->a);
      d += 'L';
      point(d, line->b);
      current = line->b;
    } else if (const auto* a = std::get_if<drawing::segment::Arc>(&segment.variant)) {
      start(a->a);
      d += 'A';
      svg_number(d, a->r);
      d += ' ';
      svg_number(d, a->r);
      // Only more than half a turn sets the large-arc flag; exactly π leaves it at 0.
      d += std::fabs(a->sweep) > std::numbers::pi ? " 0 1 " : " 0 0 ";
      // A negative sweep runs clockwise with y up and still looks clockwise in SVG, where that
      // direction is flag 1.
      d += a->sweep < 0 ? "1 " : "0 ";
      point(d, a->b);
      current = a->b;
    } else if (const auto* curve = std::get_if<drawing::segment::Curve>(&segment.variant)) {
      if (curve->points.empty()) continue;
      start(curve->points.front());
      for (std::size_t i = 1; i < curve->points.size(); ++i) {
        d += 'L';
        point(d, curve->points[i]);
      }
      current = curve->points.back();
    }
  }
  return d;
}

kavrin_model::Result<std::string, ReportError> svg(const drawing::View& view) {
  KAVRIN_TRY_ASSIGN(box, extent(view));
  const std::string w = number_text(box.max_x - box.min_x), h = number_text(box.max_y - box.min_y);
  std::string out = "<svg";
  attribute(out, "xmlns", "http://www.w3.org/2000/svg");
  attribute(out, "width", w + "mm");
  attribute(out, "height", h + "mm");
  // Repeats the width and height given in mm, so one user unit is one millimetre. Negating y makes
  // max_y the smallest value: a box of 100 × 50 from (0, 0) gives 0 -50 100 50.
  attribute(out, "viewBox", number_text(box.min_x) + " " + number_text(-box.max_y) + " " + w + " " + h);
  // The box holds the anchors of labels but not the length of their text, which may reach past the
  // edge and would be cut off otherwise.
  attribute(out, "overflow", "visible");
  out += ">\n";
  for (const auto& [process, colour] : {std::pair{"cut", "#000000"}, {"etch", "#1d4ed8"}}) {
    std::string group;
    for (const drawing::Contour& contour : view.paths) {
      if (contour.process != process) continue;
      const std::string d = path_data(contour);
      // Tested before Z is added, so a closed contour of circles alone gets no path element.
      if (!d.empty()) {
        group += "<path";
        attribute(group, "d", contour.closed ? d + "Z" : d);
        group += "/>\n";
      }
      for (const drawing::Segment& segment : contour.segments) {
        const auto* circle = std::get_if<drawing::segment::Circle>(&segment.variant);
        if (!circle) continue;
        group += "<circle";
        attribute(group, "cx", number_text(circle->c[0]));
        attribute(group, "cy", number_text(-circle->c[1]));
        attribute(group, "r", number_text(circle->r));
        group += "/>\n";
      }
    }
    if (group.empty()) continue;
    out += "<g";
    attribute(out, "id", process);
    attribute(out, "fill", "none");
    attribute(out, "stroke", colour);
    attribute(out, "stroke-width", "0.1");
    out += ">\n" + group + "</g>\n";
  }
  if (!view.texts.empty()) {
    out += "<g";
    attribute(out, "id", "text");
    attribute(out, "fill", "#000000");
    attribute(out, "font-family", "sans-serif");
    out += ">\n";
    for (const drawing::Label& label : view.texts) {
      out += "<text";
      attribute(out, "x", number_text(label.at[0]));
      attribute(out, "y", number_text(-label.at[1]));
      attribute(out, "font-size", number_text(label.height));
      // The angle changes sign along with y, and the label turns about its own anchor, not about
      // the origin.
      if (label.rotation_deg != 0) {
        attribute(out, "transform", "rotate(" + number_text(-label.rotation_deg) + " " +
                                        number_text(label.at[0]) + " " + number_text(-label.at[1]) + ")");
      }
      // every tag ends its line, the start tag of a text too
      out += ">\n" + markup::xml(label.content) + "</text>\n";
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

kavrin_model::Result<Rendered, ReportError> write(const drawing::View& view, Choice choice) {
  if (choice == Choice::Svg) {
    KAVRIN_TRY_ASSIGN(text, svg(view));
    return Rendered{std::move(text), "svg", "image/svg+xml", std::nullopt};
  }
  KAVRIN_TRY_ASSIGN(document, pdf(view, choice));
  return Rendered{std::move(document.bytes), "pdf", "application/pdf", document.page};
}

}  // namespace kavrin_report::single
