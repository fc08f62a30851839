/*
 * Gathers what a marked-up drawing of one position needs: the two views, the boxes around its
 * findings, the lines of text and the bounds around them all. The work is done in the coordinates
 * of drawing B, so views and boxes of A go through the placement first. Findings are numbered
 * once, and that number ties a mark to its line of text. The result points into the input and the
 * report, so both must outlive it.
 */
#include "kavrin_report/markup/sheet.hpp"

#include <algorithm>

#include "kavrin_report/drawing/geometry.hpp"
#include "kavrin_report/text/message.hpp"

namespace kavrin_report::markup {
namespace {

using kavrin_model::fail;
using model::ReportError;

// The first drawing of that side and file, when its view has something to draw.
const drawing::View* shown(const model::Input& input, kavrin_model::contract::Side side,
                           const std::optional<std::string>& file) {
  if (!file) return nullptr;
  for (const drawing::Drawing& d : input.drawings) {
    // The search ends at the first match even when that has no box; a later duplicate is not
    // tried.
    if (d.side == side && d.file == *file) return d.view.bbox_mm ? &d.view : nullptr;
  }
  return nullptr;
}

// The first box overwrites the corners, because growing them from their starting values could pull
// an unrelated point into the bounds.
void take_in(Sheet& sheet, const drawing::Box& box, bool& first) {
  if (first) {
    sheet.min = {box[0], box[1]};
    sheet.max = {box[2], box[3]};
    first = false;
    return;
  }
  sheet.min = {std::min(sheet.min[0], box[0]), std::min(sheet.min[1], box[1])};
  sheet.max = {std::max(sheet.max[0], box[2]), std::max(sheet.max[1], box[3])};
}

model::ReportResult<std::string> message(const model::Report& report, std::string_view key) {
  auto text = text::message(report.locale, key);
  if (!text.ok()) return fail(ReportError::of_text(std::move(text).error()));
  return std::move(text).value();
}

}  // namespace

model::ReportResult<Sheet> sheet(const model::Input& input, const model::Report& report,
                                 std::string_view position) {
  // Tested before the position is looked up, so an anonymous request gets the same answer whether
  // or not the position exists.
  if (input.anonymous)
    return fail(ReportError::unavailable(
        "a marked-up drawing shows the part itself and is not part of an anonymised export"));
  const auto part = std::find_if(report.parts.begin(), report.parts.end(),
                                 [&](const model::Part& p) { return p.id == position; });
  if (part == report.parts.end())
    return fail(ReportError::unavailable("no position with findings: " + std::string(position)));

  Sheet out;
  out.part = &*part;
  out.a = shown(input, kavrin_model::contract::Side::A, part->before);
  out.b = shown(input, kavrin_model::contract::Side::B, part->after);
  if (!out.a && !out.b) return fail(ReportError::unavailable("no drawing of this position can be shown"));
  // Without B there is nothing to move A onto: placement stays empty and A keeps its own
  // coordinates.
  if (out.b) out.placement = part->transform;

  std::vector<std::string> numbered;
  std::size_t n = 0;
  for (const model::FindingLine& line : part->findings) {
    if (line.category != "geometry" && line.category != "process") continue;
    // Counted before the boxes are looked at, so a finding without one still uses up its number:
    // marks may read 1 and 3 while the notes list 1, 2 and 3.
    ++n;
    if (line.bbox_b) out.marks.push_back({n, *line.bbox_b});
    else if (line.bbox_a) out.marks.push_back({n, drawing::moved(*line.bbox_a, out.placement)});
    numbered.push_back(std::to_string(n) + ": " + line.text);
  }

  bool first = true;
  if (out.a) take_in(out, drawing::moved(*out.a->bbox_mm, out.placement), first);
  if (out.b) take_in(out, *out.b->bbox_mm, first);
  for (const Mark& mark : out.marks) take_in(out, mark.box, first);

  KAVRIN_TRY_ASSIGN(note, message(report, "report.markup_note"));
  // The order matters: svg_document takes the first note as description and the second as title.
  out.notes.push_back(std::move(note));
  out.notes.push_back(part->key + " \xC2\xB7 " + part->status_text);
  if (out.a && out.b) {
    KAVRIN_TRY_ASSIGN(layer, message(report, "report.layer.a"));
    out.notes.push_back("KAVRIN_A: " + layer);
  }
  if (report.incomplete_notice) out.notes.push_back(*report.incomplete_notice);
  for (std::string& line : numbered) out.notes.push_back(std::move(line));
  return out;
}

}  // namespace kavrin_report::markup
