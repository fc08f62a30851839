/*
 * Lays out one position of the report on a Flow: badge, title, file names, two drawing panels,
 * numbered findings and quality issues. part_block runs from top to bottom and advances flow.y as
 * it goes, and it hands the drawing part to panels(). Both use the same numbering, so a number
 * beside a mark in a panel leads to the finding with that number in the list. A PointBudget passed
 * in by the caller is used up across panels and limits how many points get drawn.
 */
#include <algorithm>
#include <cmath>

#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/pdf/report.hpp"
#include "say.hpp"

namespace kavrin_report::pdf {

using kavrin_model::fail;
using model::ReportResult;
using contract::Side;

namespace {

constexpr std::string_view kDash = "\xE2\x80\x93";     // –
constexpr std::string_view kDot = " \xC2\xB7 ";        // " · "

// The badge of the position's group: its square at (42, t) and its symbol.
std::string_view badge(Flow& flow, model::Group group, float t) {
  // Coordinates are absolute page points with y growing downwards, and the badge fills an 11 by 11
  // square from (42, t).
  const auto stroked = [&](float x, float y, float side, float width) {
    flow.push(Rect{Line{colour::ink, width}, std::nullopt, x, y, side, side});
  };
  switch (group) {
    case model::Group::Changed:
      stroked(42.0f, t, 11.0f, 0.5f);
      stroked(43.6f, t + 1.6f, 7.8f, 0.5f);
      return "\xCE\x94";  // Δ
    case model::Group::New:
      stroked(42.0f, t, 11.0f, 1.0f);
      return "+";
    case model::Group::Removed:
      // The dashed outline needs a Path, since the dash flag belongs to Path and not to Rect; the
      // first point is repeated to close it.
      flow.push(Path{{{42.0f, t}, {53.0f, t}, {53.0f, t + 11.0f}, {42.0f, t + 11.0f}, {42.0f, t}},
                     0.8f, true, colour::ink});
      return "\xE2\x88\x92";  // −
    case model::Group::Review:
      // A dotted frame of 24 small squares. Each side places six, 1.7 apart, and stops one step
      // before the corner, because 6 * 1.7 = 10.2 is where the next side starts; no corner is
      // drawn twice. 52.2 is the right edge 53 less the dot's 0.8.
      for (int k = 0; k < 6; ++k) {
        const float d = 1.7f * static_cast<float>(k);
        for (auto [x, y] : {std::pair{42.0f + d, t}, std::pair{52.2f, t + d},
                            std::pair{52.2f - d, t + 10.2f}, std::pair{42.0f, t + 10.2f - d}}) {
          flow.push(Rect{std::nullopt, colour::ink, x, y, 0.8f, 0.8f});
        }
      }
      return "?";
    case model::Group::Same:
      break;
  }
  stroked(42.0f, t, 11.0f, 0.3f);
  return "=";
}

// Width of the text at font size 1; the caller multiplies by its own size.
float semibold_advance(const Fonts& fonts, std::string_view text) {
  float sum = 0;
  for (const Run& run : fonts.runs(text, true)) sum += run.advance;
  return sum;
}

// The drawing of a side: the first one of that side and file.
const drawing::Drawing* drawing_of(const model::Input& input, Side side,
                                   const std::optional<std::string>& file) {
  if (!file) return nullptr;
  for (const drawing::Drawing& drawing : input.drawings) {
    if (drawing.side == side && drawing.file == *file) return &drawing;
  }
  return nullptr;
}

// Millimetres of a drawing to page points: its box centre on the panel centre, y flipped.
struct Placement {
  double cx, cy, px, py, s;
  // The minus for y is needed because drawing coordinates grow upwards and page coordinates
  // downwards. The sum is done in double and narrowed last, so large drawing coordinates lose
  // little precision.
  std::array<float, 2> operator()(const drawing::Point& p) const {
    return {static_cast<float>(px + (p[0] - cx) * s), static_cast<float>(py - (p[1] - cy) * s)};
  }
};

using drawing::arc_pieces;
using drawing::flatten;
using drawing::Polyline;

// The most points a contour can flatten to, without flattening it.
std::size_t most_points(const drawing::Contour& contour) {
  // Looks only at counts, never at coordinates, so it stays cheap for huge arcs and curves. Ends
  // shared by neighbouring segments count twice: four straight segments give 8.
  std::size_t most = 0;
  for (const drawing::Segment& segment : contour.segments) {
    if (const auto* arc = std::get_if<drawing::segment::Arc>(&segment.variant)) {
      most += arc_pieces(arc->sweep) + 1;
    } else if (std::holds_alternative<drawing::segment::Circle>(segment.variant)) {
      most += 49;
    } else if (const auto* curve = std::get_if<drawing::segment::Curve>(&segment.variant)) {
      most += curve->points.size();
    } else {
      most += 2;
    }
  }
  return most;
}

// The polylines of a view as page paths, or none when they pass `allowed` points. A contour
// whose most points alone pass four times the allowance is not flattened: no real drawing
// flattens to less than a quarter of that bound, and flattening it could take gigabytes.
std::optional<std::vector<Path>> panel_paths(const drawing::View& view, const Placement& place,
                                             Rgb colour, std::size_t allowed,
                                             std::size_t& counted) {
  std::vector<Path> paths;
  counted = 0;
  for (const drawing::Contour& contour : view.paths) {
    // Checked before flatten() runs, because the exact count below comes only after the memory has
    // been taken. With 1,000 points allowed, a contour of 100 circles has the bound 4,900; a
    // quarter is 1,225, so it is refused.
    if (most_points(contour) / 4 > allowed) return std::nullopt;
    for (const Polyline& line : flatten(contour)) {
      counted += line.size();
      if (counted > allowed) return std::nullopt;
      Path& path = paths.emplace_back(Path{{}, 0.7f, contour.process == "etch", colour});
      path.points.reserve(line.size());
      for (const drawing::Point& p : line) path.points.push_back(place(p));
    }
  }
  return paths;
}

// The pointer refers to an element of part.findings, which must stay unchanged while the panels
// are drawn.
struct Numbered {
  std::size_t number;
  const model::FindingLine* finding;
};

ReportResult<kavrin_model::Ok> panels(Flow& flow, const model::Input& input,
                                      std::string_view locale, const model::Part& part,
                                      const std::vector<Numbered>& numbered, PointBudget& budget) {
  const drawing::Drawing* drawings[2] = {drawing_of(input, Side::A, part.before),
                                         drawing_of(input, Side::B, part.after)};
  // Without a drawing on either side the frames are left out altogether and flow.y does not move.
  if (drawings[0] == nullptr && drawings[1] == nullptr) return kavrin_model::Ok{};
  const float cw = flow.width - 84.0f;
  const float pw = (cw - 10.0f) * 0.5f;
  flow.y += 4.0f;
  const float yp = flow.y;
  // Collects the largest width and height over both sides, so that one scale fits both and the
  // sizes can be compared by eye. The tiny start value keeps the divisions below defined when a
  // box has no extent or is missing.
  double sx = 1e-9, sy = 1e-9;
  for (const drawing::Drawing* drawing : drawings) {
    if (drawing == nullptr || !drawing->view.bbox_mm) continue;
    const drawing::Box& box = *drawing->view.bbox_mm;
    sx = std::max(sx, std::max(box[2] - box[0], 1e-9));
    sy = std::max(sy, std::max(box[3] - box[1], 1e-9));
  }
  // Points per millimetre. The 44 leaves 22 points free at each side of the panel, and 110 of the
  // 150 points of height go to the drawing. On a page 595.276 wide, pw is 250.638; boxes of 400 x
  // 20 and 100 x 50 give min(206.638 / 400, 110 / 50) = 0.517.
  const double s = std::min((static_cast<double>(pw) - 44) / sx, 110 / sy);
  const Fonts& fonts = flow.fonts();
  for (int k = 0; k < 2; ++k) {
    const float xk = 42.0f + static_cast<float>(k) * (pw + 10.0f);
    const drawing::Drawing* drawing = drawings[k];
    const drawing::Box* box =
        drawing != nullptr && drawing->view.bbox_mm ? &*drawing->view.bbox_mm : nullptr;
    flow.push(Rect{Line{colour::hairline, 0.6f}, std::nullopt, xk, yp, pw, 150.0f});
    KAVRIN_TRY_ASSIGN(label, say(locale, k == 0 ? "ui.side.a" : "ui.side.b"));
    if (box) {
      KAVRIN_TRY_ASSIGN(size, say(locale, "report.size_mm",
                                  {{"width", text::number(locale, 3, (*box)[2] - (*box)[0])},
                                   {"height", text::number(locale, 3, (*box)[3] - (*box)[1])}}));
      label += std::string(kDot) + size;
    }
    // Only the first wrapped line is printed, so a long label is cut instead of running into the
    // drawing.
    flow.push(Text{fonts.wrap(fonts.clean(label), false, 7.0f, pw - 8.0f).front(), xk + 4.0f,
                   yp + 10.0f, 7.0f, false, colour::muted});
    std::optional<std::vector<Path>> paths;
    Placement place{};
    if (box) {
      // The drawing's centre lies at yp + 81, so at full height it spans yp + 26 to yp + 136 and
      // stays clear of the label.
      place = {((*box)[0] + (*box)[2]) / 2, ((*box)[1] + (*box)[3]) / 2,
               static_cast<double>(xk + pw * 0.5f), static_cast<double>(yp + 81.0f), s};
      // The inner min keeps the unsigned subtraction from wrapping round when more than the
      // report's allowance has been used.
      const std::size_t left = budget.report - std::min(budget.used, budget.report);
      std::size_t counted = 0;
      paths = panel_paths(drawing->view, place, k == 0 ? colour::side_a : colour::ink,
                          std::min(budget.panel, left), counted);
      // Only a panel that is really drawn uses up budget; a refused one leaves the rest to later
      // panels.
      if (paths) budget.used += counted;
    }
    if (paths) {
      for (Path& path : *paths) flow.push(std::move(path));
      // Marks are drawn after the paths so that they lie on top, and only when there are paths,
      // since place is not set up without a box.
      for (const Numbered& n : numbered) {
        const std::optional<contract::Box>& mark = k == 0 ? n.finding->bbox_a : n.finding->bbox_b;
        if (!mark) continue;
        const auto a = place({(*mark)[0], (*mark)[1]}), b = place({(*mark)[2], (*mark)[3]});
        // The flipped y swaps the corners, so the upper edge has to be found again with min and
        // max.
        const float x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
        const float top = std::min(a[1], b[1]), bottom = std::max(a[1], b[1]);
        flow.push(Rect{Line{colour::marker, 0.9f}, std::nullopt, x0 - 3.0f, top - 3.0f,
                       x1 - x0 + 6.0f, bottom - top + 6.0f});
        flow.push(Text{std::to_string(n.number), x1 + 4.5f, top + 3.0f, 7.0f, true, colour::marker});
      }
    } else {
      // Tells three cases apart: the position has no file on this side; the drawing was not found
      // or has too many points; or it was found but has no box in millimetres.
      const bool absent = (k == 0 ? part.before : part.after) == std::nullopt;
      const char* key = absent                 ? "report.no_drawing"
                        : drawing == nullptr || box ? "ui.view.unreadable"
                                                 : "ui.view.unit_unknown";
      KAVRIN_TRY_ASSIGN(note, say(locale, key));
      const std::vector<std::string> lines = fonts.wrap(fonts.clean(note), false, 8.0f, pw - 16.0f);
      for (std::size_t j = 0; j < lines.size(); ++j) {
        flow.push(Text{lines[j], xk + 8.0f, yp + 75.0f + 11.0f * static_cast<float>(j), 8.0f,
                       false, colour::muted});
      }
    }
  }
  // A fixed step past the frame, the same whatever the panels show.
  flow.y = yp + 150.0f + 6.0f;
  return kavrin_model::Ok{};
}

}  // namespace

ReportResult<kavrin_model::Ok> part_block(Flow& flow, const model::Input& input,
                                          std::string_view locale, const model::Part& part,
                                          PointBudget& budget) {
  const float cw = flow.width - 84.0f;
  // Asks for the room first, so that badge, title and panels stay together; without panels much
  // less is enough. It may move to a new page, so t must be read from flow.y only afterwards.
  flow.need(input.anonymous ? 70.0f : 220.0f);
  flow.y += 6.0f;
  const float t = flow.y + 0.9f;
  const std::string_view symbol = badge(flow, part.group, t);
  // Centres the symbol in the 11 points of the badge: the advance is per unit of font size, hence
  // the factor 7.5.
  flow.push(Text{std::string(symbol),
                 42.0f + (11.0f - 7.5f * semibold_advance(flow.fonts(), symbol)) * 0.5f,
                 t + 8.2f, 7.5f, true, colour::ink});

  std::string title = part.key + std::string(kDot) + part.status_text;
  if (!part.state_text.empty()) title += std::string(kDot) + part.state_text;
  flow.paragraph(title, true, colour::ink, 58.0f, cw - 16.0f, 10.0f);
  for (const auto& [key, file] : {std::pair{"ui.side.a", &part.before}, std::pair{"ui.side.b", &part.after}}) {
    KAVRIN_TRY_ASSIGN(side, say(locale, key));
    flow.paragraph(side + ": " + (*file ? **file : std::string(kDash)), false, colour::muted,
                   42.0f, cw, 8.0f);
  }

  // Commercial findings are left out of this list. Notes are shown but take no number, so numbered
  // and the counter in the loop below have to skip the same ones; otherwise the marks in the
  // panels would point to the wrong lines.
  std::vector<const model::FindingLine*> shown;
  std::vector<Numbered> numbered;
  for (const model::FindingLine& finding : part.findings) {
    if (finding.category == "commercial") continue;
    shown.push_back(&finding);
    if (finding.category != "note") numbered.push_back({numbered.size() + 1, &finding});
  }
  if (!input.anonymous) KAVRIN_TRY(panels(flow, input, locale, part, numbered, budget));

  KAVRIN_TRY_ASSIGN(note_word, say(locale, "ui.action.note"));
  std::size_t number = 0;
  for (const model::FindingLine* finding : shown) {
    flow.y += 2.0f;
    if (finding->category == "note") {
      flow.paragraph(note_word + ": " + finding->note, false, colour::ink, 58.0f, cw - 16.0f, 8.5f);
      continue;
    }
    // The number is pushed at a fixed place before its paragraph is laid out. Reserving room for
    // the text, the source and the note keeps the number from being left alone at the foot of a
    // page.
    flow.need((finding->sources.empty() ? 13.0f : 24.0f) + (finding->note.empty() ? 0.0f : 12.0f));
    flow.push(Text{std::to_string(++number), 42.0f, flow.y + 9.0f, 9.0f, true, colour::marker});
    std::string line = finding->text;
    if (finding->delta) {
      KAVRIN_TRY_ASSIGN(delta_word, say(locale, "report.col.delta"));
      // Only a positive delta gets its sign here; the minus of a negative one comes from
      // text::number, and zero has none.
      line += " (" + delta_word + ": " + (*finding->delta > 0 ? "+" : "") +
              text::number(locale, 6, *finding->delta);
      if (!finding->unit.empty()) line += " " + finding->unit;
      line += ")";
    }
    flow.paragraph(line, false, colour::ink, 58.0f, cw - 16.0f, 9.0f);
    if (!finding->sources.empty()) {
      KAVRIN_TRY_ASSIGN(source_word, say(locale, "report.col.source"));
      flow.paragraph(source_word + ": " + finding->sources, false, colour::muted, 58.0f,
                     cw - 16.0f, 7.5f);
    }
    if (!finding->note.empty()) {
      flow.paragraph(note_word + ": " + finding->note, false, colour::ink, 58.0f, cw - 16.0f, 8.5f);
    }
  }

  for (const std::string& issue : part.issues) {
    KAVRIN_TRY_ASSIGN(quality, say(locale, "ui.detail.quality"));
    flow.y += 2.0f;
    flow.paragraph(quality + ": " + issue, false, colour::ink, 58.0f, cw - 16.0f, 9.0f);
  }
  flow.y += 6.0f;
  // The closing rule does not advance flow.y; the next block adds its own distance.
  flow.push(Rect{std::nullopt, colour::hairline, 42.0f, flow.y, cw, 0.3f});
  return kavrin_model::Ok{};
}

}  // namespace kavrin_report::pdf
